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

namespace zvsim {

class PortFeed {
public:
    struct Input {
        std::shared_ptr<const DecodedFrame> frame;  // script mode: null decodes to nothing
        std::vector<std::uint8_t> bytes;            // the simulated device's stream
    };

    explicit PortFeed(bool simulated)
        : packets(simulated ? std::make_unique<sim::PacketDecoder>() : nullptr) {}

    bool simulated() const { return packets != nullptr; }

    void decode(Input& input, const PortView& port) {
        if (packets != nullptr)
            packets->decode(input.bytes, port);
        else
            ScriptedFrames{}.decode(input.frame, port);
    }

private:
    const std::unique_ptr<sim::PacketDecoder> packets;  // null for a scripted port
};

using Port = DecoderPort<PortFeed>;
PortTable<PortFeed>& decoderPorts();

}  // namespace zvsim
