#pragma once
#include <cstdint>

#include "plugin/device_login.h"

namespace zv {

// Writes the device's channel catalogue as XML text into the host's buffer:
// 0 copied, 1 buffer too small, -1 any other failure.
int queryDevice(const DeviceLogin& login, char* buffer, std::uint32_t capacity,
                std::uint32_t* length);

}  // namespace zv
