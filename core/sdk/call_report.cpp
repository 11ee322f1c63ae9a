#include "core/sdk/call_report.h"

#include "core/log/vendor_call.h"
#include "core/sdk/network_calls.h"

namespace zv::sdk {

void detail::reportCall(VendorLibrary library, const char* function,
                        std::initializer_list<log::Arg> args, std::int64_t result, bool refused,
                        const std::uint32_t* knownError, const char* consequence, bool logging,
                        bool recording) noexcept {
    // Right after the refused call, before anything else can reach the library.
    std::uint32_t errorCode = 0;
    const bool hasCode = refused && library == VendorLibrary::network;
    if (hasCode) errorCode = knownError != nullptr ? *knownError : lastError();
    if (logging)
        log::vendorCall(function, args, result, refused, hasCode ? &errorCode : nullptr,
                        consequence);
    if (recording)
        record::vendorCall(library == VendorLibrary::network ? recording::Library::network
                                                             : recording::Library::decoder,
                           function, args, result, refused, errorCode);
}

}  // namespace zv::sdk
