#include "core/log/line_stamp.h"

#include <cstring>

#include "core/platform.h"

namespace zv::log {

namespace {

void writeCalendar(LineText& line, const UtcTime& time) {
    line.padded(static_cast<std::uint64_t>(time.year), 4).text("-");
    line.padded(static_cast<std::uint64_t>(time.month), 2).text("-");
    line.padded(static_cast<std::uint64_t>(time.day), 2).text("T");
    line.padded(static_cast<std::uint64_t>(time.hour), 2).text(":");
    line.padded(static_cast<std::uint64_t>(time.minute), 2).text(":");
    line.padded(static_cast<std::uint64_t>(time.second), 2);
}

void writeTime(LineText& line) {
    const UtcTime now = utcNow();
    writeCalendar(line, now);
    line.text(".").padded(static_cast<std::uint64_t>(now.millisecond), 3).text("Z");
}

}  // namespace

void writeStamp(LineText& line) { writeStamp(line, currentThreadId()); }

void writeStamp(LineText& line, std::uint64_t thread) {
    writeTime(line);
    line.text(" ").unsignedNumber(thread).text(" ");
}

void writeStampWithoutTime(LineText& line, std::uint64_t thread) {
    line.text("0000-00-00T00:00:00.000Z ").unsignedNumber(thread).text(" ");
}

void setTime(LineText& line) {
    LineText time;
    writeTime(time);
    if (time.size() == timeSize && line.size() >= timeSize)
        std::memcpy(line.time(), time.data(), timeSize);
}

void writeUtc(LineText& line, std::int64_t seconds) {
    UtcTime time;
    if (!toUtcTime(seconds, time) || time.year < 0 || time.year > 9999) {
        line.number(seconds);
        return;
    }
    writeCalendar(line, time);
    line.text("Z");
}

}  // namespace zv::log
