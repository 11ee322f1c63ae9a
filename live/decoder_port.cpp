#include "live/decoder_port.h"

#include "core/log/vendor_call.h"
#include "core/sdk/playctrl.h"
#include "live/frame_delivery.h"

namespace zv {

bool openDecoderPort(StreamHandle& stream, std::uint8_t* header, std::uint32_t headerSize) {
    // The library's answer is not consulted: a port was obtained exactly
    // when the field no longer holds the no-port value.
    const decoder::Bool given = PlayM4_GetPort(&stream.decoderPort);
    const std::int32_t port = stream.decoderPort;
    log::decoderCall("PlayM4_GetPort", {{"givenPort", port}}, given, port == noDecoderPort,
                     "no port was given: the header and the packets up to the next header are "
                     "dropped");
    if (port == noDecoderPort) return false;

    const decoder::Bool modeSet = PlayM4_SetStreamOpenMode(port, decoder::streamOpenMode);
    log::decoderCall("PlayM4_SetStreamOpenMode",
                     {{"port", port}, {"mode", decoder::streamOpenMode}}, modeSet, modeSet == 0);
    const decoder::Bool opened = PlayM4_OpenStream(port, header, headerSize, decoderBufferSize);
    log::decoderCall("PlayM4_OpenStream",
                     {{"port", port},
                      {"header", static_cast<void*>(header)},
                      {"headerSize", headerSize},
                      {"bufferSize", decoderBufferSize}},
                     opened, opened == 0,
                     "the port is given back; the header and the packets "
                     "up to the next header are dropped");
    if (opened == 0) {
        const decoder::Bool closed = PlayM4_CloseStream(port);
        log::decoderCall("PlayM4_CloseStream", {{"port", port}}, closed, closed == 0);
        const decoder::Bool freed = PlayM4_FreePort(port);
        log::decoderCall("PlayM4_FreePort", {{"port", port}}, freed, freed == 0);
        stream.decoderPort = noDecoderPort;
        return false;
    }
    if (stream.frameCallback != nullptr) {
        const decoder::Bool chosen = PlayM4_SetDecCBStream(port, decoder::picturesAndAudio);
        log::decoderCall("PlayM4_SetDecCBStream",
                         {{"port", port}, {"streams", decoder::picturesAndAudio}}, chosen,
                         chosen == 0);
        const decoder::Bool registered = PlayM4_SetDecCallBackMend(port, onDecodedFrame, &stream);
        log::decoderCall("PlayM4_SetDecCallBackMend",
                         {{"port", port},
                          {"callback", log::codeAddress(onDecodedFrame)},
                          {"user", static_cast<void*>(&stream)}},
                         registered, registered == 0, "no frame reaches the host");
    }
    const decoder::Bool playing = PlayM4_Play(port, stream.window);
    log::decoderCall("PlayM4_Play", {{"port", port}, {"window", stream.window}}, playing,
                     playing == 0);
    return true;
}

void releaseDecoderPort(StreamHandle& stream) {
    const std::int32_t port = stream.decoderPort;
    if (port == noDecoderPort) return;
    const decoder::Bool stopped = PlayM4_Stop(port);
    log::decoderCall("PlayM4_Stop", {{"port", port}}, stopped, stopped == 0);
    const decoder::Bool closed = PlayM4_CloseStream(port);
    log::decoderCall("PlayM4_CloseStream", {{"port", port}}, closed, closed == 0);
    const decoder::Bool freed =
        PlayM4_FreePort(port);  // no frame callback of this port runs after it
    log::decoderCall("PlayM4_FreePort", {{"port", port}}, freed, freed == 0);
    stream.decoderPort = noDecoderPort;
}

}  // namespace zv
