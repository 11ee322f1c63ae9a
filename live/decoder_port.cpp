#include "live/decoder_port.h"

#include "core/log/field_log.h"
#include "core/sdk/decoder_calls.h"
#include "live/frame_delivery.h"

namespace zv {

static_assert(noDecoderPort == decoder::noPort);

bool openDecoderPort(StreamHandle& stream, std::uint8_t* header, std::uint32_t headerSize) {
    const log::StreamScope about(shownHandle(stream.handle),
                                 stream.channel);  // the decoder's lines name no stream
    decoder::getPort(stream.decoderPort,
                     "no port was given: the header and the packets up to the next header are "
                     "dropped");
    const std::int32_t port = stream.decoderPort;
    if (port == noDecoderPort) return false;

    decoder::setStreamOpenMode(port, decoder::streamOpenMode);
    if (!decoder::openStream(port, header, headerSize, decoderBufferSize,
                             "the port is given back; the header and the packets up to the next "
                             "header are dropped")) {
        decoder::closeStream(port);
        decoder::freePort(port);
        stream.decoderPort = noDecoderPort;
        return false;
    }
    if (stream.frameCallback != nullptr) {
        decoder::setDecodeCallbackStreams(port, decoder::picturesAndAudio);
        decoder::setDecodeCallback(port, onDecodedFrame, &stream, "no frame reaches the host");
    }
    decoder::play(port, stream.window);
    return true;
}

void releaseDecoderPort(StreamHandle& stream) {
    const std::int32_t port = stream.decoderPort;
    if (port == noDecoderPort) return;
    const log::StreamScope about(shownHandle(stream.handle), stream.channel);
    decoder::stop(port);
    decoder::closeStream(port);
    decoder::freePort(port);  // no frame callback of this port runs after it
    stream.decoderPort = noDecoderPort;
}

}  // namespace zv
