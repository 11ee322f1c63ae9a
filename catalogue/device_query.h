#pragma once
#include <cstdint>

#include "core/device_login.h"
#include "zvplugin.h"

namespace zv {

// Writes the device's channel catalogue as XML text into the host's buffer:
// ZV_DONE copied, ZV_BUFFER_TOO_SMALL, ZV_FAILED for any other failure.
int queryDevice(const DeviceLogin& login, char* buffer, std::uint32_t capacity,
                std::uint32_t* length);

}  // namespace zv
