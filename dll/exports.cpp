// The plug-in's export table: each export checks its arguments, calls one
// internal function and maps the outcome to its documented result.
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

using zv::guarded;
using zv::toHandle;
using zv::toRecord;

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
    return guarded(nullptr, [&] { return toHandle(zv::login(address, userName, password)); });
}

ZV_SHARED_API void ZV_CDECL net_logout(ZvDeviceLogin* login) {
    guarded([&] { zv::logout(toRecord(login)); });
}

ZV_SHARED_API int ZV_CDECL net_hello(ZvDeviceLogin* login) {
    if (login == nullptr) return ZV_FAILED;
    return guarded(ZV_FAILED, [&] { return zv::hello(*toRecord(login)); });
}

ZV_SHARED_API int ZV_CDECL net_deviceQuery(ZvDeviceLogin* login, int32_t, int32_t, int32_t,
                                           char* buffer, uint32_t capacity, uint32_t* length) {
    if (login == nullptr || buffer == nullptr) return ZV_FAILED;
    return guarded(ZV_FAILED,
                   [&] { return zv::queryDevice(*toRecord(login), buffer, capacity, length); });
}

// Live view

ZV_SHARED_API ZvStreamHandle* ZV_CDECL net_realOpen(ZvDeviceLogin* login, int32_t channel,
                                                    int32_t, void* window,
                                                    ZvFrameCallback frameCallback, int32_t,
                                                    int32_t* status, void* userData) {
    return guarded(nullptr, [&] {
        return toHandle(
            zv::openLive(toRecord(login), channel, window, frameCallback, status, userData));
    });
}

ZV_SHARED_API ZvStreamHandle* ZV_CDECL net_realOpenXlate(ZvDeviceLogin* login, int32_t channel,
                                                         int32_t, void* window, int32_t, int32_t,
                                                         int32_t, int32_t, int32_t, int32_t,
                                                         int32_t, int32_t, int32_t, int32_t,
                                                         void* userData) {
    return guarded(nullptr, [&] {
        return toHandle(
            zv::openLive(toRecord(login), channel, window, nullptr, nullptr, userData));
    });
}

ZV_SHARED_API void ZV_CDECL net_realClose(ZvStreamHandle* stream) {
    guarded([&] { zv::closeLive(toRecord(stream)); });
}

ZV_SHARED_API int ZV_CDECL net_realPtzControl(ZvStreamHandle* stream, int32_t code,
                                              int32_t value) {
    return guarded(ZV_FAILED, [&] { return zv::ptzControl(toRecord(stream), code, value); });
}

ZV_SHARED_API int ZV_CDECL net_realPtzPresetAndCruise(int32_t, ZvStreamHandle* stream,
                                                      int32_t selector, int32_t code,
                                                      int32_t value, int32_t cruiseRoute,
                                                      int32_t cruisePoint) {
    if (stream == nullptr) return ZV_TRUTH_REFUSED;
    return guarded(ZV_TRUTH_REFUSED, [&] {
        return zv::ptzPresetAndCruise(*toRecord(stream), selector, code, value, cruiseRoute,
                                      cruisePoint);
    });
}

ZV_SHARED_API int ZV_CDECL net_remoteControl(ZvDeviceLogin* login, ZvStreamHandle* stream,
                                             int32_t type, int32_t target, int32_t,
                                             int32_t levelStep) {
    return guarded(ZV_FAILED, [&] {
        return zv::remoteControl(toRecord(login), toRecord(stream), type, target, levelStep);
    });
}

ZV_SHARED_API int ZV_CDECL net_realCapture(ZvDeviceLogin* login, ZvStreamHandle* stream,
                                           const char* fileName, int32_t channel) {
    if (fileName == nullptr) return ZV_FAILED;
    return guarded(ZV_FAILED, [&] {
        return zv::captureJpeg(toRecord(login), toRecord(stream), fileName, channel);
    });
}

ZV_SHARED_API int ZV_CDECL net_rigisterDrawFun(ZvStreamHandle* stream, void* drawCallback,
                                               void* drawUser) {
    return guarded(ZV_FAILED, [&] {
        return zv::registerDrawCallback(toRecord(stream), drawCallback, drawUser);
    });
}

// Playback

ZV_SHARED_API ZvStreamHandle* ZV_CDECL net_archiveOpen(ZvDeviceLogin* login, const char* channel,
                                                       int32_t, uint32_t startTime,
                                                       uint32_t endTime, void* window,
                                                       ZvFrameCallback frameCallback, int32_t,
                                                       void* userData) {
    if (channel == nullptr) return nullptr;
    return guarded(nullptr, [&] {
        return toHandle(zv::openPlayback(toRecord(login), channel, startTime, endTime, window,
                                         frameCallback, userData));
    });
}

ZV_SHARED_API int ZV_CDECL net_archiveClose(ZvStreamHandle* stream) {
    guarded([&] { zv::closePlayback(toRecord(stream)); });
    return ZV_ALWAYS_ZERO;
}

ZV_SHARED_API int ZV_CDECL net_archiveSeek(ZvStreamHandle* stream, int32_t seekTime) {
    if (seekTime < 0) return ZV_TRANSPORT_NOT_SENT;  // no calendar time exists for it
    return guarded(ZV_TRANSPORT_NOT_SENT,
                   [&] { return zv::playbackSeek(toRecord(stream), seekTime); });
}

// One entry point under two names; it reads nothing.
ZV_SHARED_API int ZV_CDECL net_archiveGetState(void) { return ZV_ALWAYS_ZERO; }
ZV_SHARED_API int ZV_CDECL net_archiveSetState(void) ZV_ALIAS_OF("net_archiveGetState");

ZV_SHARED_API int ZV_CDECL net_archivePlay(ZvStreamHandle* stream) {
    return guarded(ZV_TRANSPORT_NOT_SENT, [&] { return zv::playbackPlay(toRecord(stream)); });
}

ZV_SHARED_API int ZV_CDECL net_archivePause(ZvStreamHandle* stream) {
    return guarded(ZV_TRANSPORT_NOT_SENT, [&] { return zv::playbackPause(toRecord(stream)); });
}

ZV_SHARED_API int ZV_CDECL net_archivePlayFast(ZvStreamHandle* stream) {
    return guarded(ZV_TRANSPORT_NOT_SENT, [&] { return zv::playbackFast(toRecord(stream)); });
}

ZV_SHARED_API int ZV_CDECL net_archivePlaySlow(ZvStreamHandle* stream) {
    return guarded(ZV_TRANSPORT_NOT_SENT, [&] { return zv::playbackSlow(toRecord(stream)); });
}

ZV_SHARED_API int ZV_CDECL net_archiveStep(ZvStreamHandle* stream) {
    return guarded(ZV_TRANSPORT_NOT_SENT, [&] { return zv::playbackStep(toRecord(stream)); });
}

ZV_SHARED_API int ZV_CDECL net_archiveCapPic(ZvStreamHandle* stream, const char* fileName) {
    if (fileName == nullptr) return ZV_TRANSPORT_NOT_SENT;
    return guarded(ZV_TRANSPORT_NOT_SENT,
                   [&] { return zv::playbackCapture(toRecord(stream), fileName); });
}

ZV_SHARED_API int ZV_CDECL net_archiveGetCurPlayTime(ZvStreamHandle* stream) {
    return guarded(ZV_POSITION_UNKNOWN,
                   [&] { return static_cast<int>(zv::playbackPosition(toRecord(stream))); });
}

}  // extern "C"
