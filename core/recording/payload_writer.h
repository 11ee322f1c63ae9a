#pragma once
// Lays little-endian numbers, texts and byte strings into a record's
// payload, in a buffer the caller owns: nothing is allocated. Without a
// buffer it only counts, so that a record's size is known before room is
// taken for it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zv::recording {

class PayloadWriter {
public:
    PayloadWriter() = default;  // counts only
    PayloadWriter(std::uint8_t* buffer, std::size_t capacity) : data(buffer), room(capacity) {}

    void u8(std::uint8_t value) { number(value, 1); }
    void u16(std::uint16_t value) { number(value, 2); }
    void u32(std::uint32_t value) { number(value, 4); }
    void u64(std::uint64_t value) { number(value, 8); }
    void i32(std::int32_t value) { number(static_cast<std::uint32_t>(value), 4); }
    void i64(std::int64_t value) { number(static_cast<std::uint64_t>(value), 8); }
    // A u32 length, then the bytes.
    void bytes(const void* source, std::size_t size) {
        u32(static_cast<std::uint32_t>(size));
        raw(source, size);
    }
    void text(std::string_view value) { bytes(value.data(), value.size()); }
    // Like bytes(), with `holeSize` bytes from `holeOffset` on written as
    // zeros: a secret inside a record never reaches the buffer.
    void bytesWithHole(const void* source, std::size_t size, std::size_t holeOffset,
                       std::size_t holeSize) {
        if (holeOffset > size) holeOffset = size;
        if (holeSize > size - holeOffset) holeSize = size - holeOffset;
        const auto* from = static_cast<const std::uint8_t*>(source);
        u32(static_cast<std::uint32_t>(size));
        raw(from, holeOffset);
        zeros(holeSize);
        raw(from + holeOffset + holeSize, size - holeOffset - holeSize);
    }

    std::size_t size() const { return used; }
    // False when a write did not fit the buffer (the payload is then unusable).
    bool fitted() const { return !overflowed; }

private:
    void number(std::uint64_t value, std::size_t width) {
        std::uint8_t little[8];
        for (std::size_t i = 0; i < width; ++i)
            little[i] = static_cast<std::uint8_t>(value >> (8 * i));
        raw(little, width);
    }
    void zeros(std::size_t size) {
        if (data != nullptr) {
            if (size > room - used) {
                overflowed = true;
                return;
            }
            if (size != 0) std::memset(data + used, 0, size);
        }
        used += size;
    }
    void raw(const void* source, std::size_t size) {
        if (data != nullptr) {
            if (size > room - used) {
                overflowed = true;
                return;
            }
            if (size != 0) std::memcpy(data + used, source, size);
        }
        used += size;
    }

    std::uint8_t* data = nullptr;
    std::size_t room = 0;
    std::size_t used = 0;
    bool overflowed = false;
};

}  // namespace zv::recording
