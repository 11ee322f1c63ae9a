// The records of the statically linked threading runtime's mutexes, kept in
// a heap of the DLL's own so that the DLL can give them back when freed.
//
// winpthreads makes a mutex's record on its first lock, and an event for it
// on its first contention; both go only when the mutex is destroyed. The
// mutexes that live as long as the DLL are never destroyed: std::mutex has
// no destructor of its own, and neither have the runtime's internal ones
// (the lock of function-local statics, emulated TLS, the unwinder). Each
// load and unload of the DLL would leave a record (20 bytes) of each such
// mutex in the host's heap, and an event of each contended one. The build
// links a copy of winpthreads' mutex module whose allocations come here.
#include <windows.h>

#include <cstddef>

#include "core/runtime_mutexes.h"

namespace {

// winpthreads' record of a mutex; the event is made on the first contention.
struct MutexRecord {
    LONG state;
    int type;
    HANDLE event;
    unsigned excessLocks;
    DWORD owner;
};
static_assert(sizeof(void*) != 4 || sizeof(MutexRecord) == 20, "winpthreads' mutex record");
static_assert(sizeof(void*) != 4 || offsetof(MutexRecord, event) == 8, "its event");

// Made on the first mutex's first lock, by whichever thread gets there.
void* volatile mutexHeap = nullptr;

HANDLE heapOfMutexes() {
    void* const held = InterlockedCompareExchangePointer(&mutexHeap, nullptr, nullptr);
    if (held != nullptr) return held;
    const HANDLE made = HeapCreate(0, 0, 0);
    if (made == nullptr) return nullptr;
    void* const earlier = InterlockedCompareExchangePointer(&mutexHeap, made, nullptr);
    if (earlier == nullptr) return made;
    HeapDestroy(made);
    return earlier;
}

}  // namespace

extern "C" void* zvRuntimeMutexAlloc(std::size_t size) {
    const HANDLE heap = heapOfMutexes();
    return heap != nullptr ? HeapAlloc(heap, 0, size) : nullptr;
}

extern "C" void zvRuntimeMutexFree(void* record) {
    if (record != nullptr) HeapFree(heapOfMutexes(), 0, record);
}

namespace zv {

void releaseRuntimeMutexes() noexcept {
    const HANDLE heap = InterlockedExchangePointer(&mutexHeap, nullptr);
    if (heap == nullptr) return;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry) != 0) {
        if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) == 0 || entry.cbData < sizeof(MutexRecord))
            continue;
        const HANDLE event = static_cast<const MutexRecord*>(entry.lpData)->event;
        if (event != nullptr) CloseHandle(event);
    }
    HeapDestroy(heap);
}

}  // namespace zv
