// The plug-in's export table. Each export turns the host's handles into
// records (a null handle gets the export's result here, nowhere deeper),
// checks its other arguments, calls one internal function and maps the
// outcome to its documented result. Its trace (dll/export_trace.h) shows the
// arguments it reads and its result.
#include "catalogue/device_query.h"
#include "core/deferred_work.h"
#include "core/device_login.h"
#include "core/lifecycle.h"
#include "core/recorder/field_recording.h"
#include "dll/export_guard.h"
#include "dll/export_macros.h"
#include "dll/export_trace.h"
#include "dll/record_close.h"
#include "live/camera_control.h"
#include "live/live_stream.h"
#include "playback/playback_stream.h"
#include "playback/transport.h"
#include "zvplugin.h"

using zv::DeviceLogin;
using zv::ExportTrace;
using zv::guarded;
using zv::RecordKind;
using zv::refused;
using zv::sdkUserIdOf;
using zv::StreamHandle;
using zv::toHandle;
using zv::withRecord;
using zv::log::Arg;
using zv::log::codeAddress;

extern "C" {

// Frame

// Always 0, as in 1.0, even when the vendor library does not start: hosts
// check for 0, and a failed start shows in the calls that reach the device.
ZV_SHARED_API int ZV_CDECL net_init(void) {
    const ExportTrace trace("net_init");
    trace.called();  // reads the log's settings, once per process
    guarded([] { zv::startSdk(); });
    return trace.result(ZV_ALWAYS_ZERO);
}

// The vendor's truth value passed on, non-zero for success unlike the other
// results: 1.0's answer, which hosts test.
// Ends a field recording, after recording this call.
ZV_SHARED_API int ZV_CDECL net_uninit(void) {
    const ExportTrace trace("net_uninit");
    trace.called();
    // It waits for the closes deferred from frame callbacks, maybe this one's.
    if (zv::insideFrameCallback())
        return trace.result(refused(ZV_TRUTH_REFUSED, "called from inside a frame callback"));
    const int stopped = trace.result(guarded(ZV_TRUTH_REFUSED, [] {
        zv::finishDeferredJobs();
        return zv::stopSdk();
    }));
    zv::record::finish();
    return stopped;
}

ZV_SHARED_API const char* ZV_CDECL net_vendorGet(void) {
    const ExportTrace trace("net_vendorGet");
    trace.called();
    return trace.result(static_cast<const char*>(zv::vendorTag));
}

// Device

ZV_SHARED_API ZvDeviceLogin* ZV_CDECL net_login(const char* address, const char* userName,
                                                const char* password) {
    const ExportTrace trace("net_login");
    if (trace.tracing())
        trace.called(
            {Arg::deviceAddress("address", address), {"user", userName}, Arg::secret("password")});
    if (userName == nullptr || password == nullptr)
        return trace.result(refused<ZvDeviceLogin*>(nullptr, "no user name or no password"));
    zv::noteVendorReach();
    return trace.result(
        guarded(nullptr, [&] { return toHandle(zv::login(address, userName, password)); }));
}

ZV_SHARED_API void ZV_CDECL net_logout(ZvDeviceLogin* login) {
    const ExportTrace trace("net_logout");
    if (trace.tracing()) trace.called({{"login", login}});
    zv::logoutHandle(login);
    trace.done();
}

ZV_SHARED_API int ZV_CDECL net_hello(ZvDeviceLogin* login) {
    const ExportTrace trace("net_hello");
    if (trace.tracing()) trace.called({{"login", login}});
    return trace.result(withRecord(RecordKind::login, login, ZV_FAILED, zv::hello));
}

ZV_SHARED_API int ZV_CDECL net_deviceQuery(ZvDeviceLogin* login, int32_t, int32_t, int32_t,
                                           char* buffer, uint32_t capacity, uint32_t* length) {
    const ExportTrace trace("net_deviceQuery");
    if (trace.tracing())
        trace.called({{"login", login},
                      {"buffer", static_cast<const void*>(buffer)},
                      {"capacity", capacity},
                      {"length", length}});
    if (buffer == nullptr) return trace.result(refused(ZV_FAILED, "no output buffer"));
    const int result =
        withRecord(RecordKind::login, login, ZV_FAILED, [&](const DeviceLogin& record) {
            return zv::queryDevice(record, buffer, capacity, length);
        });
    if (result != ZV_DONE || length == nullptr) return trace.result(result);
    return trace.result(result, {{"length", *length}});
}

// Live view

ZV_SHARED_API ZvStreamHandle* ZV_CDECL net_realOpen(ZvDeviceLogin* login, int32_t channel, int32_t,
                                                    void* window, ZvFrameCallback frameCallback,
                                                    int32_t, int32_t* status, void* userData) {
    const ExportTrace trace("net_realOpen");
    if (trace.tracing())
        trace.called({{"login", login},
                      {"channel", channel},
                      {"window", window},
                      {"frameCallback", codeAddress(frameCallback)},
                      {"status", status},
                      {"userData", userData}});
    // Nothing opened for an unusable login, and the status says so.
    if (status != nullptr) *status = ZV_OPEN_NOTHING;
    ZvStreamHandle* stream =
        withRecord(RecordKind::login, login, nullptr, [&](const DeviceLogin& record) {
            return toHandle(zv::openLive(record, channel, window, frameCallback, status, userData));
        });
    if (status == nullptr) return trace.result(stream);
    return trace.result(stream, {{"status", *status}});
}

ZV_SHARED_API ZvStreamHandle* ZV_CDECL net_realOpenXlate(ZvDeviceLogin* login, int32_t channel,
                                                         int32_t, void* window, int32_t, int32_t,
                                                         int32_t, int32_t, int32_t, int32_t,
                                                         int32_t, int32_t, int32_t, int32_t,
                                                         void* userData) {
    const ExportTrace trace("net_realOpenXlate");
    if (trace.tracing())
        trace.called(
            {{"login", login}, {"channel", channel}, {"window", window}, {"userData", userData}});
    return trace.result(
        withRecord(RecordKind::login, login, nullptr, [&](const DeviceLogin& record) {
            return toHandle(zv::openLive(record, channel, window, nullptr, nullptr, userData));
        }));
}

ZV_SHARED_API void ZV_CDECL net_realClose(ZvStreamHandle* stream) {
    const ExportTrace trace("net_realClose");
    if (trace.tracing()) trace.called({{"stream", stream}});
    zv::closeLiveHandle(stream);
    trace.done();
}

ZV_SHARED_API int ZV_CDECL net_realPtzControl(ZvStreamHandle* stream, int32_t code, int32_t value) {
    const ExportTrace trace("net_realPtzControl");
    if (trace.tracing()) trace.called({{"stream", stream}, {"code", code}, {"value", value}});
    return trace.result(withRecord(
        RecordKind::live, stream, ZV_FAILED,
        [&](const StreamHandle& record) { return zv::ptzControl(record, code, value); }));
}

// The first argument is unused and the selector alone picks preset or cruise:
// 1.0's signature and rule, which hosts call by.
ZV_SHARED_API int ZV_CDECL net_realPtzPresetAndCruise(int32_t, ZvStreamHandle* stream,
                                                      int32_t selector, int32_t code, int32_t value,
                                                      int32_t cruiseRoute, int32_t cruisePoint) {
    const ExportTrace trace("net_realPtzPresetAndCruise");
    if (trace.tracing())
        trace.called({{"stream", stream},
                      {"selector", selector},
                      {"code", code},
                      {"value", value},
                      {"cruiseRoute", cruiseRoute},
                      {"cruisePoint", cruisePoint}});
    return trace.result(
        withRecord(RecordKind::live, stream, ZV_TRUTH_REFUSED, [&](const StreamHandle& record) {
            return zv::ptzPresetAndCruise(record, selector, code, value, cruiseRoute, cruisePoint);
        }));
}

// The login only names the device: a null one is passed on as no user.
ZV_SHARED_API int ZV_CDECL net_remoteControl(ZvDeviceLogin* login, ZvStreamHandle* stream,
                                             int32_t type, int32_t target, int32_t,
                                             int32_t levelStep) {
    const ExportTrace trace("net_remoteControl");
    if (trace.tracing())
        trace.called({{"login", login},
                      {"stream", stream},
                      {"type", type},
                      {"target", target},
                      {"levelStep", levelStep}});
    return trace.result(
        withRecord(RecordKind::live, stream, ZV_FAILED, [&](const StreamHandle& record) {
            return zv::remoteControl(sdkUserIdOf(login), record, type, target, levelStep);
        }));
}

ZV_SHARED_API int ZV_CDECL net_realCapture(ZvDeviceLogin* login, ZvStreamHandle* stream,
                                           const char* fileName, int32_t channel) {
    const ExportTrace trace("net_realCapture");
    if (trace.tracing())
        trace.called(
            {{"login", login}, {"stream", stream}, {"fileName", fileName}, {"channel", channel}});
    if (fileName == nullptr) return trace.result(refused(ZV_FAILED, "no file name"));
    return trace.result(
        withRecord(RecordKind::live, stream, ZV_FAILED, [&](const StreamHandle& record) {
            return zv::captureJpeg(sdkUserIdOf(login), record, fileName, channel);
        }));
}

// The misspelt name is 1.0's (after the vendor's NET_DVR_RigisterDrawFun):
// hosts look the export up by it.
ZV_SHARED_API int ZV_CDECL net_rigisterDrawFun(ZvStreamHandle* stream, void* drawCallback,
                                               void* drawUser) {
    const ExportTrace trace("net_rigisterDrawFun");
    if (trace.tracing())
        trace.called({{"stream", stream}, {"drawCallback", drawCallback}, {"drawUser", drawUser}});
    return trace.result(
        withRecord(RecordKind::live, stream, ZV_FAILED, [&](const StreamHandle& record) {
            return zv::registerDrawCallback(record, drawCallback, drawUser);
        }));
}

// Playback

ZV_SHARED_API ZvStreamHandle* ZV_CDECL net_archiveOpen(ZvDeviceLogin* login, const char* channel,
                                                       int32_t, uint32_t startTime,
                                                       uint32_t endTime, void* window,
                                                       ZvFrameCallback frameCallback, int32_t,
                                                       void* userData) {
    const ExportTrace trace("net_archiveOpen");
    if (trace.tracing())
        trace.called({{"login", login},
                      {"channel", channel},
                      {"startTime", startTime},
                      {"endTime", endTime},
                      {"window", window},
                      {"frameCallback", codeAddress(frameCallback)},
                      {"userData", userData}});
    if (channel == nullptr)
        return trace.result(refused<ZvStreamHandle*>(nullptr, "no channel text"));
    return trace.result(
        withRecord(RecordKind::login, login, nullptr, [&](const DeviceLogin& record) {
            return toHandle(zv::openPlayback(record, channel, startTime, endTime, window,
                                             frameCallback, userData));
        }));
}

ZV_SHARED_API int ZV_CDECL net_archiveClose(ZvStreamHandle* stream) {
    const ExportTrace trace("net_archiveClose");
    if (trace.tracing()) trace.called({{"stream", stream}});
    zv::closePlaybackHandle(stream);
    return trace.result(ZV_ALWAYS_ZERO);
}

ZV_SHARED_API int ZV_CDECL net_archiveSeek(ZvStreamHandle* stream, int32_t seekTime) {
    const ExportTrace trace("net_archiveSeek");
    if (trace.tracing()) trace.called({{"stream", stream}, {"seekTime", seekTime}});
    // No calendar time exists for a moment before 1970.
    if (seekTime < 0)
        return trace.result(refused(ZV_TRANSPORT_NOT_SENT, "a seek time before 1970"));
    return trace.result(
        withRecord(RecordKind::playback, stream, ZV_TRANSPORT_NOT_SENT,
                   [&](const StreamHandle& record) { return zv::playbackSeek(record, seekTime); }));
}

// One entry point under two names; it reads nothing.
// Both do nothing and answer 0 whatever they are given, as in 1.0; hosts
// call them all the same.
ZV_SHARED_API int ZV_CDECL net_archiveGetState(void) {
    const ExportTrace trace("net_archiveGetState");
    trace.called();
    return trace.result(ZV_ALWAYS_ZERO);
}
ZV_SHARED_API int ZV_CDECL net_archiveSetState(void) ZV_ALIAS_OF("net_archiveGetState");

ZV_SHARED_API int ZV_CDECL net_archivePlay(ZvStreamHandle* stream) {
    const ExportTrace trace("net_archivePlay");
    if (trace.tracing()) trace.called({{"stream", stream}});
    return trace.result(
        withRecord(RecordKind::playback, stream, ZV_TRANSPORT_NOT_SENT, zv::playbackPlay));
}

ZV_SHARED_API int ZV_CDECL net_archivePause(ZvStreamHandle* stream) {
    const ExportTrace trace("net_archivePause");
    if (trace.tracing()) trace.called({{"stream", stream}});
    return trace.result(
        withRecord(RecordKind::playback, stream, ZV_TRANSPORT_NOT_SENT, zv::playbackPause));
}

ZV_SHARED_API int ZV_CDECL net_archivePlayFast(ZvStreamHandle* stream) {
    const ExportTrace trace("net_archivePlayFast");
    if (trace.tracing()) trace.called({{"stream", stream}});
    return trace.result(
        withRecord(RecordKind::playback, stream, ZV_TRANSPORT_NOT_SENT, zv::playbackFast));
}

ZV_SHARED_API int ZV_CDECL net_archivePlaySlow(ZvStreamHandle* stream) {
    const ExportTrace trace("net_archivePlaySlow");
    if (trace.tracing()) trace.called({{"stream", stream}});
    return trace.result(
        withRecord(RecordKind::playback, stream, ZV_TRANSPORT_NOT_SENT, zv::playbackSlow));
}

ZV_SHARED_API int ZV_CDECL net_archiveStep(ZvStreamHandle* stream) {
    const ExportTrace trace("net_archiveStep");
    if (trace.tracing()) trace.called({{"stream", stream}});
    return trace.result(
        withRecord(RecordKind::playback, stream, ZV_TRANSPORT_NOT_SENT, zv::playbackStep));
}

ZV_SHARED_API int ZV_CDECL net_archiveCapPic(ZvStreamHandle* stream, const char* fileName) {
    const ExportTrace trace("net_archiveCapPic");
    if (trace.tracing()) trace.called({{"stream", stream}, {"fileName", fileName}});
    if (fileName == nullptr) return trace.result(refused(ZV_TRANSPORT_NOT_SENT, "no file name"));
    return trace.result(withRecord(
        RecordKind::playback, stream, ZV_TRANSPORT_NOT_SENT,
        [&](const StreamHandle& record) { return zv::playbackCapture(record, fileName); }));
}

ZV_SHARED_API int ZV_CDECL net_archiveGetCurPlayTime(ZvStreamHandle* stream) {
    const ExportTrace trace("net_archiveGetCurPlayTime");
    if (trace.tracing()) trace.called({{"stream", stream}});
    return trace.result(withRecord(
        RecordKind::playback, stream, ZV_POSITION_UNKNOWN,
        [](const StreamHandle& record) { return static_cast<int>(zv::playbackPosition(record)); }));
}

}  // extern "C"
