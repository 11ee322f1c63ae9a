#pragma once
#include <cstdint>

#include "plugin/device_login.h"
#include "plugin/stream_handle.h"

namespace zv {

// Open status written through the optional status argument.
constexpr std::int32_t openNothing = -1;  // no login, or no memory for the record
constexpr std::int32_t openRefused = 2;   // the SDK refused the live stream
constexpr std::int32_t openDone = 0;

// Opens a live stream of one channel; with a frame callback the stream is
// decoded by the plug-in and every frame reaches the callback.
StreamHandle* openLive(const DeviceLogin* login, std::int32_t channel, void* window,
                       ZvFrameCallback frameCallback, std::int32_t* status, void* userData);
void closeLive(StreamHandle* stream);

}  // namespace zv
