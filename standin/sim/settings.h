#pragma once
// Settings of the simulated device, read once from the environment. A value
// that is missing or does not parse leaves the default in force.
#include <cstdint>
#include <string>

namespace zvsim::sim {

struct Settings {
    std::string host = "127.0.0.1";                  // ZVSIM_ADDRESS, host part
    std::uint16_t port = 8000;                       // ZVSIM_ADDRESS, port part
    std::string user = "admin";                      // ZVSIM_USER
    std::string password = "zvsim";                  // ZVSIM_PASSWORD
    int channels = 4;                                // ZVSIM_CHANNELS, 0 to 255
    std::uint32_t channelBase = 1;                   // ZVSIM_CHANNEL_BASE
    std::uint32_t firstChannelAddress = 0xC0000265;  // ZVSIM_CHANNEL_ADDRESS, 192.0.2.101
    int clockScale = 1;                              // ZVSIM_CLOCK_SCALE, 1 to 1000

    bool hasChannel(std::int64_t channel) const {
        return channel >= channelBase &&
               channel < static_cast<std::int64_t>(channelBase) + channels;
    }
    // Dotted source address of channel row i.
    std::string channelAddress(int row) const;
};

const Settings& settings();

// A host of the loopback range: 127.0.0.0/8, "localhost" or "::1" (bracketed
// or not).
bool isLoopbackHost(const std::string& host);

}  // namespace zvsim::sim
