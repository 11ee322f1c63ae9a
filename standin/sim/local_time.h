#pragma once
// Local calendar time of the simulated device's clocks, in the vendor's
// calendar record (full year, month from 1).
#include <cstdint>
#include <optional>

#include "core/sdk/hcnetsdk.h"

namespace zvsim::sim {

std::optional<std::int64_t> secondsOf(const zv::sdk::DeviceTime& time);
zv::sdk::DeviceTime deviceTimeOf(std::int64_t seconds);

}  // namespace zvsim::sim
