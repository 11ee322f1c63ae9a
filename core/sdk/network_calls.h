#pragma once
// The plug-in's only way into the network library: one function for each
// function it calls, which calls it, writes its line in the field log
// (core/sdk/call_report.h) and hands back its result unchanged. A
// consequence names, for the log, what the caller does when the call is
// refused. Truth results are the library's own: non-zero is success.
#include <cstdint>

#include "core/sdk/hcnetsdk.h"

namespace zv::sdk {

Bool init(const char* consequence);
Bool setConnectTime(std::uint32_t waitMs, std::uint32_t attempts);
Bool cleanup();

// The user id, or a negative value for a refusal; then errorCode holds the
// library's error code, asked for whether or not logging is on.
std::int32_t login(LoginRequest& request, DeviceInfo& info, std::uint32_t& errorCode,
                   const char* consequence);
Bool logout(std::int32_t userId, const char* consequence = nullptr);
Bool getWorkState(std::int32_t userId, void* workState, const char* consequence);
// The error code of the calling thread's last refused call; not logged.
std::uint32_t lastError();
Bool getConfig(std::int32_t userId, std::uint32_t command, std::int32_t channel, void* buffer,
               std::uint32_t bufferSize, std::uint32_t& bytesReturned, const char* consequence);

// The play handle, or a negative value for a refusal.
std::int32_t realPlay(std::int32_t userId, PreviewRequest& request, RealDataCallback callback,
                      void* user, const char* consequence);
Bool setRealDataCallback(std::int32_t playHandle, RealDataCallback callback, void* user,
                         const char* consequence);
Bool stopRealPlay(std::int32_t playHandle);
Bool ptzControl(std::int32_t playHandle, std::uint32_t command, std::uint32_t value);
Bool ptzPreset(std::int32_t playHandle, std::uint32_t command, std::uint32_t value);
Bool ptzCruise(std::int32_t playHandle, std::uint32_t command, std::uint32_t route,
               std::uint32_t point, std::uint32_t value);
Bool setVideoEffect(std::int32_t playHandle, std::uint32_t brightness, std::uint32_t contrast,
                    std::uint32_t saturation, std::uint32_t hue, const char* consequence);
// NET_DVR_RemoteControl with the one command the plug-in sends.
Bool adjustImage(std::int32_t userId, ImageAdjustRequest& request);
// On a refusal errorCode holds the library's error code, asked for whether
// or not logging is on. The library only reads the file name.
Bool captureJpeg(std::int32_t userId, std::int32_t channel, JpegRequest& request,
                 const char* fileName, std::uint32_t& errorCode, const char* consequence);
Bool registerDrawCallback(std::int32_t playHandle, DrawCallback callback, void* user);

// The playback handle, or a negative value for a refusal.
std::int32_t playBackByTime(std::int32_t userId, std::int32_t channel, DeviceTime& start,
                            DeviceTime& end, void* window, const char* consequence);
Bool stopPlayBack(std::int32_t playHandle);
// A control code without input value or output.
Bool playBackControl(std::int32_t playHandle, std::uint32_t code, const char* consequence);
// The seek to a moment of the range (the V40 form).
Bool playBackSeek(std::int32_t playHandle, DeviceTime& target, const char* consequence);
// The library only reads the file name.
Bool playBackCaptureFile(std::int32_t playHandle, const char* fileName, const char* consequence);

// The two queries of the playback position take only a truth value of
// exactly 1 as success, unlike every other call: the 1.0 plug-in did, and a
// host polling the position may rely on what a library answering 2 gives
// (the picture's time read next, or position 0). Kept on purpose.
//
// The progress figure; a refused query is traced, not reported, so that a
// polling host's failures stay one line each.
bool playBackProgress(std::int32_t playHandle, std::uint32_t& progress);
// The time of the picture shown.
bool playBackShownTime(std::int32_t playHandle, DeviceTime& time, const char* consequence);

}  // namespace zv::sdk
