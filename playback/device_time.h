#pragma once
// Conversions between seconds since 1970-01-01 00:00:00 UTC and the SDK's
// calendar record, which holds local time of this machine.
#include <cstdint>
#include <optional>

#include "core/sdk/hcnetsdk.h"

namespace zv {

// Local calendar fields of a moment. Where the runtime cannot convert it,
// year, month and day are 0 and hour, minute and second have all bits set.
sdk::DeviceTime toDeviceTime(std::int64_t seconds);

// Host times are unsigned 32-bit counts: widened without sign extension,
// every value is a moment between 1970 and 2106.
inline sdk::DeviceTime hostTimeToDeviceTime(std::uint32_t hostTime) {
    return toDeviceTime(static_cast<std::int64_t>(hostTime));
}

// The moment local calendar fields name, with daylight saving left to the
// runtime and a day past the month's end carried into the next month.
// Empty for fields out of range and for moments the runtime cannot convert,
// which includes every moment before 1970.
std::optional<std::int64_t> fromDeviceTime(const sdk::DeviceTime& time);

}  // namespace zv
