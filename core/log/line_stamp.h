#pragma once
// The start of every log line: the UTC time to the millisecond and the
// thread, for example "2026-03-01T10:00:00.125Z 4242 ".
#include <cstddef>
#include <cstdint>

#include "core/log/line_text.h"

namespace zv::log {

// Bytes of the time at the start of a line ("2026-03-01T10:00:00.125Z").
constexpr std::size_t timeSize = 24;

// Writes the current time and the calling thread's number, each followed by a blank.
void writeStamp(LineText& line);
// The same with a given thread's number.
void writeStamp(LineText& line, std::uint64_t thread);
// Writes timeSize bytes in place of the time, to be set by setTime(), and
// the thread's number.
void writeStampWithoutTime(LineText& line, std::uint64_t thread);
// Writes the current time over the first timeSize bytes of a stamped line.
void setTime(LineText& line);

// Writes a moment given in seconds since 1970 as UTC, "2026-03-01T10:00:00Z";
// a moment the runtime cannot convert as its number of seconds.
void writeUtc(LineText& line, std::int64_t seconds);

}  // namespace zv::log
