#include "core/platform.h"

#include <ctime>

#if defined(_WIN32)
#include <windows.h>
#else
#include <chrono>
#include <thread>
// Natively the debugger output is provided by the stand-in libraries, which
// keep the text for tests to read.
extern "C" void OutputDebugStringA(const char* text);
#endif

namespace zv {

namespace {

std::tm toTm(const LocalTime& fields) {
    std::tm tm{};
    tm.tm_sec = fields.second;
    tm.tm_min = fields.minute;
    tm.tm_hour = fields.hour;
    tm.tm_mday = fields.day;
    tm.tm_mon = fields.month;
    tm.tm_year = fields.yearsSince1900;
    tm.tm_isdst = -1;
    return tm;
}

}  // namespace

void debugOutput(const char* text) { OutputDebugStringA(text); }

#if defined(_WIN32)

void sleepMs(unsigned milliseconds) { Sleep(milliseconds); }

bool toLocalTime(std::int64_t seconds, LocalTime& out) {
    const __time64_t value = seconds;
    std::tm tm{};
    if (_localtime64_s(&tm, &value) != 0) return false;
    out = {tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon, tm.tm_year};
    return true;
}

bool fromLocalTime(const LocalTime& fields, std::int64_t& seconds) {
    std::tm tm = toTm(fields);
    const __time64_t value = _mktime64(&tm);
    if (value < 0) return false;
    seconds = value;
    return true;
}

#else

void sleepMs(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool toLocalTime(std::int64_t seconds, LocalTime& out) {
    // The Windows runtime refuses moments before 1970; so does this target.
    if (seconds < 0) return false;
    const std::time_t value = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (localtime_r(&value, &tm) == nullptr) return false;
    out = {tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon, tm.tm_year};
    return true;
}

bool fromLocalTime(const LocalTime& fields, std::int64_t& seconds) {
    std::tm tm = toTm(fields);
    const std::time_t value = std::mktime(&tm);
    if (value < 0) return false;
    seconds = value;
    return true;
}

#endif

}  // namespace zv
