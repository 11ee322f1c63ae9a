#include "playback/device_time.h"

#include "core/platform.h"

namespace zv {

namespace {

constexpr std::uint32_t allBits = 0xFFFFFFFFu;

bool inRange(const sdk::DeviceTime& time) {
    // The year is compared as signed, the other fields as unsigned, so a
    // field with its top bit set is out of range. Any day up to 31 passes
    // whatever the month, as in 1.0, so hosts see the positions they saw.
    return static_cast<std::int32_t>(time.year) >= 1900 && time.month >= 1 && time.month <= 12 &&
           time.day >= 1 && time.day <= 31 && time.hour <= 23 && time.minute <= 59 &&
           time.second <= 59;
}

}  // namespace

sdk::DeviceTime toDeviceTime(std::int64_t seconds) {
    LocalTime local;
    // 1.0's fields for a moment it could not convert, sent to the vendor as
    // they are: kept so that the vendor sees what it saw from 1.0.
    if (!toLocalTime(seconds, local)) return {0, 0, 0, allBits, allBits, allBits};
    return {static_cast<std::uint32_t>(local.yearsSince1900 + 1900),
            static_cast<std::uint32_t>(local.month + 1),
            static_cast<std::uint32_t>(local.day),
            static_cast<std::uint32_t>(local.hour),
            static_cast<std::uint32_t>(local.minute),
            static_cast<std::uint32_t>(local.second)};
}

std::optional<std::int64_t> fromDeviceTime(const sdk::DeviceTime& time) {
    if (!inRange(time)) return std::nullopt;
    LocalTime local;
    local.yearsSince1900 = static_cast<int>(static_cast<std::int32_t>(time.year) - 1900);
    local.month = static_cast<int>(time.month) - 1;
    local.day = static_cast<int>(time.day);
    local.hour = static_cast<int>(time.hour);
    local.minute = static_cast<int>(time.minute);
    local.second = static_cast<int>(time.second);
    std::int64_t seconds = 0;
    if (!fromLocalTime(local, seconds)) return std::nullopt;
    return seconds;
}

}  // namespace zv
