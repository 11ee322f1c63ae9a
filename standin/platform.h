#pragma once
// The few system services the stand-ins use, behind one file: local calendar
// time for the simulated device's clocks. The same file also captures the
// plug-in's debugger output for zvsim_debugText (on Windows by watching the
// debugger channel, natively by standing in for its output function).
#include <cstdint>
#include <ctime>

namespace zvsim::platform {

// Seconds since 1970 of local calendar fields, as std::mktime reads them
// (64-bit on every target); negative when the runtime cannot convert them.
std::int64_t secondsOfLocal(std::tm& fields);

// The local calendar fields of seconds since 1970; false when the runtime
// cannot convert them.
bool localFieldsOf(std::int64_t seconds, std::tm& fields);

}  // namespace zvsim::platform
