#include "live/stream_data.h"

#include "core/log/field_log.h"
#include "core/platform.h"
#include "core/recorder/field_recording.h"
#include "core/sdk/decoder_calls.h"
#include "core/sdk/hcnetsdk.h"
#include "core/stream_handle.h"
#include "live/decoder_port.h"

namespace zv {

namespace {

void noteWait(PacketCounts& counts, std::int64_t waitedUs) {
    if (waitedUs > counts.longestWaitUs) counts.longestWaitUs = waitedUs;
}

// Hands the packet to the decoder without copying it. A packet the decoder
// does not take is offered again every retry interval, holding back the
// SDK's delivery thread, until it is taken or the stream is closing. Only
// that retry path reads the clock.
void feedDecoder(StreamHandle& stream, std::uint8_t* data, std::uint32_t size) {
    PacketCounts& counts = stream.packetCounts;
    if (stream.decoderPort == noDecoderPort) {
        ++counts.droppedWithoutPort;
        return;
    }
    if (decoder::inputData(stream.decoderPort, data, size) != 0) return;
    const std::int64_t waitBegan = steadyMicroseconds();
    do {
        ++counts.decoderRefusals;
        if (stream.stopping.load() != 0) {
            ++counts.droppedAtClose;
            noteWait(counts, steadyMicroseconds() - waitBegan);
            return;
        }
        sleepMs(retryIntervalMs);
    } while (decoder::inputData(stream.decoderPort, data, size) == 0);
    noteWait(counts, steadyMicroseconds() - waitBegan);
}

}  // namespace

void ZV_VENDOR_CALL onStreamData(std::int32_t playHandle, std::uint32_t dataType,
                                 std::uint8_t* buffer, std::uint32_t size, void* user) noexcept {
    if (record::recording())  // first, for the packet's arrival time
        record::streamData(dataType == sdk::headerDataType, playHandle, dataType, buffer, size);
    if (user == nullptr) return;
    StreamHandle& stream = *static_cast<StreamHandle*>(user);
    PacketCounts& counts = stream.packetCounts;
    ++counts.packets;
    counts.bytes += size;
    if (dataType == sdk::headerDataType) {
        ++counts.headers;
        const log::EntryScope entry("onStreamData", log::enabled(log::LogLevel::error));
        releaseDecoderPort(stream);
        if (!openDecoderPort(stream, buffer, size)) {
            ++counts.droppedWithoutPort;  // the header itself
            return;
        }
    }
    feedDecoder(stream, buffer, size);  // the header too: it is the first input
}

}  // namespace zv
