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

LiveFeed::LiveFeed(std::int32_t handle, std::int32_t channel)
    : playHandle(handle),
      header(sizeof(StreamHeader)),
      lastFrame(liveFrameNow()),
      thread([this](Tick&) { tick(); }) {
    const StreamHeader fields{{headerMagic[0], headerMagic[1], headerMagic[2], headerMagic[3],
                               headerMagic[4], headerMagic[5], headerMagic[6], headerMagic[7]},
                              picture::width,
                              picture::height,
                              picture::framesPerSecond,
                              audioRate,
                              channel};
    std::memcpy(header.data(), &fields, sizeof(fields));
    audio.reserve(sizeof(PacketHeader) + audioBlockBytes);
    // One endless run of ticks, ended by stop().
    thread.post(Tick{}, std::numeric_limits<std::uint64_t>::max());
}

void LiveFeed::setCallback(zv::sdk::RealDataCallback target, void* targetUser) {
    std::lock_guard<std::mutex> lock(mutex);
    callback = target;
    user = targetUser;
    headerDue = true;
}

void LiveFeed::deliver(zv::sdk::RealDataCallback target, void* targetUser, std::uint32_t type,
                       std::vector<std::uint8_t>& packet) {
    if (target == nullptr) return;
    PluginScope plugin;
    target(playHandle, type, packet.data(), static_cast<std::uint32_t>(packet.size()), targetUser);
}

void LiveFeed::tick() {
    std::this_thread::sleep_until(liveFrameStart(lastFrame + 1));
    zv::sdk::RealDataCallback target;
    void* targetUser;
    bool sendHeader;
    {
        std::lock_guard<std::mutex> lock(mutex);
        target = callback;
        targetUser = user;
        sendHeader = headerDue && callback != nullptr;
        if (sendHeader) headerDue = false;
    }
    if (sendHeader) deliver(target, targetUser, headerDataType, header);
    // Every frame since the last tick, in order: a coarse timer delays
    // packets but loses none.
    const std::uint32_t now = liveFrameNow();
    if (target == nullptr) {
        lastFrame = now;  // nobody takes the stream's data yet
        return;
    }
    if (now - lastFrame > catchUpLimit) lastFrame = now - 1;
    while (lastFrame != now) {
        ++lastFrame;
        // The fault mode decides once a second of the stream.
        const bool decisionPoint = lastFrame % picture::framesPerSecond == 0;
        if (quiet.skips(deliveryDice, decisionPoint)) continue;  // the frame is lost
        if (decisionPoint && deliveryDice.fires(ZVSIM_FAULT_HEADER))
            deliver(target, targetUser, headerDataType, header);
        writeVideo(video, lastFrame);
        writeAudio(audio, lastFrame);
        deliver(target, targetUser, streamDataType, video);
        deliver(target, targetUser, streamDataType, audio);
    }
}

}  // namespace zvsim::sim
