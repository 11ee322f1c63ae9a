#include "core/log/line_stamp.h"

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

}  // namespace

void writeStamp(LineText& line) {
    const UtcTime now = utcNow();
    writeCalendar(line, now);
    line.text(".").padded(static_cast<std::uint64_t>(now.millisecond), 3).text("Z ");
    line.unsignedNumber(currentThreadId()).text(" ");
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
