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
    const std::size_t at = address.rfind('@');
    const std::string body = address.substr(0, at);
    const std::size_t colon = body.rfind(':');
    if (colon == std::string::npos || colon < schemeLength) {
        reason = "it has no \":PORT\" after the host";
        return false;
    }
    const std::string host = body.substr(schemeLength, colon - schemeLength);
    const std::string port = body.substr(colon + 1);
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
