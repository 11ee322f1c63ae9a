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
constexpr bool escapeFree(std::string_view text) {
    unsigned found = 0;
    for (const char c : text) found |= entitySlots.slot[static_cast<unsigned char>(c)];
    return found == 0;
}

}  // namespace XmlRpc
