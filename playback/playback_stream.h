#pragma once
#include <cstdint>

#include "core/device_login.h"
#include "core/stream_handle.h"

namespace zv {

// Starts playback of one channel's recordings between two host times, drawn
// by the SDK into the window. The channel text must be present. Returns null
// when there is no memory for the record or the SDK refuses the playback;
// nothing is kept then.
StreamHandle* openPlayback(const DeviceLogin& login, const char* channel, std::uint32_t startTime,
                           std::uint32_t endTime, void* window, ZvFrameCallback frameCallback,
                           void* userData);

// Stops the SDK's playback and frees the record.
void closePlayback(StreamHandle& stream);

}  // namespace zv
