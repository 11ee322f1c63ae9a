#include "core/log/log_settings.h"

#include <cstring>
#include <initializer_list>

#include "core/decimal_text.h"
#include "core/platform.h"

namespace zv::log {

namespace {

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameWord(const char* text, const char* word) {
    for (; *text != '\0' && *word != '\0'; ++text, ++word)
        if (lowerCase(*text) != *word) return false;
    return *text == '\0' && *word == '\0';
}

bool parseLevel(const char* text, LogLevel& level) {
    for (LogLevel candidate : {LogLevel::off, LogLevel::error, LogLevel::info, LogLevel::trace}) {
        if (sameWord(text, levelName(candidate))) {
            level = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace

LogSettings settingsFrom(const char* level, const char* filePath, const char* maxKb) {
    LogSettings settings;
    LogLevel wanted = LogLevel::off;
    if (level == nullptr || !parseLevel(level, wanted) || wanted == LogLevel::off) return settings;
    std::uint64_t kilobytes = defaultMaxKb;
    if (maxKb != nullptr && !parseWholeNumber(maxKb, largestMaxKb, kilobytes)) return settings;
    if (filePath != nullptr && *filePath != '\0') {
        const std::size_t length = std::strlen(filePath);
        if (length > longestPath)
            settings.tooLongPathSize = length;
        else
            std::memcpy(settings.filePath, filePath, length + 1);
    }
    settings.maxBytes = kilobytes * 1024;
    settings.level = wanted;
    return settings;
}

LogSettings settingsFromEnvironment() {
    char level[16];
    char path[pathCapacity];
    char maxKb[32];
    std::size_t pathLength = 0;
    const EnvironmentValue levelValue = environmentText(levelSetting, level, sizeof level);
    const EnvironmentValue pathValue = environmentText(fileSetting, path, sizeof path, &pathLength);
    const EnvironmentValue maxKbValue = environmentText(maxKbSetting, maxKb, sizeof maxKb);
    // A level or size too long to hold is none; a path too long to hold is
    // one the log cannot use.
    if (levelValue != EnvironmentValue::copied || maxKbValue == EnvironmentValue::tooLong)
        return settingsFrom(nullptr, nullptr, nullptr);
    LogSettings settings =
        settingsFrom(level, pathValue == EnvironmentValue::copied ? path : nullptr,
                     maxKbValue == EnvironmentValue::copied ? maxKb : nullptr);
    if (pathValue == EnvironmentValue::tooLong && settings.level != LogLevel::off)
        settings.tooLongPathSize = pathLength;
    return settings;
}

}  // namespace zv::log
