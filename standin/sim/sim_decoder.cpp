// The simulated decoding library: ports, stream input and decoding (the
// library's ports, standin/decoder_ports.h, fed with the device's stream).
// The fault mode fails a request for a port, a stream open or an input that
// would otherwise succeed.
#include "standin/decoder_ports.h"
#include "standin/faults.h"
#include "standin/sim/replay.h"
#include "standin/sim/sim.h"

namespace zvsim::sim {

Bool getPort(std::int32_t* port) {
    if (Replay* replay = Replay::active()) {
        // A port exactly where the recording was given one.
        RecordedCall call;
        if (!replay->next("PlayM4_GetPort", call) || call.result == 0 || port == nullptr) return 0;
        const std::int32_t taken = decoderPorts().take(true);
        if (taken < 0) return 0;
        *port = taken;
        return 1;
    }
    if (port == nullptr || decoderFaultSource().fires(ZVSIM_FAULT_PORT)) return 0;
    const std::int32_t taken =
        decoderPorts().take(true);  // the lowest free number, as the library's
    if (taken < 0) return 0;
    *port = taken;
    return 1;
}

Bool setStreamOpenMode(std::int32_t port, std::uint32_t) {
    return decoderPorts().contains(port) ? 1 : 0;
}

Bool openStream(std::int32_t port, std::uint8_t* header, std::uint32_t headerSize,
                std::uint32_t bufferSize) {
    const auto target = decoderPorts().find(port);
    // A recording's header is a camera's, which only the vendor's decoder knows.
    const bool known = Replay::active() != nullptr ? header != nullptr && bufferSize > 0
                                                   : opensStream(header, headerSize, bufferSize);
    if (!target || !known) return 0;
    if (target->faultFires(ZVSIM_FAULT_STREAM_OPEN)) return 0;
    target->open(bufferSize);
    return 1;
}

Bool setDecodeStreams(std::int32_t port, std::uint32_t streams) {
    const auto target = decoderPorts().find(port);
    if (!target) return 0;
    target->setStreams(streams);
    return 1;
}

Bool setDecodeCallback(std::int32_t port, DecodeCallback callback, void* user) {
    const auto target = decoderPorts().find(port);
    if (!target) return 0;
    target->setCallback(callback, user);
    return 1;
}

Bool play(std::int32_t port, void*) {
    const auto target = decoderPorts().find(port);
    if (!target || !target->playIfOpen()) return 0;
    target->post(PortFeed::Input{});  // decodes what waited while the port was paused
    return 1;
}

Bool inputData(std::int32_t port, std::uint8_t* data, std::uint32_t size) {
    const auto target = decoderPorts().find(port);
    if (!target || data == nullptr) return 0;
    return target->offer(size, PortFeed::Input{nullptr, {data, data + size}}) ? 1 : 0;
}

Bool stop(std::int32_t port) {
    const auto target = decoderPorts().find(port);
    if (!target) return 0;
    target->setPlaying(false);
    return 1;
}

Bool closeStream(std::int32_t port) {
    const auto target = decoderPorts().find(port);
    if (!target) return 0;
    target->close();
    target->setPlaying(false);  // opened again, the port waits for a new play
    return 1;
}

// Joined outside the table's lock; when this returns no decode callback runs.
Bool freePort(std::int32_t port) { return decoderPorts().release(port) ? 1 : 0; }

}  // namespace zvsim::sim
