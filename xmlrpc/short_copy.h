#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace XmlRpc {

// Copies count bytes, at most 16, inline; the two ranges may overlap, as
// every load comes before the stores. Names, digits and short texts are
// that short, and a library call would cost more than the copy.
inline void copyFew(void* to, const void* from, std::size_t count) {
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    if (count >= 8) {
        std::uint64_t head;
        std::uint64_t tail;
        std::memcpy(&head, in, 8);
        std::memcpy(&tail, in + count - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + count - 8, &tail, 8);
    } else if (count >= 4) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, in, 4);
        std::memcpy(&tail, in + count - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + count - 4, &tail, 4);
    } else if (count > 0) {
        const unsigned char first = in[0];
        const unsigned char middle = in[count / 2];
        const unsigned char last = in[count - 1];
        out[0] = first;
        out[count / 2] = middle;
        out[count - 1] = last;
    }
}

// Copies count bytes; the two ranges may overlap.
inline void copyShort(void* to, const void* from, std::size_t count) {
    if (count <= 16)
        copyFew(to, from, count);
    else
        std::memmove(to, from, count);
}

}  // namespace XmlRpc
