#pragma once
// The bounded buffer between the threads that record events and the one
// thread that writes them out. Any number of threads take room at once,
// lock-free (one compare-and-swap); a thread that finds no room gives up at
// once, so a delivery or decoder thread is never held back. Room is taken
// in whole slots of slotSize bytes and never wraps: a reservation that
// would reach past the end takes the rest of the buffer as padding and
// starts again at its beginning.
//
// Each slot that begins a reservation has a word: 0 while nothing is ready
// there, else the bytes ready (with paddingFlag for padding). A writer
// fills its room, then publishes the word (release); the reader takes the
// word (acquire), the bytes, clears the word and moves its tail on, which
// frees the room (release) for the writers, who read the tail (acquire).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace zv::record {

class RecordRing {
public:
    static constexpr std::uint32_t slotSize = 64;

    // `capacity`: a power of two, a multiple of slotSize; allocated here, once.
    explicit RecordRing(std::uint32_t capacity);

    struct Room {
        std::uint8_t* bytes = nullptr;  // null: no room
        std::uint32_t slot = 0;
    };
    // Room for `size` bytes (at most a quarter of the capacity), or none.
    Room reserve(std::uint32_t size) noexcept;
    // Makes `size` bytes (at most the room's size, at least 1) of the room readable.
    void publish(const Room& room, std::uint32_t size) noexcept;

    // The oldest ready bytes (the reader may change them), or null while
    // none are; each is released before the next is taken. Only the reader
    // thread calls these two.
    std::uint8_t* peek(std::uint32_t& size) noexcept;
    void release() noexcept;

    // Empties the buffer; only while nobody writes or reads.
    void clear() noexcept;

    std::uint32_t capacity() const { return bytesSize; }
    // Whether the reader has taken all the room writers took.
    bool empty() const { return head.load() == tail.load(); }

private:
    static constexpr std::uint32_t paddingFlag = 0x80000000u;
    static std::uint32_t roundUp(std::uint32_t size) {
        return (size + slotSize - 1) / slotSize * slotSize;
    }

    const std::uint32_t bytesSize;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::unique_ptr<std::atomic<std::uint32_t>[]> words;  // one a slot
    // Positions count bytes ever taken and freed, modulo 2^32.
    std::atomic<std::uint32_t> head{0};
    std::atomic<std::uint32_t> tail{0};
    std::uint32_t peeked = 0;  // the reader's: bytes of the record it holds
};

}  // namespace zv::record
