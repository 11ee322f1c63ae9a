#include "live/stream_statistics.h"

#include "core/log/field_log.h"

namespace zv {

void writeStatistics(const StreamHandle& stream) {
    log::Line line = log::info();
    if (!line.active()) return;
    const PacketCounts& packets = stream.packetCounts;
    const FrameCounts& frames = stream.frameCounts;
    line << "statistics of stream=" << log::address(shownHandle(stream.handle)) << ": packets "
         << packets.packets << " (" << packets.bytes << " bytes), headers " << packets.headers
         << ", dropped without a decoder port " << packets.droppedWithoutPort
         << ", decoder refusals " << packets.decoderRefusals << ", longest wait "
         << packets.longestWaitUs / 1000 << ".";
    line.text().padded(static_cast<std::uint64_t>(packets.longestWaitUs % 1000), 3);
    line << " ms, dropped at close " << packets.droppedAtClose << "; frames delivered "
         << frames.pictures + frames.audioBlocks + frames.others << " (pictures " << frames.pictures
         << ", audio blocks " << frames.audioBlocks << ", other " << frames.others
         << "), dropped without frame information " << frames.withoutInfo;
}

}  // namespace zv
