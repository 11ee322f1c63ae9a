#pragma once
// The line of one call into an outside library:
//
//     NAME(ARGS) -> RESULT
//     NAME(ARGS) -> RESULT: refused[, error CODE][; CONSEQUENCE]
//
// at trace for a call that succeeded, at error for a refusal. The caller
// decides whether the line's level is enabled and what the error code is.
#include <cstdint>
#include <initializer_list>

#include "core/log/call_args.h"

namespace zv::log {

void vendorCall(const char* function, std::initializer_list<Arg> args, std::int64_t result,
                bool refused, const std::uint32_t* errorCode, const char* consequence) noexcept;

}  // namespace zv::log
