#pragma once
#include <cstdint>

#include "plugin/device_login.h"
#include "plugin/stream_handle.h"

namespace zv {

int ptzControl(const StreamHandle* stream, std::int32_t code, std::int32_t value);
int ptzPresetAndCruise(const StreamHandle& stream, std::int32_t selector, std::int32_t code,
                       std::int32_t value, std::int32_t cruiseRoute, std::int32_t cruisePoint);
int remoteControl(const DeviceLogin* login, const StreamHandle* stream, std::int32_t type,
                  std::int32_t target, std::int32_t levelStep);
int captureJpeg(const DeviceLogin* login, const StreamHandle* stream, const char* fileName,
                std::int32_t channel);
int registerDrawCallback(const StreamHandle* stream, void* drawCallback, void* drawUser);

}  // namespace zv
