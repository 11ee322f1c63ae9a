#include "core/device_address.h"

#include <cstring>

#include "core/decimal_text.h"

namespace zv {

bool parseDeviceAddress(const char* address, char* hostBuffer, std::uint16_t& port) {
    if (address == nullptr || hostBuffer == nullptr) return false;
    constexpr std::size_t schemeLength = sizeof(addressScheme) - 1;
    if (std::strncmp(address, addressScheme, schemeLength) != 0) return false;

    const char* hostBegin = address + schemeLength;
    const char* colon = std::strrchr(hostBegin, ':');
    if (colon == nullptr) return false;  // the only colon is the scheme's own
    const std::size_t hostLength = static_cast<std::size_t>(colon - hostBegin);
    if (hostLength >= hostBufferSize) return false;

    const char* at = std::strrchr(address, '@');
    if (at != nullptr && at < colon) return false;

    std::int32_t number = 0;
    if (at != nullptr) {
        const std::size_t portLength = static_cast<std::size_t>(at - (colon + 1));
        if (portLength >= portTextSize) return false;
        char portText[portTextSize] = {};
        std::memcpy(portText, colon + 1, portLength);
        number = parseDecimal(portText);
    } else {
        number = parseDecimal(colon + 1);
    }

    std::memcpy(hostBuffer, hostBegin, hostLength);
    port = static_cast<std::uint16_t>(static_cast<std::uint32_t>(number) & 0xFFFFu);
    return true;
}

}  // namespace zv
