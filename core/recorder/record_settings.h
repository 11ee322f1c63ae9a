#pragma once
// The field recording's two settings, read from the environment once per
// process: ZV_RECORD (the recording's path; without it nothing is recorded)
// and ZV_RECORD_MAX_MB (its size cap).
#include <cstddef>
#include <cstdint>

namespace zv::record {

constexpr char pathSetting[] = "ZV_RECORD";
constexpr char maxMbSetting[] = "ZV_RECORD_MAX_MB";

constexpr std::uint64_t defaultMaxMb = 1024;
constexpr std::uint64_t largestMaxMb = 1048576;  // 1 TiB
// Room for the path, and for it with a number appended (".99").
constexpr std::size_t pathCapacity = 1024;
constexpr std::size_t suffixRoom = sizeof(".99");

struct RecordSettings {
    char path[pathCapacity] = {};  // empty: no recording
    std::uint64_t maxBytes = defaultMaxMb * 1024 * 1024;
};

// The settings the two texts give; a null text is an absent setting. A size
// that is not a whole number of 1 to largestMaxMb megabytes, or a path too
// long to hold, leaves recording off.
RecordSettings settingsFrom(const char* path, const char* maxMb);

// The settings of this process's environment.
RecordSettings settingsFromEnvironment();

}  // namespace zv::record
