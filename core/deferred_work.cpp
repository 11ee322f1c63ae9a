#include "core/deferred_work.h"

#include <new>

#include "core/platform.h"

namespace zv {

namespace {

struct QueuedJob {
    DeferredJob job;
    void* record;
    HandleValue handle;
    QueuedJob* next;
};

Mutex queueMutex;
Condition idleCondition;
QueuedJob* first = nullptr;  // under queueMutex, as are the two below
QueuedJob* last = nullptr;
bool workerBusy = false;

// Starting and joining the thread; never held while waiting for queueMutex's
// condition, so a job being given never waits for the jobs to finish.
Mutex threadMutex;
Thread worker;

void runJobs() {
    for (;;) {
        QueuedJob* taken = nullptr;
        {
            const MutexLock lock(queueMutex);
            taken = first;
            if (taken == nullptr) {
                workerBusy = false;
                idleCondition.wakeAll();
                return;
            }
            first = taken->next;
            if (first == nullptr) last = nullptr;
        }
        taken->job(taken->record, taken->handle);
        delete taken;
    }
}

}  // namespace

bool deferJob(DeferredJob job, void* record, HandleValue handle) noexcept {
    auto* queued = new (std::nothrow) QueuedJob{job, record, handle, nullptr};
    if (queued == nullptr) return false;
    bool startWorker = false;
    {
        const MutexLock lock(queueMutex);
        if (last != nullptr)
            last->next = queued;
        else
            first = queued;
        last = queued;
        startWorker = !workerBusy;
        workerBusy = true;
    }
    if (!startWorker) return true;
    const MutexLock lock(threadMutex);
    worker.join();  // the one before, which has found the queue empty and ends
    if (worker.start(runJobs)) return true;
    // No thread: the job is taken back, as if never given.
    const MutexLock queueLock(queueMutex);
    QueuedJob* before = nullptr;
    for (QueuedJob* at = first; at != nullptr; before = at, at = at->next) {
        if (at != queued) continue;
        (before != nullptr ? before->next : first) = at->next;
        if (last == at) last = before;
        break;
    }
    delete queued;
    workerBusy = false;  // jobs given meanwhile run with the next one that starts a thread
    return false;
}

void finishDeferredJobs() noexcept {
    {
        const MutexLock lock(queueMutex);
        while (workerBusy) idleCondition.wait(queueMutex);
    }
    const MutexLock lock(threadMutex);
    worker.join();
}

}  // namespace zv
