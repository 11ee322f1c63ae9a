#include "tools/zvhost/address_check.h"

namespace zvhost {

namespace {
constexpr char scheme[] = "zv://";
constexpr std::size_t schemeLength = sizeof(scheme) - 1;
constexpr std::size_t hostLimit = 31;
}  // namespace

bool checkDeviceAddress(const std::string& address, std::string& reason) {
    if (address.compare(0, schemeLength, scheme) != 0) {
        reason = "it does not begin with \"zv://\"";
        return false;
    }
    // Only the last colon of the whole address separates the port, and an
    // at sign may follow it (everything from there on is ignored).
    const std::size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon < schemeLength) {
        reason = "it has no \":PORT\" after the host";
        return false;
    }
    const std::size_t at = address.rfind('@');
    if (at != std::string::npos && at < colon) {
        reason = "the text after \"@\" must not hold a colon";
        return false;
    }
    const std::string host = address.substr(schemeLength, colon - schemeLength);
    const std::string port =
        address.substr(colon + 1, at == std::string::npos ? std::string::npos : at - colon - 1);
    if (host.empty() || host.size() > hostLimit) {
        reason = "the host must have 1 to 31 bytes";
        return false;
    }
    long number = 0;
    for (char c : port) {
        if (c < '0' || c > '9' || number > 65535) {
            number = -1;
            break;
        }
        number = number * 10 + (c - '0');
    }
    if (port.empty() || number < 1 || number > 65535) {
        reason = "the port must be a decimal number from 1 to 65535";
        return false;
    }
    return true;
}

}  // namespace zvhost
