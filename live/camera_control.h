#pragma once
#include <cstdint>

#include "core/stream_handle.h"

namespace zv {

// Pan-tilt-zoom motion: ZV_DONE or ZV_FAILED.
int ptzControl(const StreamHandle& stream, std::int32_t code, std::int32_t value);
// Presets (selector 0) and cruise tours: the SDK's own truth value.
int ptzPresetAndCruise(const StreamHandle& stream, std::int32_t selector, std::int32_t code,
                       std::int32_t value, std::int32_t cruiseRoute, std::int32_t cruisePoint);
// Client picture reset (type 0) or a device picture parameter (types 1 to 6)
// of the device the SDK user id names (noSdkUser goes to the SDK as it is):
// ZV_DONE, ZV_FAILED, or ZV_LEVEL_OUT_OF_RANGE for a level step outside 1 to 10.
int remoteControl(std::int32_t sdkUserId, const StreamHandle& stream, std::int32_t type,
                  std::int32_t target, std::int32_t levelStep);
// JPEG snapshot of a device channel into a file: ZV_DONE, ZV_FAILED (no SDK
// stream), else the SDK's error code.
int captureJpeg(std::int32_t sdkUserId, const StreamHandle& stream, const char* fileName,
                std::int32_t channel);
// Hands the host's drawing callback to the SDK unchanged: ZV_DONE or ZV_FAILED.
int registerDrawCallback(const StreamHandle& stream, void* drawCallback, void* drawUser);

}  // namespace zv
