#include "live/stream_data.h"

#include "core/platform.h"
#include "core/sdk/hcnetsdk.h"
#include "core/sdk/playctrl.h"
#include "core/stream_handle.h"
#include "live/decoder_port.h"

namespace zv {

namespace {

// Hands the packet to the decoder without copying it. A packet the decoder
// does not take is offered again every retry interval, holding back the
// SDK's delivery thread, until it is taken or the stream is closing.
void feedDecoder(StreamHandle& stream, std::uint8_t* data, std::uint32_t size) {
    if (stream.decoderPort == noDecoderPort) return;  // dropped: no decoder
    while (PlayM4_InputData(stream.decoderPort, data, size) == 0) {
        if (stream.stopping.load() != 0) return;
        sleepMs(retryIntervalMs);
    }
}

}  // namespace

void ZV_VENDOR_CALL onStreamData(std::int32_t, std::uint32_t dataType, std::uint8_t* buffer,
                                 std::uint32_t size, void* user) noexcept {
    if (user == nullptr) return;
    StreamHandle& stream = *static_cast<StreamHandle*>(user);
    if (dataType == sdk::headerDataType) {
        releaseDecoderPort(stream);
        if (!openDecoderPort(stream, buffer, size)) return;
    }
    feedDecoder(stream, buffer, size);  // the header too: it is the first input
}

}  // namespace zv
