#include "standin/sim/live_feed.h"

#include <cmath>
#include <cstring>
#include <thread>

#include "standin/sim/device_state.h"
#include "standin/sim/stream_format.h"
#include "standin/sim/test_picture.h"

namespace zvsim::sim {

namespace {

// A wake-up later than this many frames skips ahead instead of catching up.
constexpr std::uint32_t catchUpLimit = 25;
constexpr double toneHz = 440.0;
constexpr double twoPi = 6.283185307179586;

PacketHeader packetHeader(PacketKind kind, std::uint32_t frame, std::uint32_t payloadSize) {
    return {{packetMagic[0], packetMagic[1], packetMagic[2], packetMagic[3]},
            kind,
            frame,
            frame * 40u,
            payloadSize};
}

void writeVideo(std::vector<std::uint8_t>& packet, std::uint32_t frame) {
    const PacketHeader header = packetHeader(PacketKind::video, frame, 0);
    packet.resize(sizeof(header));
    std::memcpy(packet.data(), &header, sizeof(header));
}

// 40 ms of a steady tone; the phase follows the frame number.
void writeAudio(std::vector<std::uint8_t>& packet, std::uint32_t frame) {
    const PacketHeader header =
        packetHeader(PacketKind::audio, frame, static_cast<std::uint32_t>(audioBlockBytes));
    packet.resize(sizeof(header) + audioBlockBytes);
    std::memcpy(packet.data(), &header, sizeof(header));
    for (std::uint32_t i = 0; i < audioSamplesPerFrame; ++i) {
        const double t =
            static_cast<double>(std::uint64_t{frame} * audioSamplesPerFrame + i) / audioRate;
        const auto sample =
            static_cast<std::int16_t>(8000.0 * std::sin(twoPi * toneHz * std::fmod(t, 1.0)));
        std::memcpy(packet.data() + sizeof(header) + 2 * i, &sample, 2);
    }
}

}  // namespace

LiveFeed::LiveFeed(std::int32_t channel) : lastFrame(liveFrameNow()) {
    const StreamHeader fields{{headerMagic[0], headerMagic[1], headerMagic[2], headerMagic[3],
                               headerMagic[4], headerMagic[5], headerMagic[6], headerMagic[7]},
                              picture::width,
                              picture::height,
                              picture::framesPerSecond,
                              audioRate,
                              channel};
    streamHeader.dataType = headerDataType;
    streamHeader.bytes.resize(sizeof(fields));
    std::memcpy(streamHeader.bytes.data(), &fields, sizeof(fields));
    videoPacket.dataType = streamDataType;
    audioPacket.dataType = streamDataType;
    audioPacket.bytes.reserve(sizeof(PacketHeader) + audioBlockBytes);
}

void LiveFeed::waitForFrame() const {
    std::this_thread::sleep_until(liveFrameStart(lastFrame + 1));
}

std::uint32_t LiveFeed::framesDue(bool taken) {
    const std::uint32_t now = liveFrameNow();
    if (!taken) {
        lastFrame = now;
        return 0;
    }
    if (now - lastFrame > catchUpLimit) lastFrame = now - 1;
    return now - lastFrame;
}

bool LiveFeed::startsSecond(std::uint32_t frame) { return frame % picture::framesPerSecond == 0; }

Packet& LiveFeed::video(std::uint32_t frame) {
    writeVideo(videoPacket.bytes, frame);
    return videoPacket;
}

Packet& LiveFeed::audio(std::uint32_t frame) {
    writeAudio(audioPacket.bytes, frame);
    return audioPacket;
}

}  // namespace zvsim::sim
