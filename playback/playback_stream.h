#pragma once
#include <cstdint>

#include "plugin/device_login.h"
#include "plugin/stream_handle.h"

namespace zv {

// Starts playback of one channel's recordings between two host times.
StreamHandle* openPlayback(const DeviceLogin* login, const char* channel, std::uint32_t startTime,
                           std::uint32_t endTime, void* window, ZvFrameCallback frameCallback,
                           void* userData);
void closePlayback(StreamHandle* stream);

}  // namespace zv
