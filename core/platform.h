#pragma once
// The few operating-system services the plug-in uses. This is the only place
// that knows which platform it runs on.
#include <cstdint>

namespace zv {

// Whether the runtime's formatted print follows C99 ("%lld", every digit of
// "%f"). On mingw only its own print does (the libstdc++ configuration turns
// it on), not msvcrt's.
#if defined(__MINGW32__) && !(defined(__USE_MINGW_ANSI_STDIO) && __USE_MINGW_ANSI_STDIO)
constexpr bool standardFormattedPrint = false;
#else
constexpr bool standardFormattedPrint = true;
#endif

// Local calendar fields, as the runtime's broken-down time holds them
// (year counted from 1900, month from 0).
struct LocalTime {
    int second = 0;
    int minute = 0;
    int hour = 0;
    int day = 0;
    int month = 0;
    int yearsSince1900 = 0;
};

// Writes one text to the debugger output.
void debugOutput(const char* text);

// Blocks the calling thread for the given number of milliseconds.
void sleepMs(unsigned milliseconds);

// Converts seconds since 1970-01-01 00:00:00 UTC to local calendar fields.
// Both targets use 64-bit time, so moments past 2038 convert; a moment
// before 1970 counts as a failure on every target.
bool toLocalTime(std::int64_t seconds, LocalTime& out);

// Converts local calendar fields to seconds since 1970, letting the runtime
// decide on daylight saving; out-of-range days carry into the next month.
// A moment before 1970 counts as a failure on every target.
bool fromLocalTime(const LocalTime& fields, std::int64_t& seconds);

}  // namespace zv
