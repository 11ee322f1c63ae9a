// Stand-in decoding library: ports, stream input and the decoder threads
// (standin/decoder_port.h) fed with scripted frames. Scripted results take
// precedence; the default result says whether the port exists (and, for
// input, whether its buffer had room). The fault mode fails a request for a
// port, a stream open or an input that would otherwise succeed.
#include "core/sdk/playctrl.h"
#include "standin/faults.h"
#include "standin/scripted_frames.h"
#include "standin/sim/sim.h"
#include "standin/standin_call.h"

using namespace zv::decoder;
using namespace zvsim;

extern "C" {

// Writes a port number only when one is free; the result is the script's.
Bool ZV_VENDOR_CALL PlayM4_GetPort(std::int32_t* port) {
    if (!zvsim_scripted()) return sim::getPort(port);
    StandinScope scope;
    record("PlayM4_GetPort", {{"port", port}});
    if (port != nullptr && decoderDice().fires(ZVSIM_FAULT_PORT)) return 0;
    const std::int32_t taken = port != nullptr ? scriptedPorts().take() : -1;
    if (taken >= 0) *port = taken;
    return static_cast<Bool>(result("PlayM4_GetPort", taken >= 0 ? 1 : 0));
}

Bool ZV_VENDOR_CALL PlayM4_SetStreamOpenMode(std::int32_t port, std::uint32_t mode) {
    if (!zvsim_scripted()) return sim::setStreamOpenMode(port, mode);
    StandinScope scope;
    record("PlayM4_SetStreamOpenMode", {{"port", port}, {"mode", mode}});
    const bool taken = scriptedPorts().contains(port);
    return static_cast<Bool>(result("PlayM4_SetStreamOpenMode", taken ? 1 : 0));
}

Bool ZV_VENDOR_CALL PlayM4_OpenStream(std::int32_t port, std::uint8_t* header,
                                      std::uint32_t headerSize, std::uint32_t bufferSize) {
    if (!zvsim_scripted()) return sim::openStream(port, header, headerSize, bufferSize);
    StandinScope scope;
    record("PlayM4_OpenStream",
           {{"port", port},
            {"header", header},
            {"headerSize", headerSize},
            {"bufferSize", bufferSize}},
           {bytes(header, headerSize)});
    const auto target = scriptedPorts().find(port);
    const auto ok = static_cast<Bool>(result("PlayM4_OpenStream", target ? 1 : 0));
    if (ok == 0 || !target) return ok;
    if (target->faultFires(ZVSIM_FAULT_STREAM_OPEN)) return 0;
    target->open(bufferSize);
    return ok;
}

Bool ZV_VENDOR_CALL PlayM4_SetDecCBStream(std::int32_t port, std::uint32_t streams) {
    if (!zvsim_scripted()) return sim::setDecodeStreams(port, streams);
    StandinScope scope;
    record("PlayM4_SetDecCBStream", {{"port", port}, {"streams", streams}});
    const bool taken = scriptedPorts().contains(port);
    return static_cast<Bool>(result("PlayM4_SetDecCBStream", taken ? 1 : 0));
}

Bool ZV_VENDOR_CALL PlayM4_SetDecCallBackMend(std::int32_t port, DecodeCallback callback,
                                              void* user) {
    if (!zvsim_scripted()) return sim::setDecodeCallback(port, callback, user);
    StandinScope scope;
    record("PlayM4_SetDecCallBackMend", {{"port", port}, {"callback", callback}, {"user", user}});
    const auto target = scriptedPorts().find(port);
    if (target) target->setCallback(callback, user);
    return static_cast<Bool>(result("PlayM4_SetDecCallBackMend", target ? 1 : 0));
}

Bool ZV_VENDOR_CALL PlayM4_Play(std::int32_t port, void* window) {
    if (!zvsim_scripted()) return sim::play(port, window);
    StandinScope scope;
    record("PlayM4_Play", {{"port", port}, {"window", window}});
    const auto target = scriptedPorts().find(port);
    if (target) target->setPlaying(true);
    return static_cast<Bool>(result("PlayM4_Play", target ? 1 : 0));
}

// Accepts the bytes when the port's buffer has room for them; the decoder
// thread takes them from there.
Bool ZV_VENDOR_CALL PlayM4_InputData(std::int32_t port, std::uint8_t* data, std::uint32_t size) {
    if (!zvsim_scripted()) return sim::inputData(port, data, size);
    StandinScope scope;
    record("PlayM4_InputData", {{"port", port}, {"data", data}, {"size", size}},
           {bytes(data, size)});
    const auto target = scriptedPorts().find(port);
    const bool room = target && target->hasRoom(size);
    const auto ok = static_cast<Bool>(result("PlayM4_InputData", room ? 1 : 0));
    if (ok == 0 || !target) return ok;
    if (target->faultFires(ZVSIM_FAULT_INPUT)) return 0;
    target->accept(size, frameOfEachInput());
    return ok;
}

Bool ZV_VENDOR_CALL PlayM4_Stop(std::int32_t port) {
    if (!zvsim_scripted()) return sim::stop(port);
    StandinScope scope;
    record("PlayM4_Stop", {{"port", port}});
    const auto target = scriptedPorts().find(port);
    if (target) target->setPlaying(false);
    return static_cast<Bool>(result("PlayM4_Stop", target ? 1 : 0));
}

Bool ZV_VENDOR_CALL PlayM4_CloseStream(std::int32_t port) {
    if (!zvsim_scripted()) return sim::closeStream(port);
    StandinScope scope;
    record("PlayM4_CloseStream", {{"port", port}});
    const auto target = scriptedPorts().find(port);
    if (target) target->close();
    return static_cast<Bool>(result("PlayM4_CloseStream", target ? 1 : 0));
}

// Returns only when no decode callback of the port runs or will start.
Bool ZV_VENDOR_CALL PlayM4_FreePort(std::int32_t port) {
    if (!zvsim_scripted()) return sim::freePort(port);
    StandinScope scope;
    record("PlayM4_FreePort", {{"port", port}});
    const bool freed = scriptedPorts().release(port);
    return static_cast<Bool>(result("PlayM4_FreePort", freed ? 1 : 0));
}

}  // extern "C"
