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

struct LogSettings {
    LogLevel level = LogLevel::off;
    char filePath[pathCapacity] = {};  // empty: the debugger output
    std::uint64_t maxBytes = defaultMaxKb * 1024;
};

// The settings the three texts give; a null text is an absent setting. An
// unknown level, or a size that is not a whole number of 1 to largestMaxKb
// kilobytes, leaves logging off; so does a path too long to hold.
LogSettings settingsFrom(const char* level, const char* filePath, const char* maxKb);

// The settings of this process's environment.
LogSettings settingsFromEnvironment();

}  // namespace zv::log
