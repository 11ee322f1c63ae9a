#include "core/log/log_sink.h"

#include <algorithm>
#include <cstring>

namespace zv::log {

namespace {

constexpr std::uint64_t largestRotationRetryStep = 64 * 1024;
constexpr char sinkPart[] = "error log: ";

}  // namespace

void LogSink::configure(const LogSettings& settings) noexcept {
    std::lock_guard<std::mutex> lock(mutex);
    file.close();
    toFile = false;
    repeats = 0;
    lastBodySize = 0;
    maxBytes = settings.maxBytes;
    nextRotationTry = 0;
    repeatIntervalUs = std::int64_t{settings.repeatIntervalMs} * 1000;
    steadyClock = settings.steadyClock;
    if (settings.tooLongPathSize != 0) {
        LineText notice;
        writeStamp(notice);
        notice.text(sinkPart).text("the file path of ").unsignedNumber(settings.tooLongPathSize);
        notice.text(" bytes is too long (at most ").unsignedNumber(longestPath);
        notice.text("): the lines go to the debugger output");
        notice.finish();
        debugOutput(notice.data());
        return;
    }
    if (settings.filePath[0] == '\0') return;
    const std::size_t length = std::strlen(settings.filePath);
    std::memcpy(path, settings.filePath, length + 1);
    std::memcpy(rotatedPath, settings.filePath, length);
    std::memcpy(rotatedPath + length, ".1", sizeof(".1"));
    if (file.open(path))
        toFile = true;
    else
        useDebuggerOutput("cannot be opened");
}

void LogSink::useDebuggerOutput(const char* why) {
    toFile = false;
    LineText notice;
    writeStamp(notice);
    notice.text(sinkPart).text("the file ").quoted(path).text(" ").text(why);
    notice.text(" (system error ").unsignedNumber(file.lastError());
    notice.text("): the lines go to the debugger output");
    notice.finish();
    debugOutput(notice.data());
}

std::int64_t LogSink::now() const {
    return steadyClock != nullptr ? steadyClock() : steadyMicroseconds();
}

void LogSink::write(LineText& line, std::size_t bodyFrom, std::size_t headSize,
                    std::uint64_t thread) noexcept {
    const char* body = line.data(bodyFrom);
    const std::size_t bodySize = line.size() - bodyFrom;
    std::lock_guard<std::mutex> lock(mutex);
    const std::int64_t nowUs = now();
    const bool repeated = thread == lastThread && bodySize == lastBodySize &&
                          std::memcmp(body, lastBody, bodySize) == 0;
    if (repeated && nowUs - lastWrittenUs < repeatIntervalUs) {
        ++repeats;
        setTime(line);
        std::memcpy(lastRepeatTime, line.data(), timeSize);
        return;
    }
    // A different line, or one repeated for an interval: the count so far
    // first, then the line itself.
    writeRepeatCount();
    setTime(line);
    emit(line);
    lastWrittenUs = nowUs;
    if (repeated) return;
    std::memcpy(lastBody, body, bodySize);
    lastBodySize = bodySize;
    lastHeadSize = headSize;
    lastThread = thread;
}

void LogSink::flushRepeats() noexcept {
    std::lock_guard<std::mutex> lock(mutex);
    writeRepeatCount();
    lastBodySize = 0;  // a repeat after this starts a new count
}

void LogSink::flushAtExit() noexcept {
    constexpr int tries = 50;
    for (int i = 0; i < tries; ++i) {
        if (mutex.try_lock()) {
            writeRepeatCount();
            lastBodySize = 0;
            mutex.unlock();
            return;
        }
        sleepMs(1);
    }
}

void LogSink::writeRepeatCount() {
    if (repeats == 0) return;
    LineText count;
    writeStamp(count, lastThread);
    count.text(lastBody, lastHeadSize).text("the line above came ").unsignedNumber(repeats);
    count.text(repeats == 1 ? " more time, the last at " : " more times, the last at ");
    count.text(lastRepeatTime, timeSize);
    count.finish();
    emit(count);
    repeats = 0;
}

void LogSink::emit(const LineText& line) {
    if (toFile)
        writeFile(line);
    else
        debugOutput(line.data());
}

void LogSink::writeFile(const LineText& line) {
    // Only a regular file is capped: renaming a device such as the null
    // device would put an ordinary file in its place.
    const std::uint64_t size = file.size();
    if (file.isRegularFile() && size > 0 && size + line.size() > maxBytes &&
        size >= nextRotationTry)
        rotate();
    if (!toFile) {
        debugOutput(line.data());
        return;
    }
    // A file that refuses a line (a full disk) gets no more: this line and
    // every later one go to the debugger output, after the notice.
    if (file.write(line.data(), line.size())) return;
    useDebuggerOutput("cannot be written");
    file.close();
    debugOutput(line.data());
}

void LogSink::rotate() {
    const std::uint64_t size = file.size();
    file.close();
    std::uint32_t refusal = 0;
    if (replaceFile(path, rotatedPath, refusal))
        nextRotationTry = 0;
    else  // the same file goes on; the rename waits until it has grown further
        nextRotationTry = size + std::min(maxBytes, largestRotationRetryStep);
    if (!file.open(path)) useDebuggerOutput("cannot be opened again after its rotation");
}

}  // namespace zv::log
