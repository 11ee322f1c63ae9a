#include "live/camera_control.h"

#include <iterator>

#include "core/log/field_log.h"
#include "core/sdk/network_calls.h"

namespace zv {

namespace {

// Host codes 0 to 14 of pan-tilt-zoom motion, as SDK commands. Codes 4 and
// 5 both give 25: 1.0's table, which hosts send by.
constexpr std::uint32_t ptzCommands[] = {21, 22, 23, 24, 25, 25, 26, 27,
                                         28, 11, 12, 13, 14, 15, 16};

struct CodeCommand {
    std::int32_t code;
    std::uint32_t command;
};
// Host codes of presets and cruise tours; a code not listed (18 among them)
// goes unchanged, as in 1.0: hosts may send vendor commands by number.
constexpr CodeCommand presetCruiseCommands[] = {{15, 8},  {16, 9},  {17, 39}, {19, 37}, {20, 38},
                                                {21, 33}, {22, 32}, {23, 31}, {24, 30}, {25, 43}};

// The level sent for each host level step 1 to 10: 1.0's uneven steps (25
// apart, then 32, and 255 for the last), kept so a step looks as it did.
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
    if (!sdk::ptzControl(stream.sdkHandle, command, static_cast<std::uint32_t>(value)))
        return ZV_FAILED;
    return ZV_DONE;
}

int ptzPresetAndCruise(const StreamHandle& stream, std::int32_t selector, std::int32_t code,
                       std::int32_t value, std::int32_t cruiseRoute, std::int32_t cruisePoint) {
    const std::uint32_t command = presetCruiseCommand(code);
    const auto sdkValue = static_cast<std::uint32_t>(value);
    // The vendor's truth value goes to the host as it is (non-zero done, 0
    // refused), unlike the other camera exports: 1.0's result, which hosts test.
    if (selector == 0) return sdk::ptzPreset(stream.sdkHandle, command, sdkValue);
    return sdk::ptzCruise(stream.sdkHandle, command, static_cast<std::uint32_t>(cruiseRoute),
                          static_cast<std::uint32_t>(cruisePoint), sdkValue);
}

int remoteControl(std::int32_t sdkUserId, const StreamHandle& stream, std::int32_t type,
                  std::int32_t target, std::int32_t levelStep) {
    if (levelStep < 1 || levelStep > static_cast<std::int32_t>(std::size(imageLevels))) {
        log::error() << "level step " << levelStep << " is outside 1 to " << std::size(imageLevels)
                     << ": nothing sent, returns -2";
        return ZV_LEVEL_OUT_OF_RANGE;
    }
    if (type == 0) {
        // The client-side picture values of this stream. Answers 0 whatever the
        // vendor says, kept from 1.0 on purpose: hosts built on it read this result.
        sdk::setVideoEffect(stream.sdkHandle, sdk::videoEffectReset, sdk::videoEffectReset,
                            sdk::videoEffectReset, sdk::videoEffectReset, "returns 0 all the same");
        return ZV_DONE;
    }
    // A type without an action is no error to 1.0's hosts: 0, nothing sent.
    if (type < 0 || type > lastImageType) {
        log::trace() << "type " << type << " has no action: returns 0";
        return ZV_DONE;
    }

    sdk::ImageAdjustRequest request{};
    request.target = static_cast<std::uint32_t>(target);
    request.parameter = static_cast<std::uint32_t>(type - 1);
    request.level = imageLevels[levelStep - 1];
    if (!sdk::adjustImage(sdkUserId, request)) return ZV_FAILED;
    return ZV_DONE;
}

int captureJpeg(std::int32_t sdkUserId, const StreamHandle& stream, const char* fileName,
                std::int32_t channel) {
    if (!hasSdkStream(stream)) return ZV_FAILED;
    sdk::JpegRequest request{sdk::jpegSize, sdk::jpegQuality};
    std::uint32_t code = 0;
    if (sdk::captureJpeg(sdkUserId, channel, request, fileName, code,
                         "the error code is the result"))
        return ZV_DONE;
    // A refusal must never read as success, also when the SDK names no code.
    return code != 0 ? static_cast<int>(code) : ZV_FAILED;
}

int registerDrawCallback(const StreamHandle& stream, void* drawCallback, void* drawUser) {
    if (!hasSdkStream(stream)) return ZV_FAILED;
    if (!sdk::registerDrawCallback(stream.sdkHandle, drawCallback, drawUser)) return ZV_FAILED;
    return ZV_DONE;
}

}  // namespace zv
