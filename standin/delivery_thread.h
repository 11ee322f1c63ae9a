#pragma once
// One foreign thread of a stand-in library: it hands queued items, in order,
// to a handler, the way the vendor's libraries call their callbacks from
// threads of their own. stop() is what makes a library's stop call safe for
// its caller: when it returns, no handler runs and none will start.
//
// The thread counts as stand-in code for its whole life; a handler that calls
// back into the plug-in does so inside a PluginScope.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "standin/standin_call.h"

namespace zvsim {

template <typename Item>
class DeliveryThread {
public:
    using Handler = std::function<void(Item&)>;

    explicit DeliveryThread(Handler onItem)
        : handler(std::move(onItem)), thread([this] { run(); }) {}
    ~DeliveryThread() { stop(); }
    DeliveryThread(const DeliveryThread&) = delete;
    DeliveryThread& operator=(const DeliveryThread&) = delete;

    // Queues an item to be handed over `times` times in a row; false once
    // the thread is stopped.
    bool post(Item item, std::uint64_t times = 1) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopped) return false;
            queue.push_back(Entry{std::move(item), times});
        }
        wake.notify_one();
        return true;
    }

    // Blocks until everything posted so far was handed over (or discarded by
    // a stop).
    void waitIdle() {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return stopped || (queue.empty() && !busy); });
    }

    // Discards what is still queued, waits for a running handler to return
    // and joins the thread. Safe to call more than once, but never from the
    // thread itself (a handler cannot stop its own thread).
    void stop() {
        std::deque<Entry> discarded;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopped = true;
            stopRequested.store(true);
            discarded.swap(queue);
        }
        wake.notify_all();
        idle.notify_all();
        std::lock_guard<std::mutex> joining(joinMutex);
        if (thread.joinable()) thread.join();
    }

private:
    struct Entry {
        Item item;
        std::uint64_t times;
    };

    void run() {
        StandinScope scope;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopped || !queue.empty(); });
            if (stopped) return;
            Entry entry = std::move(queue.front());
            queue.pop_front();
            busy = true;
            lock.unlock();
            for (std::uint64_t n = 0; n < entry.times && !stopRequested.load(); ++n)
                handler(entry.item);
            lock.lock();
            busy = false;
            if (queue.empty()) idle.notify_all();
        }
    }

    Handler handler;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Entry> queue;
    bool busy = false;
    bool stopped = false;
    std::atomic<bool> stopRequested{false};
    std::mutex joinMutex;
    std::thread thread;  // last: starts once everything above exists
};

}  // namespace zvsim
