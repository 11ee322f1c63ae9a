#pragma once
// The vendor calls in the field log. At trace: every call the plug-in makes,
// with its arguments and result (never those of each packet or frame). At
// error: every call that failed, with what it tried and, for the network
// library, its error code. NET_DVR_GetLastError is asked for that right after
// the failure and only while logging is on; where the plug-in asks for the
// code anyway, that code is passed in and not asked for twice.
//
// Records passed by address are shown by their named fields; the login
// request's password is shown as the mask.
#include <cstdint>
#include <initializer_list>

#include "core/log/call_args.h"
#include "core/log/field_log.h"
#include "core/sdk/hcnetsdk.h"

namespace zv::log {

enum class VendorLibrary { network, decoder };

namespace detail {
void reportVendorCall(VendorLibrary library, const char* function, std::initializer_list<Arg> args,
                      std::int64_t result, bool failed, const std::uint32_t* knownError,
                      const char* consequence) noexcept;
}  // namespace detail

// A call of the network library; `failed` says whether its result is a
// refusal, and the consequence (if any) what the plug-in does about it.
inline void sdkCall(const char* function, std::initializer_list<Arg> args, std::int64_t result,
                    bool failed, const char* consequence = nullptr) noexcept {
    if (enabled(failed ? LogLevel::error : LogLevel::trace))
        detail::reportVendorCall(VendorLibrary::network, function, args, result, failed, nullptr,
                                 consequence);
}

// A refused call of the network library whose error code was asked for anyway.
inline void sdkRefusal(const char* function, std::initializer_list<Arg> args, std::int64_t result,
                       std::uint32_t errorCode, const char* consequence = nullptr) noexcept {
    if (enabled(LogLevel::error))
        detail::reportVendorCall(VendorLibrary::network, function, args, result, true, &errorCode,
                                 consequence);
}

// A call of the decoding library, which has no error code to ask for.
inline void decoderCall(const char* function, std::initializer_list<Arg> args, std::int64_t result,
                        bool failed, const char* consequence = nullptr) noexcept {
    if (enabled(failed ? LogLevel::error : LogLevel::trace))
        detail::reportVendorCall(VendorLibrary::decoder, function, args, result, failed, nullptr,
                                 consequence);
}

Arg fields(const char* name, const sdk::LoginRequest& request);
Arg fields(const char* name, const sdk::DeviceInfo& info);
Arg fields(const char* name, const sdk::PreviewRequest& request);
Arg fields(const char* name, const sdk::DeviceTime& time);
Arg fields(const char* name, const sdk::ImageAdjustRequest& request);
Arg fields(const char* name, const sdk::JpegRequest& request);

}  // namespace zv::log
