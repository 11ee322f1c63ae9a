#pragma once
#include <cstdint>

namespace zv {

// Reads a decimal number the way the runtime's text-to-integer conversion
// does (leading white space, one sign, digits up to the first other byte,
// 0 without digits), but saturates at the 32-bit limits instead of
// overflowing, so every target gives the same result.
std::int32_t parseDecimal(const char* text);

// Reads a setting's whole number strictly: digits only, 1 to `largest`.
bool parseWholeNumber(const char* text, std::uint64_t largest, std::uint64_t& value);

}  // namespace zv
