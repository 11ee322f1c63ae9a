#pragma once
// The trace of one export call. At trace level it writes the arguments when
// the call begins and the result when it returns; at every level the export
// names itself as the entry point of each line written on this thread
// meanwhile. Used by every export, so that each reads as its own entry in
// the log.
#include <initializer_list>
#include <type_traits>

#include "core/log/call_args.h"
#include "core/log/field_log.h"

namespace zv {

class ExportTrace {
public:
    explicit ExportTrace(const char* name) noexcept
        : level(log::currentLevel()), entry(name, level != log::LogLevel::off) {}

    // The call's first line. The arguments are formed only while tracing, so
    // that with the log off an export costs what its work costs:
    //     if (trace.tracing()) trace.called({{"login", login}});
    bool tracing() const { return level >= log::LogLevel::trace; }
    void called(std::initializer_list<log::Arg> args) const noexcept {
        log::trace() << "called with " << args;
    }
    void called() const noexcept {
        if (tracing()) log::trace() << "called";
    }
    ExportTrace(const ExportTrace&) = delete;
    ExportTrace& operator=(const ExportTrace&) = delete;

    // Passes the export's result on; what it wrote through its pointer
    // arguments can be shown with it.
    template <typename Result>
    Result result(Result value, std::initializer_list<log::Arg> written = {}) const noexcept {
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
        if (level >= log::LogLevel::trace) log::trace() << "returned";
    }

private:
    const log::LogLevel level;
    log::EntryScope entry;
};

}  // namespace zv
