#pragma once
// The one path by which the vendor calls reach the field log. At trace:
// every call the plug-in makes, with its arguments and result (never those
// of each packet or frame). At error: every refused call, with what it tried
// and, for the network library, its error code. NET_DVR_GetLastError is
// asked for that here, right after the refusal and only while logging is on;
// where the plug-in needs the code anyway, the caller passes it in and it is
// not asked for twice. The same path writes every call, with its arguments,
// records and error code, into the field recording (core/recorder) when one
// is on.
#include <cstdint>
#include <initializer_list>

#include "core/log/call_args.h"
#include "core/log/field_log.h"
#include "core/recorder/field_recording.h"
#include "core/sdk/vendor_function.h"

namespace zv::sdk {

enum class VendorLibrary { network, decoder };

namespace detail {
void reportCall(VendorLibrary library, const char* function, std::initializer_list<log::Arg> args,
                std::int64_t result, bool refused, const std::uint32_t* knownError,
                const char* consequence, bool logging, bool recording) noexcept;
}  // namespace detail

// Whether a call with this outcome is logged or recorded at all.
inline bool reported(bool refused) noexcept {
    return log::enabled(refused ? log::LogLevel::error : log::LogLevel::trace) ||
           record::recording();
}

// A wrapper's report of its call, with the arguments formed only when the
// call is logged or recorded: the calls cost nothing more otherwise.
#define ZV_REPORTED(logged, call, refused, ...)                                   \
    do {                                                                          \
        const bool zvRefused = (refused);                                         \
        if (::zv::sdk::reported(zvRefused)) logged(call, zvRefused, __VA_ARGS__); \
    } while (false)

// `refused` says whether the result is a refusal, the consequence (if any)
// what the plug-in does about it.
template <typename Result>
void report(VendorLibrary library, const Called<Result>& call, std::initializer_list<log::Arg> args,
            bool refused, const char* consequence = nullptr,
            const std::uint32_t* knownError = nullptr) noexcept {
    const bool logging = log::enabled(refused ? log::LogLevel::error : log::LogLevel::trace);
    const bool recording = record::recording();
    if (logging || recording)
        detail::reportCall(library, call.function, args, call.result, refused, knownError,
                           consequence, logging, recording);
}

}  // namespace zv::sdk
