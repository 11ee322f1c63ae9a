#include "core/decimal_text.h"

#include <limits>

namespace zv {

namespace {
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::int32_t parseDecimal(const char* text) {
    constexpr std::int64_t upper = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t lower = std::numeric_limits<std::int32_t>::min();
    const char* p = text;
    while (isSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    std::int64_t magnitude = 0;
    for (; isDigit(*p); ++p) {
        // Once past the limit the value only needs to stay past it.
        if (magnitude <= upper + 1) magnitude = magnitude * 10 + (*p - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > upper) return static_cast<std::int32_t>(upper);
    if (value < lower) return static_cast<std::int32_t>(lower);
    return static_cast<std::int32_t>(value);
}

bool parseWholeNumber(const char* text, std::uint64_t largest, std::uint64_t& value) {
    if (*text == '\0') return false;
    std::uint64_t number = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return false;
        number = number * 10 + static_cast<std::uint64_t>(*text - '0');
        if (number > largest) return false;
    }
    if (number == 0) return false;
    value = number;
    return true;
}

}  // namespace zv
