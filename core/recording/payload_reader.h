#pragma once
// Reads a record's payload field by field. Every read checks the bytes
// left: a short or damaged payload makes the reader fail and every later
// read yield zero, never a read past the payload.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zv::recording {

class PayloadReader {
public:
    PayloadReader(const std::uint8_t* payload, std::size_t size) : data(payload), left(size) {}

    std::uint8_t u8() { return static_cast<std::uint8_t>(number(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(number(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(number(4)); }
    std::uint64_t u64() { return number(8); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    // A u32 length, then that many bytes; they stay in the payload.
    std::string_view bytes() {
        const std::uint32_t size = u32();
        if (failed || size > left) {
            failed = true;
            return {};
        }
        const std::string_view value(reinterpret_cast<const char*>(data), size);
        data += size;
        left -= size;
        return value;
    }

    bool ok() const { return !failed; }
    // Every byte read, none left over, no read failed.
    bool finished() const { return !failed && left == 0; }

private:
    std::uint64_t number(std::size_t width) {
        if (failed || width > left) {
            failed = true;
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{data[i]} << (8 * i);
        data += width;
        left -= width;
        return value;
    }

    const std::uint8_t* data;
    std::size_t left;
    bool failed = false;
};

}  // namespace zv::recording
