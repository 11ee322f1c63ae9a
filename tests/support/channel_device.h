#pragma once
// A device with N channels and its channel configuration record, scripted
// into the stand-ins, for the catalogue's tests, benchmark and fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "standin/zvsim.h"
#include "zvplugin.h"

// The channel configuration record as documented: 50,792 bytes, the 32-bit
// channel-number base at offset 16, and entry i of the device table (a text)
// at 200 + 296 i. Written out here rather than taken from the plug-in's
// declarations, which the tests check against it.
struct ChannelConfigLayout {
    std::size_t size;
    std::size_t baseOffset;
    std::size_t tableOffset;
    std::size_t entrySize;

    constexpr std::size_t entry(std::size_t i) const { return tableOffset + entrySize * i; }
};
inline constexpr ChannelConfigLayout channelConfigLayout{50792, 16, 200, 296};

// A channel configuration record: zero bytes but for the channel-number base
// and the entries set.
class ChannelConfigRecord {
public:
    explicit ChannelConfigRecord(std::uint32_t base = 0) : bytes(channelConfigLayout.size, 0) {
        std::memcpy(bytes.data() + channelConfigLayout.baseOffset, &base, sizeof(base));
    }

    // Writes `text` as entry i of the device table when it fits inside the
    // record with its terminator; says whether it did.
    bool setEntry(std::size_t i, const std::string& text) {
        const std::size_t offset = channelConfigLayout.entry(i);
        if (offset >= bytes.size() || text.size() >= bytes.size() - offset) return false;
        std::memcpy(bytes.data() + offset, text.data(), text.size());
        return true;
    }

    // The stand-ins answer every configuration read with this record from now on.
    void script() const {
        zvsim_setOutput("NET_DVR_GetDVRConfig", bytes.data(), static_cast<int>(bytes.size()));
    }

    std::vector<unsigned char> bytes;
};

// A record whose every entry that fits holds an address (10.0.0.1,
// 10.0.0.2, ...), as a device with all its channels in use, scripted as the
// stand-ins' answer from now on.
inline void scriptAddressedConfiguration() {
    ChannelConfigRecord config(1);
    for (std::size_t i = 0; channelConfigLayout.entry(i) + 16 <= config.bytes.size(); ++i) {
        char ip[16];
        std::snprintf(ip, sizeof(ip), "10.0.%u.%u", static_cast<unsigned>(i / 250),
                      static_cast<unsigned>(i % 250 + 1));
        config.setEntry(i, ip);
    }
    config.script();
}

// The stand-ins' logins report `channels` channels (0 to 65,790) from now on.
inline void scriptChannelCount(std::int32_t channels) {
    zv::sdk::DeviceInfo info{};
    const std::int32_t high = channels / 256 < 255 ? channels / 256 : 255;
    const std::int32_t rest = channels - 256 * high;
    info.channelCount = static_cast<std::uint8_t>(rest < 255 ? rest : 255);
    info.extraChannelCountLow = static_cast<std::uint8_t>(rest - info.channelCount);
    info.extraChannelCountHigh = static_cast<std::uint8_t>(high);
    zvsim::setOutput("NET_DVR_Login_V40", info);
}

// Logs in to a device with `channels` channels; null when the login fails.
inline ZvDeviceLogin* loginWithChannels(std::int32_t channels) {
    scriptChannelCount(channels);
    return net_login("zv://192.0.2.10:8000", "admin", "secret");
}
