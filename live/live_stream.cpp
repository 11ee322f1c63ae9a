#include "live/live_stream.h"

#include <cstring>
#include <new>

#include "core/sdk/hcnetsdk.h"
#include "live/decoder_port.h"
#include "live/stream_data.h"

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
    auto* stream = new (std::nothrow) StreamHandle;
    if (status != nullptr) *status = ZV_OPEN_NOTHING;
    if (stream == nullptr) return nullptr;
    // Everything the callbacks read is in place before the SDK can call one.
    stream->userData = userData;
    stream->window = window;
    stream->frameCallback = frameCallback;
    stream->stopping.store(0);

    sdk::PreviewRequest request = previewRequest(channel, window);
    stream->sdkHandle = NET_DVR_RealPlay_V40(login.sdkUserId, &request, nullptr, nullptr);
    if (stream->sdkHandle < 0) {
        if (status != nullptr) *status = ZV_OPEN_REFUSED;
        delete stream;
        return nullptr;
    }
    if (frameCallback != nullptr)
        NET_DVR_SetRealDataCallBack(stream->sdkHandle, onStreamData, stream);
    if (status != nullptr) *status = ZV_OPEN_DONE;
    return stream;
}

void closeLive(StreamHandle& stream) {
    // A feed waiting for the decoder sees this at its next check and gives up,
    // so stopping the SDK stream cannot hang on it.
    stream.stopping.store(1);
    // When this returns no stream-data callback runs or will start, so the
    // port below is ours alone.
    if (stream.sdkHandle >= 0) NET_DVR_StopRealPlay(stream.sdkHandle);
    releaseDecoderPort(stream);
    delete &stream;
}

}  // namespace zv
