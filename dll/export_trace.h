#pragma once
// The trace of one export call. At trace level it writes the arguments when
// the call begins and the result when it returns; at every level the export
// names itself as the entry point of each line written on this thread
// meanwhile. Used by every export, so that each reads as its own entry in
// the log. With a field recording on, it records the call with its
// arguments and result when it returns, so that a replay knows the host's
// calls in order.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>

#include "core/log/call_args.h"
#include "core/log/field_log.h"
#include "core/recorder/field_recording.h"

namespace zv {

class ExportTrace {
public:
    explicit ExportTrace(const char* name) noexcept
        : level(log::currentLevel()),
          entry(name, level != log::LogLevel::off),
          exportName(name),
          recorded(record::recording()) {}

    // The call's first line, and the arguments a recording keeps. They are
    // formed only while tracing or recording, so that otherwise an export
    // costs what its work costs:
    //     if (trace.tracing()) trace.called({{"login", login}});
    bool tracing() const { return level >= log::LogLevel::trace || recorded; }
    void called(std::initializer_list<log::Arg> args) const noexcept {
        if (recorded)
            for (const log::Arg& arg : args)
                if (argCount < largestArgCount)
                    new (calledWith + argCount++ * sizeof(log::Arg)) log::Arg(arg);
        if (level >= log::LogLevel::trace) log::trace() << "called with " << args;
    }
    void called() const noexcept {
        if (level >= log::LogLevel::trace) log::trace() << "called";
    }
    ExportTrace(const ExportTrace&) = delete;
    ExportTrace& operator=(const ExportTrace&) = delete;

    // Passes the export's result on; what it wrote through its pointer
    // arguments can be shown with it.
    template <typename Result>
    Result result(Result value, std::initializer_list<log::Arg> written = {}) const noexcept {
        if (recorded) recordCall(value, written);
        if (level < log::LogLevel::trace) return value;
        log::Line line(log::LogLevel::trace);
        line << "returned ";
        if constexpr (std::is_same_v<Result, const char*>)
            line << log::quoted(value);
        else if constexpr (std::is_pointer_v<Result> || std::is_null_pointer_v<Result>)
            line << log::address(value);
        else
            line << static_cast<long long>(value);
        if (written.size() != 0) line << ", " << written;
        return value;
    }

    // For an export that returns nothing.
    void done() const noexcept {
        if (recorded) record::exportCall(exportName, calledArgs(), argCount, {}, 0);
        if (level >= log::LogLevel::trace) log::trace() << "returned";
    }

private:
    static constexpr std::size_t largestArgCount = 8;
    static_assert(std::is_trivially_destructible_v<log::Arg> &&
                      std::is_trivially_copyable_v<log::Arg>,
                  "kept arguments are never destroyed");

    // A text result goes with the arguments, a pointer as its value.
    template <typename Result>
    void recordCall(Result value, std::initializer_list<log::Arg> written) const noexcept {
        if constexpr (std::is_same_v<Result, const char*>) {
            static_cast<void>(written);
            record::exportCall(exportName, calledArgs(), argCount, {{"returned", value}}, 0);
        } else if constexpr (std::is_pointer_v<Result> || std::is_null_pointer_v<Result>) {
            record::exportCall(exportName, calledArgs(), argCount, written,
                               static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(value)));
        } else {
            record::exportCall(exportName, calledArgs(), argCount, written,
                               static_cast<std::int64_t>(value));
        }
    }

    // The arguments called() kept: made only while recording, so that an
    // export that records nothing fills no argument slots.
    const log::Arg* calledArgs() const noexcept {
        return std::launder(reinterpret_cast<const log::Arg*>(calledWith));
    }

    const log::LogLevel level;
    log::EntryScope entry;
    const char* const exportName;
    const bool recorded;
    // Kept by called(), which the exports' const trace calls.
    alignas(log::Arg) mutable unsigned char calledWith[largestArgCount * sizeof(log::Arg)];
    mutable std::size_t argCount = 0;
};

}  // namespace zv
