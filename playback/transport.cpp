#include "playback/transport.h"

#include "core/log/field_log.h"
#include "core/sdk/network_calls.h"
#include "core/sdk/record_fields.h"
#include "playback/device_time.h"

namespace zv {

namespace {

bool usable(const StreamHandle& stream) {
    if (stream.sdkHandle >= 0) return true;
    log::error() << "stream=" << log::address(shownHandle(stream.handle))
                 << " holds no vendor playback: nothing sent";
    return false;
}

// The SDK's truth value as a transport result: 0 accepted, 1 refused, the
// reverse of the truth value. 1.0's family of results, which hosts test.
int transportResult(sdk::Bool ok) { return ok != 0 ? ZV_TRANSPORT_ACCEPTED : ZV_TRANSPORT_REFUSED; }

int control(const StreamHandle& stream, std::uint32_t code) {
    if (!usable(stream)) return ZV_TRANSPORT_NOT_SENT;
    return transportResult(sdk::playBackControl(stream.sdkHandle, code, "returns 1"));
}

}  // namespace

int playbackPlay(const StreamHandle& stream) {
    if (!usable(stream)) return ZV_TRANSPORT_NOT_SENT;
    const int resumed =
        transportResult(sdk::playBackControl(stream.sdkHandle, sdk::playbackResume, "returns 1"));
    // Normal speed is sent whatever the resume gave, and only the resume is
    // reported: kept from 1.0 on purpose, whose hosts read the answer as the
    // resume's.
    sdk::playBackControl(stream.sdkHandle, sdk::playbackNormalSpeed, "not reported to the host");
    return resumed;
}

int playbackPause(const StreamHandle& stream) { return control(stream, sdk::playbackPause); }
int playbackFast(const StreamHandle& stream) { return control(stream, sdk::playbackFaster); }
int playbackSlow(const StreamHandle& stream) { return control(stream, sdk::playbackSlower); }
int playbackStep(const StreamHandle& stream) { return control(stream, sdk::playbackStep); }

int playbackSeek(const StreamHandle& stream, std::int32_t seekTime) {
    if (!usable(stream)) return ZV_TRANSPORT_NOT_SENT;
    sdk::DeviceTime target = toDeviceTime(seekTime);
    return transportResult(sdk::playBackSeek(stream.sdkHandle, target, "returns 1"));
}

int playbackCapture(const StreamHandle& stream, const char* fileName) {
    if (!usable(stream)) return ZV_TRANSPORT_NOT_SENT;
    return transportResult(sdk::playBackCaptureFile(stream.sdkHandle, fileName, "returns 1"));
}

std::uint32_t playbackPosition(const StreamHandle& stream) {
    if (!usable(stream)) return ZV_POSITION_UNKNOWN;
    // A failed progress query is no failure: the picture's own time decides.
    // Both queries take only an answer of exactly 1 as success, as 1.0 did
    // (core/sdk/network_calls.h).
    std::uint32_t progress = 0;
    if (sdk::playBackProgress(stream.sdkHandle, progress) && progress >= sdk::playbackProgressAtEnd)
        return stream.endTime;
    sdk::DeviceTime shown{};
    if (!sdk::playBackShownTime(stream.sdkHandle, shown, "position 0")) return ZV_POSITION_UNKNOWN;
    const auto seconds = fromDeviceTime(shown);
    if (!seconds) {
        log::error() << "the on-screen " << sdk::fields("time", shown)
                     << " is no valid moment after 1970: position 0";
        return ZV_POSITION_UNKNOWN;
    }
    return static_cast<std::uint32_t>(*seconds);  // the low 32 bits
}

}  // namespace zv
