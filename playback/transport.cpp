#include "playback/transport.h"

#include "core/sdk/hcnetsdk.h"
#include "playback/device_time.h"

namespace zv {

namespace {

bool usable(const StreamHandle& stream) { return stream.sdkHandle >= 0; }

// The SDK's truth value as a transport result.
int transportResult(sdk::Bool ok) { return ok != 0 ? ZV_TRANSPORT_ACCEPTED : ZV_TRANSPORT_REFUSED; }

int control(const StreamHandle& stream, std::uint32_t code) {
    if (!usable(stream)) return ZV_TRANSPORT_NOT_SENT;
    return transportResult(NET_DVR_PlayBackControl(stream.sdkHandle, code, 0, nullptr));
}

}  // namespace

int playbackPlay(const StreamHandle& stream) {
    if (!usable(stream)) return ZV_TRANSPORT_NOT_SENT;
    const int resumed =
        transportResult(NET_DVR_PlayBackControl(stream.sdkHandle, sdk::playbackResume, 0, nullptr));
    // Sent whatever the resume gave; only the resume is reported.
    NET_DVR_PlayBackControl(stream.sdkHandle, sdk::playbackNormalSpeed, 0, nullptr);
    return resumed;
}

int playbackPause(const StreamHandle& stream) { return control(stream, sdk::playbackPause); }
int playbackFast(const StreamHandle& stream) { return control(stream, sdk::playbackFaster); }
int playbackSlow(const StreamHandle& stream) { return control(stream, sdk::playbackSlower); }
int playbackStep(const StreamHandle& stream) { return control(stream, sdk::playbackStep); }

int playbackSeek(const StreamHandle& stream, std::int32_t seekTime) {
    if (!usable(stream)) return ZV_TRANSPORT_NOT_SENT;
    sdk::DeviceTime target = toDeviceTime(seekTime);
    return transportResult(NET_DVR_PlayBackControl_V40(stream.sdkHandle, sdk::playbackSeekTime,
                                                       &target, sizeof(target), nullptr, nullptr));
}

int playbackCapture(const StreamHandle& stream, const char* fileName) {
    if (!usable(stream)) return ZV_TRANSPORT_NOT_SENT;
    // The SDK only reads the name; its declaration lacks the const.
    return transportResult(
        NET_DVR_PlayBackCaptureFile(stream.sdkHandle, const_cast<char*>(fileName)));
}

std::uint32_t playbackPosition(const StreamHandle& stream) {
    if (!usable(stream)) return ZV_POSITION_UNKNOWN;
    std::uint32_t progress = 0;
    if (NET_DVR_PlayBackControl(stream.sdkHandle, sdk::playbackProgress, 0, &progress) == 1 &&
        progress >= sdk::playbackProgressAtEnd)
        return stream.endTime;
    // A failed progress query is no failure: the picture's own time decides.
    sdk::DeviceTime shown{};
    if (NET_DVR_GetPlayBackOsdTime(stream.sdkHandle, &shown) != 1) return ZV_POSITION_UNKNOWN;
    const auto seconds = fromDeviceTime(shown);
    if (!seconds) return ZV_POSITION_UNKNOWN;
    return static_cast<std::uint32_t>(*seconds);  // the low 32 bits
}

}  // namespace zv
