#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace XmlRpc {

// "00" to "99", two characters each.
struct DigitPairs {
    char pair[200] = {};
    constexpr DigitPairs() {
        for (int i = 0; i < 100; ++i) {
            pair[2 * i] = static_cast<char>('0' + i / 10);
            pair[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
inline constexpr DigitPairs digitPairs;

// The count of decimal digits of magnitude, by comparisons. Where digits are
// written, the place of what follows hangs on the count: a predicted branch
// gives it at once (numbers in a row of a table tend to have as many digits
// as those in the row before), where a table look-up waits for its load.
inline std::size_t digitCountToWrite(std::uint32_t magnitude) {
    if (magnitude < 10) return 1;
    if (magnitude < 100) return 2;
    if (magnitude < 1000) return 3;
    if (magnitude < 10000) return 4;
    if (magnitude < 100000) return 5;
    if (magnitude < 1000000) return 6;
    if (magnitude < 10000000) return 7;
    if (magnitude < 100000000) return 8;
    return magnitude < 1000000000 ? 9 : 10;
}

// Writes the decimal digits of magnitude, of which there are count, two at
// a time from the last, and returns their end.
inline char* putDigits(char* at, std::uint32_t magnitude, std::size_t count) {
    char* const end = at + count;
    char* digit = end;
    while (magnitude >= 100) {
        digit -= 2;
        std::memcpy(digit, digitPairs.pair + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        std::memcpy(digit - 2, digitPairs.pair + 2 * magnitude, 2);
    } else {
        digit[-1] = static_cast<char>('0' + magnitude);
    }
    return end;
}

// Writes value as "%d" does: a minus sign, then the digits.
inline char* putDecimal(char* at, std::int32_t value) {
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        *at++ = '-';
        magnitude = 0 - magnitude;
    }
    return putDigits(at, magnitude, digitCountToWrite(magnitude));
}

}  // namespace XmlRpc
