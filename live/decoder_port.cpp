#include "live/decoder_port.h"

#include "core/sdk/playctrl.h"
#include "live/frame_delivery.h"

namespace zv {

bool openDecoderPort(StreamHandle& stream, std::uint8_t* header, std::uint32_t headerSize) {
    // The library's answer is not consulted: a port was obtained exactly
    // when the field no longer holds the no-port value.
    PlayM4_GetPort(&stream.decoderPort);
    const std::int32_t port = stream.decoderPort;
    if (port == noDecoderPort) return false;

    PlayM4_SetStreamOpenMode(port, decoder::streamOpenMode);
    if (PlayM4_OpenStream(port, header, headerSize, decoderBufferSize) == 0) {
        PlayM4_CloseStream(port);
        PlayM4_FreePort(port);
        stream.decoderPort = noDecoderPort;
        return false;
    }
    if (stream.frameCallback != nullptr) {
        PlayM4_SetDecCBStream(port, decoder::picturesAndAudio);
        PlayM4_SetDecCallBackMend(port, onDecodedFrame, &stream);
    }
    PlayM4_Play(port, stream.window);
    return true;
}

void releaseDecoderPort(StreamHandle& stream) {
    const std::int32_t port = stream.decoderPort;
    if (port == noDecoderPort) return;
    PlayM4_Stop(port);
    PlayM4_CloseStream(port);
    PlayM4_FreePort(port);  // no frame callback of this port runs after it
    stream.decoderPort = noDecoderPort;
}

}  // namespace zv
