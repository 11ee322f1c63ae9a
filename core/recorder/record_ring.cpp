#include "core/recorder/record_ring.h"

namespace zv::record {

RecordRing::RecordRing(std::uint32_t capacity)
    : bytesSize(capacity),
      bytes(new std::uint8_t[capacity]),
      words(new std::atomic<std::uint32_t>[capacity / slotSize]) {
    clear();
}

void RecordRing::clear() noexcept {
    for (std::uint32_t slot = 0; slot < bytesSize / slotSize; ++slot)
        words[slot].store(0, std::memory_order_relaxed);
    head.store(0, std::memory_order_relaxed);
    tail.store(0, std::memory_order_release);
    peeked = 0;
}

RecordRing::Room RecordRing::reserve(std::uint32_t size) noexcept {
    if (size == 0 || size > bytesSize / 4) return {};
    const std::uint32_t need = roundUp(size);
    std::uint32_t taken = head.load(std::memory_order_relaxed);
    std::uint32_t at = 0;
    std::uint32_t padding = 0;
    do {
        const std::uint32_t freed = tail.load(std::memory_order_acquire);
        at = taken % bytesSize;
        padding = at + need > bytesSize ? bytesSize - at : 0;
        if (taken - freed + padding + need > bytesSize) return {};
    } while (!head.compare_exchange_weak(taken, taken + padding + need, std::memory_order_acq_rel,
                                         std::memory_order_relaxed));
    if (padding != 0) {
        words[at / slotSize].store(paddingFlag | padding, std::memory_order_release);
        at = 0;
    }
    return {bytes.get() + at, at / slotSize};
}

void RecordRing::publish(const Room& room, std::uint32_t size) noexcept {
    words[room.slot].store(size, std::memory_order_release);
}

std::uint8_t* RecordRing::peek(std::uint32_t& size) noexcept {
    for (;;) {
        const std::uint32_t freed = tail.load(std::memory_order_relaxed);
        const std::uint32_t at = freed % bytesSize;
        const std::uint32_t word = words[at / slotSize].load(std::memory_order_acquire);
        if (word == 0) return nullptr;
        if ((word & paddingFlag) == 0) {
            size = word;
            peeked = word;
            return bytes.get() + at;
        }
        words[at / slotSize].store(0, std::memory_order_relaxed);
        tail.store(freed + (word & ~paddingFlag), std::memory_order_release);
    }
}

void RecordRing::release() noexcept {
    const std::uint32_t freed = tail.load(std::memory_order_relaxed);
    words[(freed % bytesSize) / slotSize].store(0, std::memory_order_relaxed);
    tail.store(freed + roundUp(peeked), std::memory_order_release);
    peeked = 0;
}

}  // namespace zv::record
