#include "core/recorder/record_settings.h"

#include <cstring>

#include "core/decimal_text.h"
#include "core/platform.h"

namespace zv::record {

RecordSettings settingsFrom(const char* path, const char* maxMb) {
    RecordSettings settings;
    if (path == nullptr || *path == '\0') return settings;
    std::uint64_t megabytes = defaultMaxMb;
    if (maxMb != nullptr && !parseWholeNumber(maxMb, largestMaxMb, megabytes)) return settings;
    const std::size_t length = std::strlen(path);
    if (length + suffixRoom > pathCapacity) return settings;
    std::memcpy(settings.path, path, length + 1);
    settings.maxBytes = megabytes * 1024 * 1024;
    return settings;
}

RecordSettings settingsFromEnvironment() {
    char path[pathCapacity];
    char maxMb[32];
    const EnvironmentValue pathValue = environmentText(pathSetting, path, sizeof path);
    const EnvironmentValue maxMbValue = environmentText(maxMbSetting, maxMb, sizeof maxMb);
    // A value too long to hold is no path that can be kept, no size.
    if (pathValue != EnvironmentValue::copied || maxMbValue == EnvironmentValue::tooLong)
        return settingsFrom(nullptr, nullptr);
    return settingsFrom(path, maxMbValue == EnvironmentValue::copied ? maxMb : nullptr);
}

}  // namespace zv::record
