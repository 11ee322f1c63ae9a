#include "core/version_resource.h"

#include <cstdint>

namespace zv {

namespace {

constexpr std::size_t nodeHeaderSize = 6;  // length, value length, type
constexpr int deepestNode = 4;             // root, StringFileInfo, table, text
constexpr std::uint16_t textNode = 1;

std::uint16_t word(const unsigned char* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

// Nodes begin on 32-bit boundaries, counted from the tree's start.
std::size_t aligned(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

class Search {
public:
    Search(const unsigned char* tree, const char* wanted, char* text, std::size_t textSize)
        : base(tree), key(wanted), out(text), outSize(textSize) {}

    // The nodes one after another in [begin, end) and their children.
    bool nodes(std::size_t begin, std::size_t end, int depth) {
        for (std::size_t at = begin; at + nodeHeaderSize <= end;) {
            const std::size_t length = word(base + at);
            if (length < nodeHeaderSize || length > end - at) return false;
            const std::size_t nodeEnd = at + length;
            const std::size_t valueLength = word(base + at + 2);
            const std::uint16_t type = word(base + at + 4);
            std::size_t value = 0;
            const bool matches = keyMatches(at + nodeHeaderSize, nodeEnd, value);
            if (value == 0) return false;  // a key without its terminator
            if (matches && type == textNode) return copyText(value, nodeEnd);
            const std::size_t valueBytes = type == textNode ? valueLength * 2 : valueLength;
            const std::size_t children = aligned(value + valueBytes);
            if (depth < deepestNode && children < nodeEnd && nodes(children, nodeEnd, depth + 1))
                return true;
            at = aligned(nodeEnd);
        }
        return false;
    }

private:
    // Compares the UTF-16 key at `at`; `value` becomes the offset of the
    // node's value, 0 when the key runs past the node.
    bool keyMatches(std::size_t at, std::size_t nodeEnd, std::size_t& value) const {
        const char* expected = key;
        bool same = true;
        for (; at + 2 <= nodeEnd; at += 2) {
            const std::uint16_t unit = word(base + at);
            if (unit == 0) {
                value = aligned(at + 2);
                return same && *expected == '\0';
            }
            if (*expected == '\0' || unit != static_cast<unsigned char>(*expected))
                same = false;
            else
                ++expected;
        }
        value = 0;
        return false;
    }

    bool copyText(std::size_t at, std::size_t nodeEnd) {
        if (outSize == 0) return false;
        std::size_t count = 0;
        for (; at + 2 <= nodeEnd && count + 1 < outSize; at += 2) {
            const std::uint16_t unit = word(base + at);
            if (unit == 0) break;
            out[count++] = unit < 0x80 ? static_cast<char>(unit) : '?';
        }
        out[count] = '\0';
        return true;
    }

    const unsigned char* const base;
    const char* const key;
    char* const out;
    const std::size_t outSize;
};

}  // namespace

bool versionResourceText(const unsigned char* data, std::size_t size, const char* key, char* out,
                         std::size_t outSize) {
    if (data == nullptr || key == nullptr || out == nullptr) return false;
    return Search(data, key, out, outSize).nodes(0, size, 1);
}

}  // namespace zv
