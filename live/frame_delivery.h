#pragma once
#include <cstdint>

#include "core/sdk/playctrl.h"
#include "zvplugin.h"

namespace zv {

// The host's descriptor of one decoded frame. Addresses point into the
// library's buffer: nothing is copied.
FrameDescriptor describeFrame(const decoder::DecodedFrameInfo& info, char* data,
                              std::int32_t size) noexcept;

// The decoding library's decode callback; the user value is the stream's
// StreamHandle. Calls the host's frame callback once, on this thread; a frame
// without frame information (a null info) is dropped and counted instead.
void ZV_VENDOR_CALL onDecodedFrame(std::int32_t port, char* data, std::int32_t size,
                                   decoder::DecodedFrameInfo* info, void* user,
                                   std::int32_t reserved) noexcept;

}  // namespace zv
