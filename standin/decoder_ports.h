#pragma once
// The decoder ports the stand-in decoding library holds, in both modes. A
// port decodes as the mode it was taken in: to the script's frames
// (standin/scripted_frames.h) or, for the simulated device, its stream
// (standin/sim/packet_decoder.h).
#include <cstdint>
#include <memory>
#include <vector>

#include "standin/decoder_port.h"
#include "standin/scripted_frames.h"
#include "standin/sim/packet_decoder.h"
#include "standin/sim/replay.h"
#include "standin/sim/replay_decoder.h"

namespace zvsim {

class PortFeed {
public:
    struct Input {
        std::shared_ptr<const DecodedFrame> frame;  // script mode: null decodes to nothing
        std::vector<std::uint8_t> bytes;            // the simulated device's stream
    };

    // A simulated port replays the recording's frames while ZVSIM_REPLAY
    // names one.
    explicit PortFeed(bool simulated)
        : packets(simulated && sim::Replay::active() == nullptr
                      ? std::make_unique<sim::PacketDecoder>()
                      : nullptr),
          replayed(simulated && sim::Replay::active() != nullptr
                       ? std::make_unique<sim::ReplayDecoder>()
                       : nullptr) {}

    bool simulated() const { return packets != nullptr || replayed != nullptr; }

    void decode(Input& input, const PortView& port) {
        if (packets != nullptr)
            packets->decode(input.bytes, port);
        else if (replayed != nullptr)
            replayed->decode(input.bytes, port);
        else
            ScriptedFrames{}.decode(input.frame, port);
    }

private:
    const std::unique_ptr<sim::PacketDecoder> packets;   // the simulated device's stream
    const std::unique_ptr<sim::ReplayDecoder> replayed;  // a recording's frames
};

using Port = DecoderPort<PortFeed>;
PortTable<PortFeed>& decoderPorts();

}  // namespace zvsim
