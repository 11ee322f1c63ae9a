#include "core/log/field_log.h"

#include <cstring>
#include <mutex>

#include "core/log/address_text.h"
#include "core/log/line_stamp.h"
#include "core/log/log_sink.h"
#include "core/platform.h"

namespace zv::log {

namespace detail {
std::atomic<int> activeLevel{unread};
}  // namespace detail

namespace {

constexpr char defaultEntry[] = "plug-in";

// Constant-initialised: nothing runs when the library loads.
std::mutex settingsMutex;
LogSink sink;

void applyLocked(const LogSettings& settings) {
    sink.configure(settings);
    detail::activeLevel.store(static_cast<int>(settings.level), std::memory_order_release);
}

}  // namespace

int detail::readSettings() noexcept {
    std::lock_guard<std::mutex> lock(settingsMutex);
    const int level = activeLevel.load(std::memory_order_acquire);
    if (level != unread) return level;
    const LogSettings settings = settingsFromEnvironment();
    applyLocked(settings);
    return static_cast<int>(settings.level);
}

void apply(const LogSettings& settings) noexcept {
    std::lock_guard<std::mutex> lock(settingsMutex);
    sink.flushRepeats();
    applyLocked(settings);
}

void flushRepeats() noexcept {
    if (enabled(LogLevel::error)) sink.flushRepeats();
}

void flushAtExit() noexcept {
    // Settings never read are not read now.
    const int level = detail::activeLevel.load(std::memory_order_acquire);
    if (level != detail::unread && level != static_cast<int>(LogLevel::off)) sink.flushAtExit();
}

void EntryScope::enter(const char* entry) noexcept {
    const char*& threadEntry = threadState().logEntry;
    previous = threadEntry;
    threadEntry = entry;
}

void EntryScope::leave() noexcept { threadState().logEntry = previous; }

const char* currentEntry() noexcept {
    const char* entry = threadState().logEntry;
    return entry != nullptr ? entry : defaultEntry;
}

StreamScope::StreamScope(const void* streamHandle, std::int32_t streamChannel) noexcept
    : handle(streamHandle), channel(streamChannel), active(enabled(LogLevel::error)) {
    if (!active) return;
    const void*& threadStream = threadState().logStream;
    previous = static_cast<const StreamScope*>(threadStream);
    threadStream = this;
}

StreamScope::~StreamScope() {
    if (active) threadState().logStream = previous;
}

Line::Line(LogLevel level) noexcept {
    if (enabled(level)) begin(level, currentEntry());
}

void Line::begin(LogLevel level, const char* entry) {
    isActive = true;
    thread = currentThreadId();
    writeStampWithoutTime(line, thread);
    bodyFrom = line.size();
    line.text(levelName(level)).text(" ").text(entry).text(": ");
    if (const auto* stream = static_cast<const StreamScope*>(threadState().logStream)) {
        line.text("stream=").address(stream->handle);
        line.text(" of channel ").number(stream->channel).text(": ");
    }
    headSize = line.size() - bodyFrom;
}

Line::~Line() {
    if (!isActive) return;
    line.finish();
    sink.write(line, bodyFrom, headSize, thread);
}

Line& Line::operator<<(const Quoted& text) {
    if (!isActive) return *this;
    line.quoted(text.text);
    return *this;
}

Line& Line::operator<<(const DeviceAddress& address) {
    if (!isActive) return *this;
    if (!address.hostOnly)
        writeDeviceAddress(line, address.text);
    else if (address.text == nullptr)
        line.quoted(nullptr);
    else
        writeDeviceHost(line, address.text, std::strlen(address.text));
    return *this;
}

Line& Line::operator<<(const Address& pointer) {
    if (isActive) line.address(pointer.pointer);
    return *this;
}

Line& Line::operator<<(const Arg& arg) {
    if (isActive) arg.appendTo(line);
    return *this;
}

Line& Line::operator<<(std::initializer_list<Arg> args) {
    if (isActive) appendArgs(line, args);
    return *this;
}

}  // namespace zv::log
