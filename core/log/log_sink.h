#pragma once
// Where the field log's lines go: a file (with its size cap) or the debugger
// output, one write per line. The lock is held only while a line gets its
// time, is compared with the one before and is written, so the times of the
// lines are in order. A line of the same thread whose level, entry point and message
// equal the line written just before is not written again; one line with the
// count, under that thread's number, follows when a different line comes,
// flushRepeats() is called, or a repeat comes a repeat interval or more after
// the line was written (then that repeat is written whole again after it).
//
// Rotation: a line that would take the file past its cap first renames the
// file to PATH.1 (replacing an older one) and starts a new file. When the
// system refuses the rename (another process holds the file), the line goes
// to the same file and the rename is tried again once the file has grown by
// another cap, or 64 KiB if that is less. No line is lost either way.
#include <cstdint>
#include <mutex>

#include "core/log/line_stamp.h"
#include "core/log/line_text.h"
#include "core/log/log_settings.h"
#include "core/platform.h"

namespace zv::log {

class LogSink {
public:
    // Lines go where the settings say from now on; an open file is closed
    // first. A file that cannot be opened leaves the lines to the debugger
    // output, after a line there that says so.
    void configure(const LogSettings& settings) noexcept;

    // Writes one finished line of the given thread, its time set here
    // (writeStampWithoutTime). Its body, which repeats are compared by,
    // begins at bodyFrom; its first headSize bytes from there are the level
    // and the entry point.
    void write(LineText& line, std::size_t bodyFrom, std::size_t headSize,
               std::uint64_t thread) noexcept;

    // Writes the count of the repeats held back, if there are any.
    void flushRepeats() noexcept;
    // The same when the library is unloaded or the process ends, when a
    // thread that the system ended may still hold the lock: a lock that
    // stays held is given up on, with the count.
    void flushAtExit() noexcept;

private:
    void emit(const LineText& line);
    void writeFile(const LineText& line);
    void rotate();
    void useDebuggerOutput(const char* why);
    void writeRepeatCount();
    std::int64_t now() const;

    std::mutex mutex;
    bool toFile = false;
    AppendFile file;
    char path[pathCapacity] = {};
    char rotatedPath[pathCapacity] = {};
    std::uint64_t maxBytes = 0;
    std::uint64_t nextRotationTry = 0;  // file size before which no rename is tried again

    char lastBody[lineCapacity] = {};
    std::size_t lastBodySize = 0;
    std::size_t lastHeadSize = 0;
    std::uint64_t lastThread = 0;
    std::int64_t lastWrittenUs = 0;  // on the steady clock
    std::uint64_t repeats = 0;
    char lastRepeatTime[timeSize] = {};
    std::int64_t repeatIntervalUs = std::int64_t{defaultRepeatIntervalMs} * 1000;
    std::int64_t (*steadyClock)() = nullptr;
};

}  // namespace zv::log
