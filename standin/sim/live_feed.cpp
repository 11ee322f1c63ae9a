#include "standin/sim/live_feed.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "standin/sim/device_state.h"
#include "standin/sim/stream_format.h"
#include "standin/sim/test_picture.h"
#include "standin/standin_call.h"

namespace zvsim::sim {

namespace {

// A wake-up later than this many frames skips ahead instead of catching up.
constexpr std::uint32_t catchUpLimit = 25;
constexpr double toneHz = 440.0;
constexpr double twoPi = 6.283185307179586;

PacketHeader packetHeader(PacketKind kind, std::uint32_t frame, std::uint32_t payloadSize) {
    return {{packetMagic[0], packetMagic[1], packetMagic[2], packetMagic[3]},
            kind, frame, frame * 40u, payloadSize};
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

LiveFeed::LiveFeed(std::int32_t playHandle, std::int32_t channel)
    : playHandle_(playHandle),
      header_(sizeof(StreamHeader)),
      lastFrame_(liveFrameNow()),
      thread_([this](Tick&) { tick(); }) {
    const StreamHeader fields{{headerMagic[0], headerMagic[1], headerMagic[2], headerMagic[3],
                               headerMagic[4], headerMagic[5], headerMagic[6], headerMagic[7]},
                              picture::width, picture::height, picture::framesPerSecond,
                              audioRate, channel};
    std::memcpy(header_.data(), &fields, sizeof(fields));
    audio_.reserve(sizeof(PacketHeader) + audioBlockBytes);
    // One endless run of ticks, ended by stop().
    thread_.post(Tick{}, std::numeric_limits<std::uint64_t>::max());
}

void LiveFeed::setCallback(zv::sdk::RealDataCallback callback, void* user) {
    std::lock_guard<std::mutex> lock(mutex_);
    callback_ = callback;
    user_ = user;
    newCallback_ = true;
}

void LiveFeed::deliver(zv::sdk::RealDataCallback callback, void* user, std::uint32_t type,
                       std::vector<std::uint8_t>& packet) {
    if (callback == nullptr) return;
    PluginScope plugin;
    callback(playHandle_, type, packet.data(), static_cast<std::uint32_t>(packet.size()), user);
}

void LiveFeed::tick() {
    std::this_thread::sleep_until(liveFrameStart(lastFrame_ + 1));
    zv::sdk::RealDataCallback callback;
    void* user;
    bool sendHeader;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        callback = callback_;
        user = user_;
        sendHeader = newCallback_ && callback_ != nullptr;
        if (sendHeader) newCallback_ = false;
    }
    if (sendHeader) deliver(callback, user, headerDataType, header_);
    // Every frame since the last tick, in order: a coarse timer delays
    // packets but loses none.
    const std::uint32_t now = liveFrameNow();
    if (callback == nullptr) {
        lastFrame_ = now;  // nobody takes the stream's data yet
        return;
    }
    if (now - lastFrame_ > catchUpLimit) lastFrame_ = now - 1;
    while (lastFrame_ != now) {
        ++lastFrame_;
        writeVideo(video_, lastFrame_);
        writeAudio(audio_, lastFrame_);
        deliver(callback, user, streamDataType, video_);
        deliver(callback, user, streamDataType, audio_);
    }
}

}  // namespace zvsim::sim
