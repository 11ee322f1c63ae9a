#include "standin/sim/local_time.h"

#include <ctime>

#include "standin/platform.h"

namespace zvsim::sim {

std::optional<std::int64_t> secondsOf(const zv::sdk::DeviceTime& time) {
    if (time.year < 1970 || time.year > 3000 || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > 31 || time.hour > 23 || time.minute > 59 || time.second > 59)
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = static_cast<int>(time.year) - 1900;
    fields.tm_mon = static_cast<int>(time.month) - 1;
    fields.tm_mday = static_cast<int>(time.day);
    fields.tm_hour = static_cast<int>(time.hour);
    fields.tm_min = static_cast<int>(time.minute);
    fields.tm_sec = static_cast<int>(time.second);
    fields.tm_isdst = -1;
    const std::int64_t seconds = platform::secondsOfLocal(fields);
    if (seconds < 0) return std::nullopt;
    return seconds;
}

zv::sdk::DeviceTime deviceTimeOf(std::int64_t seconds) {
    std::tm fields{};
    if (!platform::localFieldsOf(seconds, fields)) return {};
    return {static_cast<std::uint32_t>(fields.tm_year + 1900),
            static_cast<std::uint32_t>(fields.tm_mon + 1),
            static_cast<std::uint32_t>(fields.tm_mday),
            static_cast<std::uint32_t>(fields.tm_hour),
            static_cast<std::uint32_t>(fields.tm_min),
            static_cast<std::uint32_t>(fields.tm_sec)};
}

}  // namespace zvsim::sim
