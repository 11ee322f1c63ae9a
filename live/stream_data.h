#pragma once
#include <cstdint>

#include "core/sdk/vendor_api.h"

namespace zv {

constexpr unsigned retryIntervalMs = 10;

// The SDK's raw-data callback of a decoded live stream; the user value is
// the stream's StreamHandle. Every header restarts the decoder on a fresh
// port; every packet, the header included, is then fed to that port.
void ZV_VENDOR_CALL onStreamData(std::int32_t playHandle, std::uint32_t dataType,
                                 std::uint8_t* buffer, std::uint32_t size, void* user) noexcept;

}  // namespace zv
