#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xmlrpc/escape_table.h"

namespace XmlRpc {

// Four bytes read as a big-endian number (one load and a byte swap).
constexpr std::uint32_t bigEndian32(const char* bytes) {
    return std::uint32_t{static_cast<unsigned char>(bytes[0])} << 24 |
           std::uint32_t{static_cast<unsigned char>(bytes[1])} << 16 |
           std::uint32_t{static_cast<unsigned char>(bytes[2])} << 8 |
           std::uint32_t{static_cast<unsigned char>(bytes[3])};
}

// The first eight bytes of a member name, zero past its end, read as a
// big-endian number. Two names whose keys differ sort as their keys do;
// names with equal keys agree in their first eight bytes (a shorter one
// padded with zero bytes), so two names of at most eight bytes with equal
// keys differ only in size, and the shorter sorts first. Read without a copy
// through memory; a MemberName holds it for a name known at compile time.
constexpr std::uint64_t nameKey(std::string_view name) {
    const char* bytes = name.data();
    const std::size_t size = name.size();
    if (size >= 8) return std::uint64_t{bigEndian32(bytes)} << 32 | bigEndian32(bytes + 4);
    if (size >= 4) {
        // The two reads overlap by 8 - size bytes, which are the same in both.
        return std::uint64_t{bigEndian32(bytes)} << 32 |
               std::uint64_t{bigEndian32(bytes + size - 4)} << (64 - 8 * size);
    }
    if (size == 0) return 0;
    const auto byte = [bytes](std::size_t at) {
        return std::uint64_t{static_cast<unsigned char>(bytes[at])};
    };
    return byte(0) << 56 | byte(size / 2) << (56 - 8 * (size / 2)) |
           byte(size - 1) << (56 - 8 * (size - 1));
}

// A member name with its key and whether it is written as it is, made at
// compile time for a name known there: whether a call of nameKey is folded
// to a constant is up to the compiler's inliner (clang calls it), and rows
// ask for the same names again and again.
struct MemberName {
    std::string_view text;
    std::uint64_t key;
    bool plain;  // none of its bytes is escaped
    constexpr explicit MemberName(std::string_view name)
        : text(name), key(nameKey(name)), plain(escapeFree(name)) {}
    // A name whose key and escapes are known already.
    constexpr MemberName(std::string_view name, std::uint64_t nameKey, bool isPlain)
        : text(name), key(nameKey), plain(isPlain) {}
};

// The bytes of a key in memory order: stored as they are, they give the
// name's first eight bytes.
inline std::uint64_t keyBytes(std::uint64_t key) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return key;
#else
    return __builtin_bswap64(key);
#endif
}

}  // namespace XmlRpc
