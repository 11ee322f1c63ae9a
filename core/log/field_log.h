#pragma once
// The field log: what the plug-in asked of the vendor libraries, for
// integrators at a customer's site. Off unless the environment turns it on
// (core/log/log_settings.h); the settings are read once per process, at the
// first net_init or the first event, whichever comes first.
//
// With logging off an event costs one relaxed read of the level. A line is
// formatted on the caller's stack and written in one call; only its time and
// the write take a lock. Nothing here allocates or throws.
//
//     log::error() << "code " << code << " is not a pan-tilt-zoom code";
//     log::info() << "logged in to " << log::quoted(host) << " port " << port;
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "core/log/call_args.h"
#include "core/log/line_text.h"
#include "core/log/log_level.h"
#include "core/log/log_settings.h"

namespace zv::log {

namespace detail {
// The level in force; `unread` until the settings have been read.
constexpr int unread = 255;
extern std::atomic<int> activeLevel;
int readSettings() noexcept;
}  // namespace detail

inline LogLevel currentLevel() noexcept {
    const int level = detail::activeLevel.load(std::memory_order_relaxed);
    return static_cast<LogLevel>(level != detail::unread ? level : detail::readSettings());
}

inline bool enabled(LogLevel wanted) noexcept {
    const int level = detail::activeLevel.load(std::memory_order_relaxed);
    if (static_cast<int>(wanted) > level) return false;  // off, or a lower level
    return level != detail::unread || static_cast<int>(wanted) <= detail::readSettings();
}

// Puts these settings in force in place of the environment's, for programs
// that measure or check the log itself.
void apply(const LogSettings& settings) noexcept;

// Writes the count of repeated lines held back, when a record closes.
void flushRepeats() noexcept;
// The same when the library is unloaded or the process ends.
void flushAtExit() noexcept;

// The entry point that lines name: the export being run, or the callback,
// on this thread. Lines written outside any scope name "plug-in".
// A scope made while logging is off touches nothing.
class EntryScope {
public:
    EntryScope(const char* entry, bool loggingOn) noexcept : active(loggingOn) {
        if (active) enter(entry);
    }
    ~EntryScope() {
        if (active) leave();
    }
    EntryScope(const EntryScope&) = delete;
    EntryScope& operator=(const EntryScope&) = delete;

private:
    void enter(const char* entry) noexcept;
    void leave() noexcept;

    const char* previous = nullptr;
    bool active;
};
const char* currentEntry() noexcept;

// The stream that the lines written on this thread meanwhile are about, for
// lines whose entry point does not name it (the decoder's): they read
// "ENTRY: stream=HANDLE of channel N: MESSAGE". Touches nothing while
// logging is off.
class StreamScope {
public:
    StreamScope(const void* handle, std::int32_t channel) noexcept;
    ~StreamScope();
    StreamScope(const StreamScope&) = delete;
    StreamScope& operator=(const StreamScope&) = delete;

    const void* const handle;
    const std::int32_t channel;

private:
    const StreamScope* previous = nullptr;
    bool active;
};

struct Quoted {
    const char* text;
};
// An outside text (the host's, the device's) in quotation marks, escaped.
inline Quoted quoted(const char* text) { return {text}; }

// A device address, or a host taken from one, with what may be secret
// masked (core/log/address_text.h).
struct DeviceAddress {
    const char* text;
    bool hostOnly;
};
inline DeviceAddress deviceAddress(const char* text) { return {text, false}; }
inline DeviceAddress deviceHost(const char* host) { return {host, true}; }

struct Address {
    const void* pointer;
};
inline Address address(const void* pointer) { return {pointer}; }

// One line at one level; written when it goes out of scope, if its level is
// enabled. An inactive line ignores everything put into it.
class Line {
public:
    explicit Line(LogLevel level) noexcept;
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    bool active() const { return isActive; }
    LineText& text() { return line; }

    Line& operator<<(const char* words) {
        if (isActive) line.text(words);
        return *this;
    }
    template <
        typename Number,
        std::enable_if_t<std::is_integral_v<Number> && !std::is_same_v<Number, bool>, int> = 0>
    Line& operator<<(Number value) {
        if (!isActive) return *this;
        if constexpr (std::is_signed_v<Number>)
            line.number(value);
        else
            line.unsignedNumber(value);
        return *this;
    }
    Line& operator<<(const Quoted& text);
    Line& operator<<(const DeviceAddress& address);
    Line& operator<<(const Address& pointer);
    // name=value
    Line& operator<<(const Arg& arg);
    // name=value, name=value, ...
    Line& operator<<(std::initializer_list<Arg> args);

private:
    void begin(LogLevel level, const char* entry);

    LineText line;
    std::uint64_t thread = 0;
    std::size_t bodyFrom = 0;
    std::size_t headSize = 0;
    bool isActive = false;
};

inline Line error() { return Line(LogLevel::error); }
inline Line info() { return Line(LogLevel::info); }
inline Line trace() { return Line(LogLevel::trace); }

}  // namespace zv::log
