// The plug-in's export table. Each export turns the host's handles into
// records (a null handle gets the export's result here, nowhere deeper),
// checks its other arguments, calls one internal function and maps the
// outcome to its documented result.
#include "catalogue/device_query.h"
#include "core/device_login.h"
#include "core/lifecycle.h"
#include "dll/export_guard.h"
#include "dll/export_macros.h"
#include "live/camera_control.h"
#include "live/live_stream.h"
#include "playback/playback_stream.h"
#include "playback/transport.h"
#include "zvplugin.h"

using zv::DeviceLogin;
using zv::guarded;
using zv::sdkUserIdOf;
using zv::StreamHandle;
using zv::toHandle;
using zv::toRecord;
using zv::withRecord;

extern "C" {

// Frame

ZV_SHARED_API int ZV_CDECL net_init(void) {
    guarded([] { zv::startSdk(); });
    return ZV_ALWAYS_ZERO;
}

ZV_SHARED_API int ZV_CDECL net_uninit(void) {
    return guarded(ZV_TRUTH_REFUSED, [] { return zv::stopSdk(); });
}

ZV_SHARED_API const char* ZV_CDECL net_vendorGet(void) { return zv::vendorTag; }

// Device

ZV_SHARED_API ZvDeviceLogin* ZV_CDECL net_login(const char* address, const char* userName,
                                                const char* password) {
    if (userName == nullptr || password == nullptr) return nullptr;
    return guarded(nullptr, [&] { return toHandle(zv::login(address, userName, password)); });
}

ZV_SHARED_API void ZV_CDECL net_logout(ZvDeviceLogin* login) { withRecord(login, zv::logout); }

ZV_SHARED_API int ZV_CDECL net_hello(ZvDeviceLogin* login) {
    return withRecord(login, ZV_FAILED, zv::hello);
}

ZV_SHARED_API int ZV_CDECL net_deviceQuery(ZvDeviceLogin* login, int32_t, int32_t, int32_t,
                                           char* buffer, uint32_t capacity, uint32_t* length) {
    if (buffer == nullptr) return ZV_FAILED;
    return withRecord(login, ZV_FAILED, [&](const DeviceLogin& record) {
        return zv::queryDevice(record, buffer, capacity, length);
    });
}

// Live view

ZV_SHARED_API ZvStreamHandle* ZV_CDECL net_realOpen(ZvDeviceLogin* login, int32_t channel, int32_t,
                                                    void* window, ZvFrameCallback frameCallback,
                                                    int32_t, int32_t* status, void* userData) {
    if (login == nullptr) {  // nothing opened, and the status says so
        if (status != nullptr) *status = ZV_OPEN_NOTHING;
        return nullptr;
    }
    return guarded(nullptr, [&] {
        return toHandle(
            zv::openLive(*toRecord(login), channel, window, frameCallback, status, userData));
    });
}

ZV_SHARED_API ZvStreamHandle* ZV_CDECL net_realOpenXlate(ZvDeviceLogin* login, int32_t channel,
                                                         int32_t, void* window, int32_t, int32_t,
                                                         int32_t, int32_t, int32_t, int32_t,
                                                         int32_t, int32_t, int32_t, int32_t,
                                                         void* userData) {
    return withRecord(login, nullptr, [&](const DeviceLogin& record) {
        return toHandle(zv::openLive(record, channel, window, nullptr, nullptr, userData));
    });
}

ZV_SHARED_API void ZV_CDECL net_realClose(ZvStreamHandle* stream) {
    withRecord(stream, zv::closeLive);
}

ZV_SHARED_API int ZV_CDECL net_realPtzControl(ZvStreamHandle* stream, int32_t code, int32_t value) {
    return withRecord(stream, ZV_FAILED, [&](const StreamHandle& record) {
        return zv::ptzControl(record, code, value);
    });
}

ZV_SHARED_API int ZV_CDECL net_realPtzPresetAndCruise(int32_t, ZvStreamHandle* stream,
                                                      int32_t selector, int32_t code, int32_t value,
                                                      int32_t cruiseRoute, int32_t cruisePoint) {
    return withRecord(stream, ZV_TRUTH_REFUSED, [&](const StreamHandle& record) {
        return zv::ptzPresetAndCruise(record, selector, code, value, cruiseRoute, cruisePoint);
    });
}

// The login only names the device: a null one is passed on as no user.
ZV_SHARED_API int ZV_CDECL net_remoteControl(ZvDeviceLogin* login, ZvStreamHandle* stream,
                                             int32_t type, int32_t target, int32_t,
                                             int32_t levelStep) {
    return withRecord(stream, ZV_FAILED, [&](const StreamHandle& record) {
        return zv::remoteControl(sdkUserIdOf(login), record, type, target, levelStep);
    });
}

ZV_SHARED_API int ZV_CDECL net_realCapture(ZvDeviceLogin* login, ZvStreamHandle* stream,
                                           const char* fileName, int32_t channel) {
    if (fileName == nullptr) return ZV_FAILED;
    return withRecord(stream, ZV_FAILED, [&](const StreamHandle& record) {
        return zv::captureJpeg(sdkUserIdOf(login), record, fileName, channel);
    });
}

ZV_SHARED_API int ZV_CDECL net_rigisterDrawFun(ZvStreamHandle* stream, void* drawCallback,
                                               void* drawUser) {
    return withRecord(stream, ZV_FAILED, [&](const StreamHandle& record) {
        return zv::registerDrawCallback(record, drawCallback, drawUser);
    });
}

// Playback

ZV_SHARED_API ZvStreamHandle* ZV_CDECL net_archiveOpen(ZvDeviceLogin* login, const char* channel,
                                                       int32_t, uint32_t startTime,
                                                       uint32_t endTime, void* window,
                                                       ZvFrameCallback frameCallback, int32_t,
                                                       void* userData) {
    if (channel == nullptr) return nullptr;
    return withRecord(login, nullptr, [&](const DeviceLogin& record) {
        return toHandle(
            zv::openPlayback(record, channel, startTime, endTime, window, frameCallback, userData));
    });
}

ZV_SHARED_API int ZV_CDECL net_archiveClose(ZvStreamHandle* stream) {
    withRecord(stream, zv::closePlayback);
    return ZV_ALWAYS_ZERO;
}

ZV_SHARED_API int ZV_CDECL net_archiveSeek(ZvStreamHandle* stream, int32_t seekTime) {
    if (seekTime < 0) return ZV_TRANSPORT_NOT_SENT;  // no calendar time exists for it
    return withRecord(stream, ZV_TRANSPORT_NOT_SENT, [&](const StreamHandle& record) {
        return zv::playbackSeek(record, seekTime);
    });
}

// One entry point under two names; it reads nothing.
ZV_SHARED_API int ZV_CDECL net_archiveGetState(void) { return ZV_ALWAYS_ZERO; }
ZV_SHARED_API int ZV_CDECL net_archiveSetState(void) ZV_ALIAS_OF("net_archiveGetState");

ZV_SHARED_API int ZV_CDECL net_archivePlay(ZvStreamHandle* stream) {
    return withRecord(stream, ZV_TRANSPORT_NOT_SENT, zv::playbackPlay);
}

ZV_SHARED_API int ZV_CDECL net_archivePause(ZvStreamHandle* stream) {
    return withRecord(stream, ZV_TRANSPORT_NOT_SENT, zv::playbackPause);
}

ZV_SHARED_API int ZV_CDECL net_archivePlayFast(ZvStreamHandle* stream) {
    return withRecord(stream, ZV_TRANSPORT_NOT_SENT, zv::playbackFast);
}

ZV_SHARED_API int ZV_CDECL net_archivePlaySlow(ZvStreamHandle* stream) {
    return withRecord(stream, ZV_TRANSPORT_NOT_SENT, zv::playbackSlow);
}

ZV_SHARED_API int ZV_CDECL net_archiveStep(ZvStreamHandle* stream) {
    return withRecord(stream, ZV_TRANSPORT_NOT_SENT, zv::playbackStep);
}

ZV_SHARED_API int ZV_CDECL net_archiveCapPic(ZvStreamHandle* stream, const char* fileName) {
    if (fileName == nullptr) return ZV_TRANSPORT_NOT_SENT;
    return withRecord(stream, ZV_TRANSPORT_NOT_SENT, [&](const StreamHandle& record) {
        return zv::playbackCapture(record, fileName);
    });
}

ZV_SHARED_API int ZV_CDECL net_archiveGetCurPlayTime(ZvStreamHandle* stream) {
    return withRecord(stream, ZV_POSITION_UNKNOWN, [](const StreamHandle& record) {
        return static_cast<int>(zv::playbackPosition(record));
    });
}

}  // extern "C"
