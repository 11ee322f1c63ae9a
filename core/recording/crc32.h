#pragma once
// CRC-32 (the polynomial of zip and PNG, reflected, 0xEDB88320), over one
// span or continued over several.
#include <cstddef>
#include <cstdint>

namespace zv::recording {

constexpr std::uint32_t crcStart = 0;

// The checksum of `size` bytes continued from `crc` (crcStart for the first span).
std::uint32_t crc32(std::uint32_t crc, const void* bytes, std::size_t size) noexcept;

}  // namespace zv::recording
