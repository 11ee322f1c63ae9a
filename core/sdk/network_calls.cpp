#include "core/sdk/network_calls.h"

#include "core/sdk/call_report.h"
#include "core/sdk/record_fields.h"
#include "core/sdk/vendor_function.h"

namespace zv::sdk {

namespace {

template <typename Result>
void logged(const Called<Result>& call, bool refused, std::initializer_list<log::Arg> args,
            const char* consequence = nullptr, const std::uint32_t* knownError = nullptr) {
    report(VendorLibrary::network, call, args, refused, consequence, knownError);
}

// Written out once for both of its wrappers, which log it differently.
const auto playBackControlFunction = ZV_VENDOR(NET_DVR_PlayBackControl);

}  // namespace

Bool init(const char* consequence) {
    const auto started = ZV_VENDOR(NET_DVR_Init)();
    ZV_REPORTED(logged, started, started.result == 0, {}, consequence);
    return started.result;
}

Bool setConnectTime(std::uint32_t waitMs, std::uint32_t attempts) {
    const auto set = ZV_VENDOR(NET_DVR_SetConnectTime)(waitMs, attempts);
    ZV_REPORTED(logged, set, set.result == 0, {{"waitMs", waitMs}, {"attempts", attempts}});
    return set.result;
}

Bool cleanup() {
    const auto stopped = ZV_VENDOR(NET_DVR_Cleanup)();
    ZV_REPORTED(logged, stopped, stopped.result == 0, {});
    return stopped.result;
}

std::int32_t login(LoginRequest& request, DeviceInfo& info, std::uint32_t& errorCode,
                   const char* consequence) {
    const auto userId = ZV_VENDOR(NET_DVR_Login_V40)(&request, &info);
    const bool refused = userId.result < 0;
    errorCode = refused ? lastError() : 0;
    ZV_REPORTED(logged, userId, refused, {fields("request", request), fields("info", info)},
                consequence, &errorCode);
    return userId.result;
}

Bool logout(std::int32_t userId, const char* consequence) {
    const auto loggedOut = ZV_VENDOR(NET_DVR_Logout)(userId);
    ZV_REPORTED(logged, loggedOut, loggedOut.result == 0, {{"user", userId}}, consequence);
    return loggedOut.result;
}

Bool getWorkState(std::int32_t userId, void* workState, const char* consequence) {
    const auto answered = ZV_VENDOR(NET_DVR_GetDVRWorkState_V30)(userId, workState);
    ZV_REPORTED(logged, answered, answered.result == 0,
                {{"user", userId}, {"workState", workState}}, consequence);
    return answered.result;
}

std::uint32_t lastError() { return NET_DVR_GetLastError(); }

Bool getConfig(std::int32_t userId, std::uint32_t command, std::int32_t channel, void* buffer,
               std::uint32_t bufferSize, std::uint32_t& bytesReturned, const char* consequence) {
    const auto read = ZV_VENDOR(NET_DVR_GetDVRConfig)(userId, command, channel, buffer, bufferSize,
                                                      &bytesReturned);
    ZV_REPORTED(logged, read, read.result == 0,
                {{"user", userId},
                 {"command", command},
                 {"channel", channel},
                 log::Arg::buffer("buffer", buffer, bufferSize, log::RecordUse::filled),
                 {"bufferSize", bufferSize},
                 {"bytesReturned", bytesReturned}},
                consequence);
    return read.result;
}

std::int32_t realPlay(std::int32_t userId, PreviewRequest& request, RealDataCallback callback,
                      void* user, const char* consequence) {
    const auto playHandle = ZV_VENDOR(NET_DVR_RealPlay_V40)(userId, &request, callback, user);
    ZV_REPORTED(logged, playHandle, playHandle.result < 0,
                {{"user", userId},
                 fields("request", request),
                 {"callback", log::codeAddress(callback)},
                 {"callbackUser", static_cast<const void*>(user)}},
                consequence);
    return playHandle.result;
}

Bool setRealDataCallback(std::int32_t playHandle, RealDataCallback callback, void* user,
                         const char* consequence) {
    const auto registered = ZV_VENDOR(NET_DVR_SetRealDataCallBack)(playHandle, callback, user);
    ZV_REPORTED(logged, registered, registered.result == 0,
                {{"playHandle", playHandle},
                 {"callback", log::codeAddress(callback)},
                 {"user", static_cast<const void*>(user)}},
                consequence);
    return registered.result;
}

Bool stopRealPlay(std::int32_t playHandle) {
    const auto stopped = ZV_VENDOR(NET_DVR_StopRealPlay)(playHandle);
    ZV_REPORTED(logged, stopped, stopped.result == 0, {{"playHandle", playHandle}});
    return stopped.result;
}

Bool ptzControl(std::int32_t playHandle, std::uint32_t command, std::uint32_t value) {
    const auto done = ZV_VENDOR(NET_DVR_PTZControl)(playHandle, command, value);
    ZV_REPORTED(logged, done, done.result == 0,
                {{"playHandle", playHandle}, {"command", command}, {"value", value}});
    return done.result;
}

Bool ptzPreset(std::int32_t playHandle, std::uint32_t command, std::uint32_t value) {
    const auto done = ZV_VENDOR(NET_DVR_PTZPreset)(playHandle, command, value);
    ZV_REPORTED(logged, done, done.result == 0,
                {{"playHandle", playHandle}, {"command", command}, {"value", value}});
    return done.result;
}

Bool ptzCruise(std::int32_t playHandle, std::uint32_t command, std::uint32_t route,
               std::uint32_t point, std::uint32_t value) {
    const auto done = ZV_VENDOR(NET_DVR_PTZCruise)(playHandle, command, route, point, value);
    ZV_REPORTED(logged, done, done.result == 0,
                {{"playHandle", playHandle},
                 {"command", command},
                 {"route", route},
                 {"point", point},
                 {"value", value}});
    return done.result;
}

Bool setVideoEffect(std::int32_t playHandle, std::uint32_t brightness, std::uint32_t contrast,
                    std::uint32_t saturation, std::uint32_t hue, const char* consequence) {
    const auto done =
        ZV_VENDOR(NET_DVR_ClientSetVideoEffect)(playHandle, brightness, contrast, saturation, hue);
    ZV_REPORTED(logged, done, done.result == 0,
                {{"playHandle", playHandle},
                 {"brightness", brightness},
                 {"contrast", contrast},
                 {"saturation", saturation},
                 {"hue", hue}},
                consequence);
    return done.result;
}

Bool adjustImage(std::int32_t userId, ImageAdjustRequest& request) {
    const std::uint32_t inputSize = sizeof request;
    const auto done =
        ZV_VENDOR(NET_DVR_RemoteControl)(userId, imageAdjustCommand, &request, inputSize);
    ZV_REPORTED(logged, done, done.result == 0,
                {{"user", userId},
                 {"command", imageAdjustCommand},
                 fields("input", request),
                 {"inputSize", inputSize}});
    return done.result;
}

Bool captureJpeg(std::int32_t userId, std::int32_t channel, JpegRequest& request,
                 const char* fileName, std::uint32_t& errorCode, const char* consequence) {
    const auto done = ZV_VENDOR(NET_DVR_CaptureJPEGPicture)(userId, channel, &request,
                                                            const_cast<char*>(fileName));
    const bool refused = done.result == 0;
    errorCode = refused ? lastError() : 0;
    ZV_REPORTED(logged, done, refused,
                {{"user", userId},
                 {"channel", channel},
                 fields("request", request),
                 {"fileName", fileName}},
                consequence, &errorCode);
    return done.result;
}

Bool registerDrawCallback(std::int32_t playHandle, DrawCallback callback, void* user) {
    const auto done = ZV_VENDOR(NET_DVR_RigisterDrawFun)(playHandle, callback, user);
    ZV_REPORTED(logged, done, done.result == 0,
                {{"playHandle", playHandle},
                 {"callback", static_cast<const void*>(callback)},
                 {"user", static_cast<const void*>(user)}});
    return done.result;
}

std::int32_t playBackByTime(std::int32_t userId, std::int32_t channel, DeviceTime& start,
                            DeviceTime& end, void* window, const char* consequence) {
    const auto playHandle =
        ZV_VENDOR(NET_DVR_PlayBackByTime)(userId, channel, &start, &end, window);
    ZV_REPORTED(logged, playHandle, playHandle.result < 0,
                {{"user", userId},
                 {"channel", channel},
                 fields("start", start),
                 fields("end", end),
                 {"window", static_cast<const void*>(window)}},
                consequence);
    return playHandle.result;
}

Bool stopPlayBack(std::int32_t playHandle) {
    const auto stopped = ZV_VENDOR(NET_DVR_StopPlayBack)(playHandle);
    ZV_REPORTED(logged, stopped, stopped.result == 0, {{"playHandle", playHandle}});
    return stopped.result;
}

Bool playBackControl(std::int32_t playHandle, std::uint32_t code, const char* consequence) {
    const std::uint32_t inValue = 0;
    std::uint32_t* const outValue = nullptr;
    const auto done = playBackControlFunction(playHandle, code, inValue, outValue);
    ZV_REPORTED(logged, done, done.result == 0,
                {{"playHandle", playHandle},
                 {"code", code},
                 {"inValue", inValue},
                 {"outValue", static_cast<const void*>(outValue)}},
                consequence);
    return done.result;
}

Bool playBackSeek(std::int32_t playHandle, DeviceTime& target, const char* consequence) {
    const std::uint32_t inputSize = sizeof target;
    void* const output = nullptr;
    std::uint32_t* const outputSize = nullptr;
    const auto done = ZV_VENDOR(NET_DVR_PlayBackControl_V40)(playHandle, playbackSeekTime, &target,
                                                             inputSize, output, outputSize);
    ZV_REPORTED(logged, done, done.result == 0,
                {{"playHandle", playHandle},
                 {"code", playbackSeekTime},
                 fields("input", target),
                 {"inputSize", inputSize},
                 {"output", static_cast<const void*>(output)},
                 {"outputSize", static_cast<const void*>(outputSize)}},
                consequence);
    return done.result;
}

Bool playBackCaptureFile(std::int32_t playHandle, const char* fileName, const char* consequence) {
    const auto done =
        ZV_VENDOR(NET_DVR_PlayBackCaptureFile)(playHandle, const_cast<char*>(fileName));
    ZV_REPORTED(logged, done, done.result == 0,
                {{"playHandle", playHandle}, {"fileName", fileName}}, consequence);
    return done.result;
}

bool playBackProgress(std::int32_t playHandle, std::uint32_t& progress) {
    const std::uint32_t inValue = 0;
    const auto asked = playBackControlFunction(playHandle, playbackProgress, inValue, &progress);
    ZV_REPORTED(logged, asked, false,
                {{"playHandle", playHandle},
                 {"code", playbackProgress},
                 {"inValue", inValue},
                 {"progress", progress}});
    return asked.result == 1;
}

bool playBackShownTime(std::int32_t playHandle, DeviceTime& time, const char* consequence) {
    const auto read = ZV_VENDOR(NET_DVR_GetPlayBackOsdTime)(playHandle, &time);
    ZV_REPORTED(logged, read, read.result != 1,
                {{"playHandle", playHandle}, fields("time", time, log::RecordUse::filled)},
                consequence);
    return read.result == 1;
}

}  // namespace zv::sdk
