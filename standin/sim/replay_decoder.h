#pragma once
// The decoder ports' feed while a recording is replayed
// (standin/sim/replay.h): a camera's stream cannot be decoded here, so each
// input becomes the next frame the recording decoded on this use of the
// port, with the recorded frame information and a flat picture (or a silent
// audio block) of the recorded size. Input taken while the port is paused
// waits; a closed port drops it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/recording/recorded_events.h"
#include "standin/decoder_port.h"

namespace zvsim::sim {

class ReplayDecoder {
public:
    using Input = std::vector<std::uint8_t>;  // empty: decode what waited

    void decode(Input& input, const PortView& port);

private:
    bool loaded = false;
    std::vector<zv::recording::DecodedFrame> frames;
    std::size_t nextFrame = 0;
    std::size_t waiting = 0;  // inputs taken while paused
    std::vector<char> bytes;
};

}  // namespace zvsim::sim
