#pragma once
// The fuzz targets' own reading of decimal text, as the plug-in reads it:
// blanks, one sign, digits; the value saturates at the limits of 32 bits.
#include <cstddef>
#include <cstdint>
#include <string>

inline bool shadowBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline std::int32_t shadowDecimal(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && shadowBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 2147483648LL) value = 2147483648LL;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<std::int32_t>(value);
}
