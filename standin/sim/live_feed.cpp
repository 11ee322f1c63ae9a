#include "standin/sim/live_feed.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "standin/sim/device_state.h"
#include "standin/sim/stream_format.h"
#include "standin/sim/test_picture.h"
#include "standin/standin_call.h"

namespace zvsim::sim {

namespace {

constexpr auto framePeriod = std::chrono::milliseconds(40);
constexpr double toneHz = 440.0;
constexpr double twoPi = 6.283185307179586;

void writeVideo(std::vector<std::uint8_t>& packet, std::uint32_t frame) {
    const PacketHeader header{{packetMagic[0], packetMagic[1], packetMagic[2], packetMagic[3]},
                              PacketKind::video, frame, frame * 40u, 0};
    packet.resize(sizeof(header));
    std::memcpy(packet.data(), &header, sizeof(header));
}

// 40 ms of a steady tone; the phase follows the frame number.
void writeAudio(std::vector<std::uint8_t>& packet, std::uint32_t frame) {
    const PacketHeader header{{packetMagic[0], packetMagic[1], packetMagic[2], packetMagic[3]},
                              PacketKind::audio, frame, frame * 40u,
                              static_cast<std::uint32_t>(audioBlockBytes)};
    packet.resize(sizeof(header) + audioBlockBytes);
    std::memcpy(packet.data(), &header, sizeof(header));
    for (std::uint32_t i = 0; i < audioSamplesPerFrame; ++i) {
        const double t = static_cast<double>(std::uint64_t{frame} * audioSamplesPerFrame + i) / audioRate;
        const auto sample = static_cast<std::int16_t>(8000.0 * std::sin(twoPi * toneHz * std::fmod(t, 1.0)));
        std::memcpy(packet.data() + sizeof(header) + 2 * i, &sample, 2);
    }
}

}  // namespace

LiveFeed::LiveFeed(std::int32_t playHandle, std::int32_t channel)
    : playHandle_(playHandle), channel_(channel), thread_([this] { run(); }) {}

LiveFeed::~LiveFeed() { stop(); }

void LiveFeed::setCallback(zv::sdk::RealDataCallback callback, void* user) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        callback_ = callback;
        user_ = user;
        newCallback_ = true;
    }
    wake_.notify_all();
}

void LiveFeed::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    std::lock_guard<std::mutex> joining(joinMutex_);
    if (thread_.joinable()) thread_.join();
}

void LiveFeed::deliver(zv::sdk::RealDataCallback callback, void* user, std::uint32_t type,
                       std::vector<std::uint8_t>& packet) {
    if (callback == nullptr) return;
    PluginScope plugin;
    callback(playHandle_, type, packet.data(), static_cast<std::uint32_t>(packet.size()), user);
}

void LiveFeed::run() {
    StandinScope scope;
    std::vector<std::uint8_t> header(sizeof(StreamHeader));
    const StreamHeader fields{{headerMagic[0], headerMagic[1], headerMagic[2], headerMagic[3],
                               headerMagic[4], headerMagic[5], headerMagic[6], headerMagic[7]},
                              picture::width, picture::height, picture::framesPerSecond,
                              audioRate, channel_};
    std::memcpy(header.data(), &fields, sizeof(fields));
    std::vector<std::uint8_t> video;
    std::vector<std::uint8_t> audio;
    audio.reserve(sizeof(PacketHeader) + audioBlockBytes);

    auto next = std::chrono::steady_clock::now();
    std::uint32_t lastFrame = liveFrameNow() - 1;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait_until(lock, next, [this] { return stopping_ || newCallback_; });
        if (stopping_) return;
        const auto callback = callback_;
        void* const user = user_;
        const bool sendHeader = newCallback_;
        newCallback_ = false;
        lock.unlock();
        if (sendHeader) deliver(callback, user, headerDataType, header);
        // The device shows the frame of the moment; a late tick skips ahead.
        const std::uint32_t frame = liveFrameNow();
        if (frame != lastFrame) {
            lastFrame = frame;
            writeVideo(video, frame);
            writeAudio(audio, frame);
            deliver(callback, user, streamDataType, video);
            deliver(callback, user, streamDataType, audio);
        }
        next += framePeriod;
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;
        lock.lock();
    }
}

}  // namespace zvsim::sim
