#pragma once
#include <cstdint>

#include "core/device_login.h"
#include "core/stream_handle.h"

namespace zv {

// Opens a live stream of one channel; with a frame callback the stream is
// decoded by the plug-in and every frame reaches the callback. The optional
// status receives ZV_OPEN_DONE, ZV_OPEN_NOTHING (no memory for the record)
// or ZV_OPEN_REFUSED (the SDK refused the live stream).
StreamHandle* openLive(const DeviceLogin& login, std::int32_t channel, void* window,
                       ZvFrameCallback frameCallback, std::int32_t* status, void* userData);
// Stops the stream and its decoding, then frees the record.
void closeLive(StreamHandle& stream);

}  // namespace zv
