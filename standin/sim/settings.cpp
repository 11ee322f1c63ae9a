#include "standin/sim/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zvsim::sim {

namespace {

bool readNumber(const char* name, long long low, long long high, long long& value) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || number < low || number > high) return false;
    value = number;
    return true;
}

bool readText(const char* name, std::string& value) {
    const char* text = std::getenv(name);
    if (text == nullptr) return false;
    value = text;
    return true;
}

bool parseIpv4(const std::string& text, std::uint32_t& address) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4) return false;
    if (a > 255 || b > 255 || c > 255 || d > 255) return false;
    address = (a << 24) | (b << 16) | (c << 8) | d;
    return true;
}

// "HOST:PORT", split at the last colon.
void readAddress(Settings& s) {
    std::string text;
    if (!readText("ZVSIM_ADDRESS", text)) return;
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return;
    char* end = nullptr;
    const long port = std::strtol(text.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || port < 1 || port > 65535) return;
    s.host = text.substr(0, colon);
    s.port = static_cast<std::uint16_t>(port);
}

Settings load() {
    Settings s;
    long long number = 0;
    readAddress(s);
    readText("ZVSIM_USER", s.user);
    readText("ZVSIM_PASSWORD", s.password);
    if (readNumber("ZVSIM_CHANNELS", 0, 255, number)) s.channels = static_cast<int>(number);
    if (readNumber("ZVSIM_CHANNEL_BASE", 0, 0x7FFFFFFF, number))
        s.channelBase = static_cast<std::uint32_t>(number);
    std::string text;
    if (readText("ZVSIM_CHANNEL_ADDRESS", text)) parseIpv4(text, s.firstChannelAddress);
    if (readNumber("ZVSIM_CLOCK_SCALE", 1, 1000, number)) s.clockScale = static_cast<int>(number);
    return s;
}

}  // namespace

std::string Settings::channelAddress(int row) const {
    const std::uint32_t a = firstChannelAddress + static_cast<std::uint32_t>(row);
    char text[16] = {};
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", (a >> 24) & 255u, (a >> 16) & 255u,
                  (a >> 8) & 255u, a & 255u);
    return text;
}

bool isLoopbackHost(const std::string& host) {
    std::uint32_t address = 0;
    if (parseIpv4(host, address)) return (address >> 24) == 127;
    std::string lowered = host;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered == "localhost" || lowered == "::1" || lowered == "[::1]";
}

const Settings& settings() {
    static const Settings loaded = load();
    return loaded;
}

}  // namespace zvsim::sim
