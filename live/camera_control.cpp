#include "live/camera_control.h"

#include <iterator>

#include "core/log/field_log.h"
#include "core/log/vendor_call.h"
#include "core/sdk/hcnetsdk.h"

namespace zv {

namespace {

// Host codes 0 to 14 of pan-tilt-zoom motion, as SDK commands.
constexpr std::uint32_t ptzCommands[] = {21, 22, 23, 24, 25, 25, 26, 27,
                                         28, 11, 12, 13, 14, 15, 16};

struct CodeCommand {
    std::int32_t code;
    std::uint32_t command;
};
// Host codes of presets and cruise tours; a code not listed goes unchanged.
constexpr CodeCommand presetCruiseCommands[] = {{15, 8},  {16, 9},  {17, 39}, {19, 37}, {20, 38},
                                                {21, 33}, {22, 32}, {23, 31}, {24, 30}, {25, 43}};

// The level sent for each host level step 1 to 10.
constexpr std::uint32_t imageLevels[] = {0, 25, 50, 75, 100, 128, 160, 192, 224, 255};

constexpr std::int32_t lastImageType = 6;

bool hasSdkStream(const StreamHandle& stream) {
    if (stream.sdkHandle >= 0) return true;
    log::error() << "stream=" << log::address(shownHandle(stream.handle))
                 << " holds no vendor stream: nothing sent";
    return false;
}

std::uint32_t presetCruiseCommand(std::int32_t code) {
    for (const CodeCommand& entry : presetCruiseCommands)
        if (entry.code == code) return entry.command;
    return static_cast<std::uint32_t>(code);
}

}  // namespace

int ptzControl(const StreamHandle& stream, std::int32_t code, std::int32_t value) {
    if (!hasSdkStream(stream)) return ZV_FAILED;
    if (code < 0 || code >= static_cast<std::int32_t>(std::size(ptzCommands))) {
        log::error() << "code " << code << " is not a pan-tilt-zoom code (0 to "
                     << std::size(ptzCommands) - 1 << "): nothing sent";
        return ZV_FAILED;
    }
    const std::uint32_t command = ptzCommands[code];
    const auto sdkValue = static_cast<std::uint32_t>(value);
    const sdk::Bool done = NET_DVR_PTZControl(stream.sdkHandle, command, sdkValue);
    log::sdkCall("NET_DVR_PTZControl",
                 {{"playHandle", stream.sdkHandle}, {"command", command}, {"value", sdkValue}},
                 done, done == 0);
    return done != 0 ? ZV_DONE : ZV_FAILED;
}

int ptzPresetAndCruise(const StreamHandle& stream, std::int32_t selector, std::int32_t code,
                       std::int32_t value, std::int32_t cruiseRoute, std::int32_t cruisePoint) {
    const std::uint32_t command = presetCruiseCommand(code);
    const auto sdkValue = static_cast<std::uint32_t>(value);
    if (selector == 0) {
        const sdk::Bool done = NET_DVR_PTZPreset(stream.sdkHandle, command, sdkValue);
        log::sdkCall("NET_DVR_PTZPreset",
                     {{"playHandle", stream.sdkHandle}, {"command", command}, {"value", sdkValue}},
                     done, done == 0);
        return done;
    }
    const auto route = static_cast<std::uint32_t>(cruiseRoute);
    const auto point = static_cast<std::uint32_t>(cruisePoint);
    const sdk::Bool done = NET_DVR_PTZCruise(stream.sdkHandle, command, route, point, sdkValue);
    log::sdkCall("NET_DVR_PTZCruise",
                 {{"playHandle", stream.sdkHandle},
                  {"command", command},
                  {"route", route},
                  {"point", point},
                  {"value", sdkValue}},
                 done, done == 0);
    return done;
}

int remoteControl(std::int32_t sdkUserId, const StreamHandle& stream, std::int32_t type,
                  std::int32_t target, std::int32_t levelStep) {
    if (levelStep < 1 || levelStep > static_cast<std::int32_t>(std::size(imageLevels))) {
        log::error() << "level step " << levelStep << " is outside 1 to " << std::size(imageLevels)
                     << ": nothing sent, returns -2";
        return ZV_LEVEL_OUT_OF_RANGE;
    }
    if (type == 0) {
        // The client-side picture values of this stream; the answer is not ours to report.
        const sdk::Bool done = NET_DVR_ClientSetVideoEffect(
            stream.sdkHandle, sdk::videoEffectReset, sdk::videoEffectReset, sdk::videoEffectReset,
            sdk::videoEffectReset);
        log::sdkCall("NET_DVR_ClientSetVideoEffect",
                     {{"playHandle", stream.sdkHandle},
                      {"brightness", sdk::videoEffectReset},
                      {"contrast", sdk::videoEffectReset},
                      {"saturation", sdk::videoEffectReset},
                      {"hue", sdk::videoEffectReset}},
                     done, done == 0, "returns 0 all the same");
        return ZV_DONE;
    }
    if (type < 0 || type > lastImageType) {
        log::trace() << "type " << type << " has no action: returns 0";
        return ZV_DONE;
    }

    sdk::ImageAdjustRequest request{};
    request.target = static_cast<std::uint32_t>(target);
    request.parameter = static_cast<std::uint32_t>(type - 1);
    request.level = imageLevels[levelStep - 1];
    const sdk::Bool done =
        NET_DVR_RemoteControl(sdkUserId, sdk::imageAdjustCommand, &request, sizeof request);
    log::sdkCall("NET_DVR_RemoteControl",
                 {{"user", sdkUserId},
                  {"command", sdk::imageAdjustCommand},
                  log::fields("input", request),
                  {"inputSize", sizeof request}},
                 done, done == 0);
    return done != 0 ? ZV_DONE : ZV_FAILED;
}

int captureJpeg(std::int32_t sdkUserId, const StreamHandle& stream, const char* fileName,
                std::int32_t channel) {
    if (!hasSdkStream(stream)) return ZV_FAILED;
    sdk::JpegRequest request{sdk::jpegSize, sdk::jpegQuality};
    const sdk::Bool done =
        NET_DVR_CaptureJPEGPicture(sdkUserId, channel, &request, const_cast<char*>(fileName));
    if (done != 0) {
        log::sdkCall("NET_DVR_CaptureJPEGPicture",
                     {{"user", sdkUserId},
                      {"channel", channel},
                      log::fields("request", request),
                      {"fileName", fileName}},
                     done, false);
        return ZV_DONE;
    }
    // A refusal must never read as success, also when the SDK names no code.
    const std::uint32_t code = NET_DVR_GetLastError();
    log::sdkRefusal("NET_DVR_CaptureJPEGPicture",
                    {{"user", sdkUserId},
                     {"channel", channel},
                     log::fields("request", request),
                     {"fileName", fileName}},
                    done, code, "the error code is the result");
    return code != 0 ? static_cast<int>(code) : ZV_FAILED;
}

int registerDrawCallback(const StreamHandle& stream, void* drawCallback, void* drawUser) {
    if (!hasSdkStream(stream)) return ZV_FAILED;
    const sdk::Bool done = NET_DVR_RigisterDrawFun(stream.sdkHandle, drawCallback, drawUser);
    log::sdkCall("NET_DVR_RigisterDrawFun",
                 {{"playHandle", stream.sdkHandle}, {"callback", drawCallback}, {"user", drawUser}},
                 done, done == 0);
    return done != 0 ? ZV_DONE : ZV_FAILED;
}

}  // namespace zv
