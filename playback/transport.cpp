#include "playback/transport.h"

#include "core/log/field_log.h"
#include "core/log/vendor_call.h"
#include "core/sdk/hcnetsdk.h"
#include "playback/device_time.h"

namespace zv {

namespace {

bool usable(const StreamHandle& stream) {
    if (stream.sdkHandle >= 0) return true;
    log::error() << "stream=" << log::address(shownHandle(stream.handle))
                 << " holds no vendor playback: nothing sent";
    return false;
}

// The SDK's truth value as a transport result.
int transportResult(sdk::Bool ok) { return ok != 0 ? ZV_TRANSPORT_ACCEPTED : ZV_TRANSPORT_REFUSED; }

// One control code without output; its truth value.
sdk::Bool sendCode(const StreamHandle& stream, std::uint32_t code, const char* consequence) {
    const sdk::Bool done = NET_DVR_PlayBackControl(stream.sdkHandle, code, 0, nullptr);
    log::sdkCall("NET_DVR_PlayBackControl",
                 {{"playHandle", stream.sdkHandle},
                  {"code", code},
                  {"inValue", 0},
                  {"outValue", static_cast<void*>(nullptr)}},
                 done, done == 0, consequence);
    return done;
}

int control(const StreamHandle& stream, std::uint32_t code) {
    if (!usable(stream)) return ZV_TRANSPORT_NOT_SENT;
    return transportResult(sendCode(stream, code, "returns 1"));
}

}  // namespace

int playbackPlay(const StreamHandle& stream) {
    if (!usable(stream)) return ZV_TRANSPORT_NOT_SENT;
    const int resumed = transportResult(sendCode(stream, sdk::playbackResume, "returns 1"));
    // Sent whatever the resume gave; only the resume is reported.
    sendCode(stream, sdk::playbackNormalSpeed, "not reported to the host");
    return resumed;
}

int playbackPause(const StreamHandle& stream) { return control(stream, sdk::playbackPause); }
int playbackFast(const StreamHandle& stream) { return control(stream, sdk::playbackFaster); }
int playbackSlow(const StreamHandle& stream) { return control(stream, sdk::playbackSlower); }
int playbackStep(const StreamHandle& stream) { return control(stream, sdk::playbackStep); }

int playbackSeek(const StreamHandle& stream, std::int32_t seekTime) {
    if (!usable(stream)) return ZV_TRANSPORT_NOT_SENT;
    sdk::DeviceTime target = toDeviceTime(seekTime);
    const sdk::Bool done = NET_DVR_PlayBackControl_V40(stream.sdkHandle, sdk::playbackSeekTime,
                                                       &target, sizeof(target), nullptr, nullptr);
    log::sdkCall("NET_DVR_PlayBackControl_V40",
                 {{"playHandle", stream.sdkHandle},
                  {"code", sdk::playbackSeekTime},
                  log::fields("input", target),
                  {"inputSize", sizeof(target)},
                  {"output", static_cast<void*>(nullptr)},
                  {"outputSize", static_cast<void*>(nullptr)}},
                 done, done == 0, "returns 1");
    return transportResult(done);
}

int playbackCapture(const StreamHandle& stream, const char* fileName) {
    if (!usable(stream)) return ZV_TRANSPORT_NOT_SENT;
    // The SDK only reads the name; its declaration lacks the const.
    const sdk::Bool done =
        NET_DVR_PlayBackCaptureFile(stream.sdkHandle, const_cast<char*>(fileName));
    log::sdkCall("NET_DVR_PlayBackCaptureFile",
                 {{"playHandle", stream.sdkHandle}, {"fileName", fileName}}, done, done == 0,
                 "returns 1");
    return transportResult(done);
}

std::uint32_t playbackPosition(const StreamHandle& stream) {
    if (!usable(stream)) return ZV_POSITION_UNKNOWN;
    std::uint32_t progress = 0;
    const sdk::Bool asked =
        NET_DVR_PlayBackControl(stream.sdkHandle, sdk::playbackProgress, 0, &progress);
    // A failed progress query is no failure, the picture's own time decides:
    // it is traced, not reported, so that a polling host's failures stay one
    // line each.
    log::sdkCall("NET_DVR_PlayBackControl",
                 {{"playHandle", stream.sdkHandle},
                  {"code", sdk::playbackProgress},
                  {"inValue", 0},
                  {"progress", progress}},
                 asked, false);
    if (asked == 1 && progress >= sdk::playbackProgressAtEnd) return stream.endTime;
    sdk::DeviceTime shown{};
    const sdk::Bool read = NET_DVR_GetPlayBackOsdTime(stream.sdkHandle, &shown);
    log::sdkCall("NET_DVR_GetPlayBackOsdTime",
                 {{"playHandle", stream.sdkHandle}, log::fields("time", shown)}, read, read != 1,
                 "position 0");
    if (read != 1) return ZV_POSITION_UNKNOWN;
    const auto seconds = fromDeviceTime(shown);
    if (!seconds) {
        log::error() << "the on-screen " << log::fields("time", shown)
                     << " is no valid moment after 1970: position 0";
        return ZV_POSITION_UNKNOWN;
    }
    return static_cast<std::uint32_t>(*seconds);  // the low 32 bits
}

}  // namespace zv
