#pragma once
// What one decoded live stream received and delivered, for its statistics
// line at close. Plain counters: those of packets are written only on the
// vendor library's delivery thread (onStreamData), those of frames only on
// the decoding library's thread (onDecodedFrame). Both are read by the close
// once the stop calls have returned, after which neither thread runs.
#include <cstdint>

namespace zv {

struct PacketCounts {
    std::uint64_t packets = 0;  // every packet handed over, the headers included
    std::uint64_t bytes = 0;
    std::uint64_t headers = 0;
    std::uint64_t droppedWithoutPort = 0;  // no decoder port held
    std::uint64_t decoderRefusals = 0;     // offers the decoder did not take
    std::uint64_t droppedAtClose = 0;      // given up in the retry loop by a closing stream
    std::int64_t longestWaitUs = 0;        // one packet's longest stay in the retry loop
};

struct FrameCounts {
    std::uint64_t pictures = 0;
    std::uint64_t audioBlocks = 0;
    std::uint64_t others = 0;       // frame types the plug-in does not know, still delivered
    std::uint64_t withoutInfo = 0;  // dropped: the library gave no frame information
};

}  // namespace zv
