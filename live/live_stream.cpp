#include "live/live_stream.h"

#include <cstring>
#include <memory>
#include <new>

#include "core/frame_callbacks.h"
#include "core/log/field_log.h"
#include "core/sdk/network_calls.h"
#include "live/decoder_port.h"
#include "live/stream_data.h"
#include "live/stream_statistics.h"

namespace zv {

namespace {

// The SDK's preview request for one channel played into the host's window.
sdk::PreviewRequest previewRequest(std::int32_t channel, void* window) {
    sdk::PreviewRequest request;
    std::memset(&request, 0, sizeof request);  // padding included: the SDK gets zeros
    request.channel = channel;
    request.window = window;
    request.blocked = 1;
    request.displayBufferMode = 1;
    return request;
}

}  // namespace

StreamHandle* openLive(const DeviceLogin& login, std::int32_t channel, void* window,
                       ZvFrameCallback frameCallback, std::int32_t* status, void* userData) {
    // The record is freed on every way out except the successful one.
    HandleReservation slot(RecordKind::live, login.handle);
    std::unique_ptr<StreamHandle> stream(slot.handle() != noHandle ? new (std::nothrow) StreamHandle
                                                                   : nullptr);
    if (status != nullptr) *status = ZV_OPEN_NOTHING;
    if (stream == nullptr) {
        log::error() << "no memory for the stream record: status -1";
        return nullptr;
    }
    stream->handle = slot.handle();
    // Everything the callbacks read is in place before the SDK can call one.
    stream->userData = userData;
    stream->window = window;
    stream->frameCallback = frameCallback;
    stream->channel = channel;

    sdk::PreviewRequest request = previewRequest(channel, window);
    stream->sdkHandle = sdk::realPlay(login.sdkUserId, request, nullptr, nullptr,
                                      status != nullptr ? "status 2" : "returns null");
    if (stream->sdkHandle < 0) {
        if (status != nullptr) *status = ZV_OPEN_REFUSED;
        return nullptr;
    }
    if (frameCallback != nullptr) {
        decodedStreamOpened();
        sdk::setRealDataCallback(stream->sdkHandle, onStreamData, stream.get(),
                                 "the vendor library plays the stream without decoding: no frame "
                                 "reaches the host");
    }
    // The record's address is the callbacks' user value in the vendor calls' lines.
    log::info() << "opened live stream=" << log::address(shownHandle(stream->handle)) << " (record "
                << log::address(stream.get()) << ") of channel " << channel
                << " for login=" << log::address(shownHandle(login.handle)) << ": play handle "
                << stream->sdkHandle
                << (frameCallback != nullptr ? ", decoded for the frame callback"
                                             : ", drawn by the vendor library alone");
    if (status != nullptr) *status = ZV_OPEN_DONE;
    slot.publish(stream.get());
    return stream.release();
}

void closeLive(StreamHandle& stream) {
    log::flushRepeats();
    // A feed waiting for the decoder sees this at its next check and gives up,
    // so stopping the SDK stream cannot hang on it.
    stream.stopping.store(1);
    // When this returns no stream-data callback runs or will start, so the
    // port below is ours alone.
    if (stream.sdkHandle >= 0) sdk::stopRealPlay(stream.sdkHandle);
    releaseDecoderPort(stream);
    // Both callback threads are done with the record: their counts can be read.
    if (stream.frameCallback != nullptr) writeStatistics(stream);
    log::info() << "closed live stream=" << log::address(shownHandle(stream.handle))
                << " (play handle " << stream.sdkHandle << ")";
    const bool decoded = stream.frameCallback != nullptr;
    delete &stream;
    if (decoded) decodedStreamFreed();
}

}  // namespace zv
