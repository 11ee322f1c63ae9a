#include "core/recording/crc32.h"

#include <array>

namespace zv::recording {

namespace {

// Eight tables, for eight bytes a step ("slicing by eight"): table[0] is the
// byte-at-a-time table, table[k] the same byte followed by k zero bytes.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables crcTables() {
    Tables tables{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t value = byte;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) != 0 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        tables[0][byte] = value;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::uint32_t byte = 0; byte < 256; ++byte)
            tables[k][byte] = (tables[k - 1][byte] >> 8) ^ tables[0][tables[k - 1][byte] & 0xFF];
    return tables;
}

constexpr Tables tables = crcTables();

}  // namespace

std::uint32_t crc32(std::uint32_t crc, const void* bytes, std::size_t size) noexcept {
    const auto* byte = static_cast<const unsigned char*>(bytes);
    crc = ~crc;
    for (; size >= 8; size -= 8, byte += 8) {
        const std::uint32_t low =
            crc ^ (std::uint32_t{byte[0]} | std::uint32_t{byte[1]} << 8 |
                   std::uint32_t{byte[2]} << 16 | std::uint32_t{byte[3]} << 24);
        crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
              tables[4][low >> 24] ^ tables[3][byte[4]] ^ tables[2][byte[5]] ^ tables[1][byte[6]] ^
              tables[0][byte[7]];
    }
    for (; size != 0; --size, ++byte) crc = tables[0][(crc ^ *byte) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace zv::recording
