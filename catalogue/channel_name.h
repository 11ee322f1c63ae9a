#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "xmlrpc/decimal_digits.h"

namespace zv {

// "Channel" in the GBK code page: two characters, four bytes, no conversion.
constexpr char channelNamePrefix[] = "\xCD\xA8\xB5\xC0";
constexpr std::size_t channelNamePrefixSize = sizeof(channelNamePrefix) - 1;
// The prefix and the longest number, "-2147483648".
constexpr std::size_t channelNameMaxSize = channelNamePrefixSize + 11;

// Writes the name of the channel numbered `number` at out, which has room for
// channelNameMaxSize bytes, and returns its size. The bytes are those of the
// formatted print of the prefix then "%d", made by integer conversion: the
// print costs more than the rest of a row's tree.
inline std::size_t writeChannelName(char* out, std::int32_t number) {
    std::memcpy(out, channelNamePrefix, channelNamePrefixSize);
    return static_cast<std::size_t>(XmlRpc::putDecimal(out + channelNamePrefixSize, number) - out);
}

}  // namespace zv
