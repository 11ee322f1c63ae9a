// Stand-in decoding library: ports and stream input.
#include <atomic>

#include "plugin/sdk/playctrl.h"
#include "standin/sim/sim.h"
#include "standin/standin_call.h"

using namespace zvsim;

namespace {
std::atomic<std::int32_t> nextPort{1};
}  // namespace

extern "C" {

Bool ZV_STDCALL PlayM4_GetPort(std::int32_t* port) {
    if (!zvsim_scripted()) return sim::getPort(port);
    StandinScope scope;
    record("PlayM4_GetPort", {address(port)});
    const auto ok = static_cast<Bool>(result("PlayM4_GetPort", 1));
    if (ok != 0 && port != nullptr) {
        *port = nextPort++;
        zvsim_resourceChanged("port", 1);
    }
    return ok;
}

Bool ZV_STDCALL PlayM4_SetStreamOpenMode(std::int32_t port, std::uint32_t mode) {
    if (!zvsim_scripted()) return sim::setStreamOpenMode(port, mode);
    StandinScope scope;
    record("PlayM4_SetStreamOpenMode", {port, mode});
    return static_cast<Bool>(result("PlayM4_SetStreamOpenMode", 1));
}

Bool ZV_STDCALL PlayM4_OpenStream(std::int32_t port, std::uint8_t* header,
                                  std::uint32_t headerSize, std::uint32_t bufferSize) {
    if (!zvsim_scripted()) return sim::openStream(port, header, headerSize, bufferSize);
    StandinScope scope;
    record("PlayM4_OpenStream", {port, address(header), headerSize, bufferSize},
           {bytes(header, headerSize)});
    return static_cast<Bool>(result("PlayM4_OpenStream", 1));
}

Bool ZV_STDCALL PlayM4_SetDecCBStream(std::int32_t port, std::uint32_t streams) {
    if (!zvsim_scripted()) return sim::setDecodeStreams(port, streams);
    StandinScope scope;
    record("PlayM4_SetDecCBStream", {port, streams});
    return static_cast<Bool>(result("PlayM4_SetDecCBStream", 1));
}

Bool ZV_STDCALL PlayM4_SetDecCallBackMend(std::int32_t port, DecodeCallback callback,
                                          void* user) {
    if (!zvsim_scripted()) return sim::setDecodeCallback(port, callback, user);
    StandinScope scope;
    record("PlayM4_SetDecCallBackMend",
           {port, address(reinterpret_cast<void*>(callback)), address(user)});
    return static_cast<Bool>(result("PlayM4_SetDecCallBackMend", 1));
}

Bool ZV_STDCALL PlayM4_Play(std::int32_t port, void* window) {
    if (!zvsim_scripted()) return sim::play(port, window);
    StandinScope scope;
    record("PlayM4_Play", {port, address(window)});
    return static_cast<Bool>(result("PlayM4_Play", 1));
}

Bool ZV_STDCALL PlayM4_InputData(std::int32_t port, std::uint8_t* data, std::uint32_t size) {
    if (!zvsim_scripted()) return sim::inputData(port, data, size);
    StandinScope scope;
    record("PlayM4_InputData", {port, address(data), size}, {bytes(data, size)});
    return static_cast<Bool>(result("PlayM4_InputData", 1));
}

Bool ZV_STDCALL PlayM4_Stop(std::int32_t port) {
    if (!zvsim_scripted()) return sim::stop(port);
    StandinScope scope;
    record("PlayM4_Stop", {port});
    return static_cast<Bool>(result("PlayM4_Stop", 1));
}

Bool ZV_STDCALL PlayM4_CloseStream(std::int32_t port) {
    if (!zvsim_scripted()) return sim::closeStream(port);
    StandinScope scope;
    record("PlayM4_CloseStream", {port});
    return static_cast<Bool>(result("PlayM4_CloseStream", 1));
}

Bool ZV_STDCALL PlayM4_FreePort(std::int32_t port) {
    if (!zvsim_scripted()) return sim::freePort(port);
    StandinScope scope;
    record("PlayM4_FreePort", {port});
    zvsim_resourceChanged("port", -1);
    return static_cast<Bool>(result("PlayM4_FreePort", 1));
}

}  // extern "C"
