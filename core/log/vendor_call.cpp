#include "core/log/vendor_call.h"

#include "core/log/field_log.h"

namespace zv::log {

void vendorCall(const char* function, std::initializer_list<Arg> args, std::int64_t result,
                bool refused, const std::uint32_t* errorCode, const char* consequence) noexcept {
    Line line(refused ? LogLevel::error : LogLevel::trace);
    line << function << "(" << args << ") -> " << result;
    if (!refused) return;
    line << ": refused";
    if (errorCode != nullptr) line << ", error " << *errorCode;
    if (consequence != nullptr) line << "; " << consequence;
}

}  // namespace zv::log
