#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace XmlRpc {

// The five characters that are escaped, with their entity references. Every
// escaper works from this one table.
struct Entity {
    char character;
    std::string_view reference;
};
inline constexpr Entity entities[] = {
    {'<', "&lt;"}, {'>', "&gt;"}, {'&', "&amp;"}, {'\'', "&apos;"}, {'"', "&quot;"},
};

// For every byte, one more than its place in entities (0 for a byte that is
// written as it is), and the bytes its escape adds.
struct EntitySlots {
    unsigned char slot[256] = {};
    unsigned char added[256] = {};
    constexpr EntitySlots() {
        for (std::size_t i = 0; i < std::size(entities); ++i) {
            const auto c = static_cast<unsigned char>(entities[i].character);
            slot[c] = static_cast<unsigned char>(i + 1);
            added[c] = static_cast<unsigned char>(entities[i].reference.size() - 1);
        }
    }
};
inline constexpr EntitySlots entitySlots;

inline bool isSpecial(char c) { return entitySlots.slot[static_cast<unsigned char>(c)] != 0; }

// Whether text holds none of the five escaped characters: one look-up a
// byte over the whole text, without a branch a byte.
inline bool escapeFree(std::string_view text) {
    unsigned found = 0;
    for (const char c : text) found |= entitySlots.slot[static_cast<unsigned char>(c)];
    return found == 0;
}

// Whether some byte of the word lies in 0x20 to 0x3F, where all five
// escaped characters lie (and letters do not).
constexpr bool mayHoldSpecial(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t banded = (word & (ones * 0xE0)) ^ (ones * 0x20);
    // Some byte of banded is zero.
    return ((banded - ones) & ~banded & (ones * 0x80)) != 0;
}
static_assert(!mayHoldSpecial(0x6E6F7A69746D6160u) && mayHoldSpecial(0x6161616161612661u),
              "letters pass the filter, an ampersand does not");

// Whether the eight bytes of a word hold none of the five (a zero byte is
// none of them): letters are told by the filter alone.
inline bool escapeFree(std::uint64_t bytes) {
    if (!mayHoldSpecial(bytes)) return true;
    unsigned found = 0;
    for (int i = 0; i < 8; ++i) found |= entitySlots.slot[(bytes >> (8 * i)) & 0xFF];
    return found == 0;
}

}  // namespace XmlRpc
