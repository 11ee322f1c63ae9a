// Replaces every form of operator new and delete for the whole test program;
// natively the plug-in's shared library binds to these too. Under ASan only
// these can be replaced (malloc belongs to the sanitizer), so they sit on
// malloc and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "tests/reliability/failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <unordered_set>

#include "standin/zvsim.h"

namespace {

// The registry's own storage comes from malloc, never from operator new.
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
    bool operator==(const MallocAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!=(const MallocAllocator<U>&) const noexcept { return false; }
};

using Registry = std::unordered_set<void*, std::hash<void*>, std::equal_to<void*>,
                                    MallocAllocator<void*>>;

std::atomic<bool> armed{false};
std::atomic<long> counted{0};
std::atomic<long> failAtCount{0};
std::atomic<bool> failed{false};
std::atomic<std::size_t> held{0};
std::mutex registryMutex;

Registry& registry() {
    // Never destroyed: deletes may still arrive while the program exits.
    static Registry* instance = new (std::malloc(sizeof(Registry))) Registry;
    return *instance;
}

enum class Verdict { plain, counted, fail };

Verdict judge() {
    if (!armed.load(std::memory_order_acquire) || zvsim_inStandin() != 0) return Verdict::plain;
    const long n = counted.fetch_add(1) + 1;
    if (n == failAtCount.load()) {
        failed.store(true);
        return Verdict::fail;
    }
    return Verdict::counted;
}

void remember(void* p) {
    std::lock_guard<std::mutex> lock(registryMutex);
    if (registry().insert(p).second) held.fetch_add(1);
}

void forget(void* p) {
    if (p == nullptr || held.load() == 0) return;
    std::lock_guard<std::mutex> lock(registryMutex);
    if (registry().erase(p) != 0) held.fetch_sub(1);
}

void* obtain(std::size_t size, std::size_t alignment) {
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

void* allocate(std::size_t size, std::size_t alignment, bool nothrow) {
    const Verdict verdict = judge();
    void* p = verdict == Verdict::fail ? nullptr : obtain(size, alignment);
    if (p == nullptr) {
        if (nothrow) return nullptr;
        throw std::bad_alloc();
    }
    if (verdict == Verdict::counted) remember(p);
    return p;
}

void release(void* p) noexcept {
    forget(p);
    std::free(p);
}

constexpr std::size_t plain = alignof(std::max_align_t);

}  // namespace

namespace failing_allocator {

void arm(long failAt) {
    counted.store(0);
    failed.store(false);
    failAtCount.store(failAt);
    armed.store(true, std::memory_order_release);
}

long disarm() {
    armed.store(false, std::memory_order_release);
    return counted.load();
}

bool injected() { return failed.load(); }

std::size_t outstanding() { return held.load(); }

}  // namespace failing_allocator

void* operator new(std::size_t size) { return allocate(size, plain, false); }
void* operator new[](std::size_t size) { return allocate(size, plain, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size, plain, true);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size, plain, true);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment), false);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocate(size, static_cast<std::size_t>(alignment), true);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocate(size, static_cast<std::size_t>(alignment), true);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
