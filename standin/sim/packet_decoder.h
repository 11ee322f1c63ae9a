#pragma once
// The simulated device's feed of the decoder ports: the input is its stream
// (standin/sim/stream_format.h), in pieces of any size. Each video packet
// becomes a planar picture and each audio packet an audio block, for the
// decode callback while the port plays; input taken while the port is paused
// waits, and input taken while it is closed is dropped with what waited.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "standin/decoder_port.h"
#include "standin/sim/stream_format.h"

namespace zvsim::sim {

class PacketDecoder {
public:
    using Input = std::vector<std::uint8_t>;  // empty: decode what waited

    PacketDecoder();
    void decode(Input& input, const PortView& port);

private:
    enum class Next { nothing, video, audio };
    // Hands the picture back to the decoders' spare pictures.
    struct ReturnPicture {
        void operator()(std::uint8_t* picture) const;
    };

    Next takePacket(PacketHeader& packet);

    std::vector<std::uint8_t> bytes;  // taken input from bytesStart on
    std::size_t bytesStart = 0;
    std::unique_ptr<std::uint8_t[], ReturnPicture> planes;  // picture::planarSize bytes
    std::vector<std::uint8_t> audio;
};

// False when the header is not the simulated device's or the buffer is too
// small for its packets: the port then stays closed.
bool opensStream(const std::uint8_t* header, std::uint32_t size, std::uint32_t bufferSize);

}  // namespace zvsim::sim
