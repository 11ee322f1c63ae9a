#include "live/live_stream.h"

#include <cstring>
#include <new>

#include "core/frame_callbacks.h"
#include "core/log/field_log.h"
#include "core/log/vendor_call.h"
#include "core/sdk/hcnetsdk.h"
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

const void* const noCallback = nullptr;

}  // namespace

StreamHandle* openLive(const DeviceLogin& login, std::int32_t channel, void* window,
                       ZvFrameCallback frameCallback, std::int32_t* status, void* userData) {
    HandleReservation slot(RecordKind::live, login.handle);
    auto* stream = slot.handle() != noHandle ? new (std::nothrow) StreamHandle : nullptr;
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
    stream->stopping.store(0);

    sdk::PreviewRequest request = previewRequest(channel, window);
    stream->sdkHandle = NET_DVR_RealPlay_V40(login.sdkUserId, &request, nullptr, nullptr);
    log::sdkCall("NET_DVR_RealPlay_V40",
                 {{"user", login.sdkUserId},
                  log::fields("request", request),
                  {"callback", noCallback},
                  {"callbackUser", noCallback}},
                 stream->sdkHandle, stream->sdkHandle < 0,
                 status != nullptr ? "status 2" : "returns null");
    if (stream->sdkHandle < 0) {
        if (status != nullptr) *status = ZV_OPEN_REFUSED;
        delete stream;
        return nullptr;
    }
    if (frameCallback != nullptr) {
        decodedStreamOpened();
        const sdk::Bool registered =
            NET_DVR_SetRealDataCallBack(stream->sdkHandle, onStreamData, stream);
        log::sdkCall("NET_DVR_SetRealDataCallBack",
                     {{"playHandle", stream->sdkHandle},
                      {"callback", log::codeAddress(onStreamData)},
                      {"user", static_cast<void*>(stream)}},
                     registered, registered == 0,
                     "the vendor library plays the stream without decoding: no frame reaches "
                     "the host");
    }
    // The record's address is the callbacks' user value in the vendor calls' lines.
    log::info() << "opened live stream=" << log::address(shownHandle(stream->handle)) << " (record "
                << log::address(stream) << ") of channel " << channel
                << " for login=" << log::address(shownHandle(login.handle)) << ": play handle "
                << stream->sdkHandle
                << (frameCallback != nullptr ? ", decoded for the frame callback"
                                             : ", drawn by the vendor library alone");
    if (status != nullptr) *status = ZV_OPEN_DONE;
    slot.publish(stream);
    return stream;
}

void closeLive(StreamHandle& stream) {
    log::flushRepeats();
    // A feed waiting for the decoder sees this at its next check and gives up,
    // so stopping the SDK stream cannot hang on it.
    stream.stopping.store(1);
    // When this returns no stream-data callback runs or will start, so the
    // port below is ours alone.
    if (stream.sdkHandle >= 0) {
        const sdk::Bool stopped = NET_DVR_StopRealPlay(stream.sdkHandle);
        log::sdkCall("NET_DVR_StopRealPlay", {{"playHandle", stream.sdkHandle}}, stopped,
                     stopped == 0);
    }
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
