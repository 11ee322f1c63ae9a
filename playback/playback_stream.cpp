#include "playback/playback_stream.h"

#include <memory>
#include <new>

#include "core/decimal_text.h"
#include "core/sdk/hcnetsdk.h"
#include "playback/device_time.h"

namespace zv {

StreamHandle* openPlayback(const DeviceLogin& login, const char* channel, std::uint32_t startTime,
                           std::uint32_t endTime, void* window, ZvFrameCallback frameCallback,
                           void* userData) {
    // The record is freed on every way out except the successful one.
    std::unique_ptr<StreamHandle> stream(new (std::nothrow) StreamHandle);
    if (stream == nullptr) return nullptr;
    stream->window = window;
    stream->frameCallback = frameCallback;
    stream->userData = userData;
    stream->endTime = endTime;
    stream->stopping.store(0);

    sdk::DeviceTime start = hostTimeToDeviceTime(startTime);
    sdk::DeviceTime end = hostTimeToDeviceTime(endTime);
    const std::int32_t channelNumber = parseDecimal(channel);
    stream->sdkHandle =
        NET_DVR_PlayBackByTime(login.sdkUserId, channelNumber, &start, &end, window);
    if (stream->sdkHandle < 0) return nullptr;

    // Starts the playback just opened; a failure here still leaves it open.
    NET_DVR_PlayBackControl(stream->sdkHandle, sdk::playbackStart, 0, nullptr);
    return stream.release();
}

void closePlayback(StreamHandle& stream) {
    stream.stopping.store(1);
    if (stream.sdkHandle >= 0) NET_DVR_StopPlayBack(stream.sdkHandle);
    delete &stream;
}

}  // namespace zv
