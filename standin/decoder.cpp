// Stand-in decoding library: ports, stream input and the decoder threads
// (standin/decoder_ports.h). In script mode the ports are fed with scripted
// frames and scripted results take precedence; the default result says
// whether the port exists (and, for input, whether its buffer had room). The
// fault mode fails a request for a port, a stream open or an input that
// would otherwise succeed.
#include "core/sdk/playctrl.h"
#include "standin/decoder_ports.h"
#include "standin/faults.h"
#include "standin/sim/sim.h"
#include "standin/standin_call.h"

using namespace zv::decoder;
using namespace zvsim;

extern "C" {

// Writes a port number only when one is free; the result is the script's.
Bool ZV_VENDOR_CALL PlayM4_GetPort(std::int32_t* port) {
    const StandinCall call(__func__, {{"port", port}});
    if (!call.scripted()) return sim::getPort(port);
    if (port != nullptr && decoderFaultSource().fires(ZVSIM_FAULT_PORT)) return 0;
    const std::int32_t taken = port != nullptr ? decoderPorts().take(false) : -1;
    if (taken >= 0) *port = taken;
    return call.result<Bool>(taken >= 0 ? 1 : 0);
}

Bool ZV_VENDOR_CALL PlayM4_SetStreamOpenMode(std::int32_t port, std::uint32_t mode) {
    const StandinCall call(__func__, {{"port", port}, {"mode", mode}});
    if (!call.scripted()) return sim::setStreamOpenMode(port, mode);
    const bool taken = decoderPorts().contains(port);
    return call.result<Bool>(taken ? 1 : 0);
}

Bool ZV_VENDOR_CALL PlayM4_OpenStream(std::int32_t port, std::uint8_t* header,
                                      std::uint32_t headerSize, std::uint32_t bufferSize) {
    const StandinCall call(__func__,
                           {{"port", port},
                            {"header", header},
                            {"headerSize", headerSize},
                            {"bufferSize", bufferSize}},
                           {bytes(header, headerSize)});
    if (!call.scripted()) return sim::openStream(port, header, headerSize, bufferSize);
    const auto target = decoderPorts().find(port);
    const auto ok = call.result<Bool>(target ? 1 : 0);
    if (ok == 0 || !target) return ok;
    if (target->faultFires(ZVSIM_FAULT_STREAM_OPEN)) return 0;
    target->open(bufferSize);
    return ok;
}

Bool ZV_VENDOR_CALL PlayM4_SetDecCBStream(std::int32_t port, std::uint32_t streams) {
    const StandinCall call(__func__, {{"port", port}, {"streams", streams}});
    if (!call.scripted()) return sim::setDecodeStreams(port, streams);
    const bool taken = decoderPorts().contains(port);
    return call.result<Bool>(taken ? 1 : 0);
}

Bool ZV_VENDOR_CALL PlayM4_SetDecCallBackMend(std::int32_t port, DecodeCallback callback,
                                              void* user) {
    const StandinCall call(__func__, {{"port", port}, {"callback", callback}, {"user", user}});
    if (!call.scripted()) return sim::setDecodeCallback(port, callback, user);
    const auto target = decoderPorts().find(port);
    if (target) target->setCallback(callback, user);
    return call.result<Bool>(target ? 1 : 0);
}

Bool ZV_VENDOR_CALL PlayM4_Play(std::int32_t port, void* window) {
    const StandinCall call(__func__, {{"port", port}, {"window", window}});
    if (!call.scripted()) return sim::play(port, window);
    const auto target = decoderPorts().find(port);
    if (target) target->setPlaying(true);
    return call.result<Bool>(target ? 1 : 0);
}

// Accepts the bytes when the port's buffer has room for them; the decoder
// thread takes them from there.
Bool ZV_VENDOR_CALL PlayM4_InputData(std::int32_t port, std::uint8_t* data, std::uint32_t size) {
    const StandinCall call(__func__, {{"port", port}, {"data", data}, {"size", size}},
                           {bytes(data, size)});
    if (!call.scripted()) return sim::inputData(port, data, size);
    const auto target = decoderPorts().find(port);
    const bool room = target && target->hasRoom(size);
    const auto ok = call.result<Bool>(room ? 1 : 0);
    if (ok == 0 || !target) return ok;
    if (target->faultFires(ZVSIM_FAULT_INPUT)) return 0;
    target->accept(size, PortFeed::Input{frameOfEachInput(), {}});
    return ok;
}

Bool ZV_VENDOR_CALL PlayM4_Stop(std::int32_t port) {
    const StandinCall call(__func__, {{"port", port}});
    if (!call.scripted()) return sim::stop(port);
    const auto target = decoderPorts().find(port);
    if (target) target->setPlaying(false);
    return call.result<Bool>(target ? 1 : 0);
}

Bool ZV_VENDOR_CALL PlayM4_CloseStream(std::int32_t port) {
    const StandinCall call(__func__, {{"port", port}});
    if (!call.scripted()) return sim::closeStream(port);
    const auto target = decoderPorts().find(port);
    if (target) target->close();
    return call.result<Bool>(target ? 1 : 0);
}

// Returns only when no decode callback of the port runs or will start.
Bool ZV_VENDOR_CALL PlayM4_FreePort(std::int32_t port) {
    const StandinCall call(__func__, {{"port", port}});
    if (!call.scripted()) return sim::freePort(port);
    const bool freed = decoderPorts().release(port);
    return call.result<Bool>(freed ? 1 : 0);
}

}  // extern "C"
