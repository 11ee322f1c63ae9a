#pragma once
// The simulated device's side of a live stream (standin/live_streams.h): the
// stream header of its channel, then a video packet and an audio packet for
// every frame, 25 a second. Used on the stream's delivery thread only.
#include <cstdint>

#include "standin/packet.h"

namespace zvsim::sim {

class LiveFeed {
public:
    explicit LiveFeed(std::int32_t channel);
    LiveFeed(const LiveFeed&) = delete;
    LiveFeed& operator=(const LiveFeed&) = delete;

    const Packet& header() const { return streamHeader; }

    // Sleeps until the device's next frame begins.
    void waitForFrame() const;
    // The frames due since the last call, each then given by nextFrame(),
    // oldest first: a coarse timer delays packets but loses none, and a
    // wake-up far behind skips ahead. None while nobody takes the stream.
    std::uint32_t framesDue(bool taken);
    std::uint32_t nextFrame() { return ++lastFrame; }
    // True for the first frame of each second: where the fault mode decides.
    static bool startsSecond(std::uint32_t frame);
    // The frame's packets, valid until the next call of the same function.
    Packet& video(std::uint32_t frame);
    Packet& audio(std::uint32_t frame);

private:
    Packet streamHeader;
    Packet videoPacket;
    Packet audioPacket;
    std::uint32_t lastFrame;
};

}  // namespace zvsim::sim
