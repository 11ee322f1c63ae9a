#include "playback/playback_stream.h"

#include <memory>
#include <new>

#include "core/decimal_text.h"
#include "core/log/field_log.h"
#include "core/log/line_stamp.h"
#include "core/sdk/network_calls.h"
#include "playback/device_time.h"

namespace zv {

StreamHandle* openPlayback(const DeviceLogin& login, const char* channel, std::uint32_t startTime,
                           std::uint32_t endTime, void* window, ZvFrameCallback frameCallback,
                           void* userData) {
    // The record is freed on every way out except the successful one.
    HandleReservation slot(RecordKind::playback, login.handle);
    std::unique_ptr<StreamHandle> stream(slot.handle() != noHandle ? new (std::nothrow) StreamHandle
                                                                   : nullptr);
    if (stream == nullptr) {
        log::error() << "no memory for the stream record";
        return nullptr;
    }
    stream->handle = slot.handle();
    stream->window = window;
    stream->frameCallback = frameCallback;
    stream->userData = userData;
    stream->endTime = endTime;

    sdk::DeviceTime start = hostTimeToDeviceTime(startTime);
    sdk::DeviceTime end = hostTimeToDeviceTime(endTime);
    const std::int32_t channelNumber = parseDecimal(channel);
    stream->sdkHandle =
        sdk::playBackByTime(login.sdkUserId, channelNumber, start, end, window, "returns null");
    if (stream->sdkHandle < 0) return nullptr;

    // Starts the playback just opened. A failure here still yields the handle,
    // kept from 1.0 on purpose: hosts take the handle as the open's success
    // and can still start it with net_archivePlay.
    sdk::playBackControl(stream->sdkHandle, sdk::playbackStart, "the playback stays open");
    if (log::Line line = log::info(); line.active()) {
        line << "opened playback stream=" << log::address(shownHandle(stream->handle))
             << " of channel " << channelNumber
             << " for login=" << log::address(shownHandle(login.handle)) << " from ";
        log::writeUtc(line.text(), startTime);
        line << " to ";
        log::writeUtc(line.text(), endTime);
        line << ": playback handle " << stream->sdkHandle;
    }
    slot.publish(stream.get());
    return stream.release();
}

void closePlayback(StreamHandle& stream) {
    log::flushRepeats();
    if (stream.sdkHandle >= 0) sdk::stopPlayBack(stream.sdkHandle);
    log::info() << "closed playback stream=" << log::address(shownHandle(stream.handle))
                << " (playback handle " << stream.sdkHandle << ")";
    delete &stream;
}

}  // namespace zv
