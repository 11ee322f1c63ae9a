// Replaces every form of operator new and delete for the whole test program.
// Under ASan only these can be replaced (malloc belongs to the sanitizer), so
// they sit on malloc and free, and the hook's own records live in malloc's
// blocks too. The records keep each block's address complemented, so that
// they do not make a block reachable: LeakSanitizer still reports a counted
// block the program lost.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "tests/support/allocation_hook.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

#include "standin/zvsim.h"

#if defined(_WIN32)
#include <malloc.h>
#endif

namespace {

// Blocks of the over-aligned forms; the C runtimes differ in how they are
// made and freed.
void* obtainAligned(std::size_t size, std::size_t alignment) {
#if defined(_WIN32)
    return _aligned_malloc(size, alignment);
#else
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
#endif
}

void releaseAligned(void* p) {
#if defined(_WIN32)
    _aligned_free(p);
#else
    std::free(p);
#endif
}

template <typename T>
struct MallocAllocator {
    using value_type = T;
    MallocAllocator() = default;
    template <typename U>
    MallocAllocator(const MallocAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    template <typename U>
    bool operator==(const MallocAllocator<U>&) const noexcept {
        return true;
    }
    template <typename U>
    bool operator!=(const MallocAllocator<U>&) const noexcept {
        return false;
    }
};

// A block's address as the registry keeps it: complemented, it lies in the
// upper half of the address space, where no heap block is, so the leak
// checker does not take it for a pointer.
using HiddenAddress = std::uintptr_t;

HiddenAddress hide(void* p) { return ~reinterpret_cast<std::uintptr_t>(p); }

// Counted blocks still held, with the size asked for each.
using Registry = std::unordered_map<HiddenAddress, std::size_t, std::hash<HiddenAddress>,
                                    std::equal_to<HiddenAddress>,
                                    MallocAllocator<std::pair<const HiddenAddress, std::size_t>>>;

std::atomic<bool> armed{false};
std::atomic<long> counted{0};
std::atomic<long> failAtCount{0};
std::atomic<bool> failOnward{false};
std::atomic<bool> failed{false};
std::atomic<std::size_t> held{0};
std::atomic<std::size_t> largestSize{0};
std::mutex registryMutex;
std::size_t bytesHeld = 0;  // under registryMutex, as the next
std::size_t bytesPeak = 0;

Registry& registry() {
    // Never destroyed: deletes may still arrive while the program exits.
    static Registry* instance = new (std::malloc(sizeof(Registry))) Registry;
    return *instance;
}

enum class Verdict { plain, counted, fail };

Verdict judge(std::size_t size) {
    if (!armed.load(std::memory_order_acquire) || zvsim_inStandin() != 0) return Verdict::plain;
    std::size_t seen = largestSize.load();
    while (size > seen && !largestSize.compare_exchange_weak(seen, size)) {}
    const long n = counted.fetch_add(1) + 1;
    const long failAt = failAtCount.load();
    if (failAt != 0 && (n == failAt || (n > failAt && failOnward.load()))) {
        failed.store(true);
        return Verdict::fail;
    }
    return Verdict::counted;
}

void remember(void* p, std::size_t size) {
    std::lock_guard<std::mutex> lock(registryMutex);
    if (registry().emplace(hide(p), size).second) {
        held.fetch_add(1);
        bytesHeld += size;
        if (bytesHeld > bytesPeak) bytesPeak = bytesHeld;
    }
}

void forget(void* p) {
    if (p == nullptr || held.load() == 0) return;
    std::lock_guard<std::mutex> lock(registryMutex);
    const auto found = registry().find(hide(p));
    if (found == registry().end()) return;
    bytesHeld -= found->second;
    registry().erase(found);
    held.fetch_sub(1);
}

void* allocate(std::size_t size, std::size_t alignment, bool nothrow) {
    const Verdict verdict = judge(size);
    void* p = nullptr;
    if (verdict != Verdict::fail) {
        const std::size_t asked = size != 0 ? size : 1;
        p = alignment == 0 ? std::malloc(asked) : obtainAligned(asked, alignment);
    }
    if (p != nullptr && verdict == Verdict::counted) {
        try {
            remember(p, size);
        } catch (...) {
            alignment == 0 ? std::free(p) : releaseAligned(p);
            p = nullptr;
        }
    }
    if (p == nullptr && !nothrow) throw std::bad_alloc();
    return p;
}

void* allocateNothrow(std::size_t size, std::size_t alignment) noexcept {
    try {
        return allocate(size, alignment, true);
    } catch (...) {
        return nullptr;
    }
}

void release(void* p) noexcept {
    forget(p);
    std::free(p);
}

void releaseAlignedBlock(void* p) noexcept {
    forget(p);
    releaseAligned(p);
}

std::size_t alignmentOf(std::align_val_t alignment) { return static_cast<std::size_t>(alignment); }

}  // namespace

namespace allocation_hook {

void arm(long failAt, After after) {
    counted.store(0);
    failed.store(false);
    failAtCount.store(failAt);
    failOnward.store(after == After::fail);
    largestSize.store(0);
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        bytesPeak = bytesHeld;
    }
    armed.store(true, std::memory_order_release);
}

long disarm() {
    armed.store(false, std::memory_order_release);
    return counted.load();
}

bool injected() { return failed.load(); }

std::size_t outstanding() { return held.load(); }

std::size_t heldBytes() {
    std::lock_guard<std::mutex> lock(registryMutex);
    return bytesHeld;
}

std::size_t peakBytes() {
    std::lock_guard<std::mutex> lock(registryMutex);
    return bytesPeak;
}

std::size_t largest() { return largestSize.load(); }

}  // namespace allocation_hook

// Alignment 0 stands for the plain forms, whose blocks come from malloc.
void* operator new(std::size_t size) { return allocate(size, 0, false); }
void* operator new[](std::size_t size) { return allocate(size, 0, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateNothrow(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateNothrow(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, alignmentOf(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, alignmentOf(alignment), false);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateNothrow(size, alignmentOf(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateNothrow(size, alignmentOf(alignment));
}

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { releaseAlignedBlock(p); }
void operator delete[](void* p, std::align_val_t) noexcept { releaseAlignedBlock(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { releaseAlignedBlock(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { releaseAlignedBlock(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    releaseAlignedBlock(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    releaseAlignedBlock(p);
}
