#pragma once
// The field log's three settings, read from the environment once per process:
// ZV_LOG (off, error, info, trace), ZV_LOG_FILE (a path; without it lines go
// to the debugger output) and ZV_LOG_MAX_KB (the file's size cap).
#include <cstddef>
#include <cstdint>

#include "core/log/log_level.h"

namespace zv::log {

constexpr char levelSetting[] = "ZV_LOG";
constexpr char fileSetting[] = "ZV_LOG_FILE";
constexpr char maxKbSetting[] = "ZV_LOG_MAX_KB";

constexpr std::uint64_t defaultMaxKb = 10240;
constexpr std::uint64_t largestMaxKb = 4194304;  // 4 GiB
// Room for the file's path, and for the same path with ".1" appended.
constexpr std::size_t pathCapacity = 1024;
constexpr std::size_t longestPath = pathCapacity - sizeof(".1");
// A line repeated without end still has its count written this often.
constexpr std::uint32_t defaultRepeatIntervalMs = 60000;

struct LogSettings {
    LogLevel level = LogLevel::off;
    char filePath[pathCapacity] = {};  // empty: the debugger output
    // A path longer than longestPath: its length. The lines go to the
    // debugger output, after a notice there.
    std::size_t tooLongPathSize = 0;
    std::uint64_t maxBytes = defaultMaxKb * 1024;
    // Programs that check the log may shorten the interval or give a clock
    // of their own (microseconds; null: the system's steady clock).
    std::uint32_t repeatIntervalMs = defaultRepeatIntervalMs;
    std::int64_t (*steadyClock)() = nullptr;
};

// The settings the three texts give; a null text is an absent setting. An
// unknown level, or a size that is not a whole number of 1 to largestMaxKb
// kilobytes, leaves logging off. A path too long to hold leaves the lines
// to the debugger output.
LogSettings settingsFrom(const char* level, const char* filePath, const char* maxKb);

// The settings of this process's environment.
LogSettings settingsFromEnvironment();

}  // namespace zv::log
