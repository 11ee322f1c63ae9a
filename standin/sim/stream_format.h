#pragma once
// The simulated device's stream, as its network library sends it and its
// decoder reads it: a header packet, then one packet per video frame (the
// picture's description) and per audio block (the samples themselves).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zvsim::sim {

constexpr std::uint32_t headerDataType = 1;  // what the SDK calls a stream header
constexpr std::uint32_t streamDataType = 2;

constexpr char headerMagic[8] = {'Z', 'V', 'S', 'I', 'M', 'H', 'D', '1'};
constexpr char packetMagic[4] = {'Z', 'V', 'P', 'K'};

struct StreamHeader {
    char magic[8];
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t frameRate;
    std::uint32_t audioRate;
    std::int32_t channel;
};
static_assert(sizeof(StreamHeader) == 28);

enum class PacketKind : std::uint32_t { video = 1, audio = 2 };

struct PacketHeader {
    char magic[4];
    PacketKind kind;
    std::uint32_t frame;
    std::uint32_t timeStampMs;
    std::uint32_t payloadSize;  // bytes after this header
};
static_assert(sizeof(PacketHeader) == 20);

constexpr std::uint32_t audioRate = 8000;
constexpr std::uint32_t audioSamplesPerFrame = audioRate / 25;
constexpr std::size_t audioBlockBytes = audioSamplesPerFrame * 2;  // 16-bit mono

inline bool isHeader(const std::uint8_t* data, std::size_t size) {
    return size >= sizeof(StreamHeader) && std::memcmp(data, headerMagic, sizeof(headerMagic)) == 0;
}

inline bool isPacket(const std::uint8_t* data, std::size_t size) {
    return size >= sizeof(PacketHeader) && std::memcmp(data, packetMagic, sizeof(packetMagic)) == 0;
}

}  // namespace zvsim::sim
