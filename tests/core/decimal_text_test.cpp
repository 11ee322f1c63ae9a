#include "core/decimal_text.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    std::int32_t value;
};

TEST(ParseDecimal, ReadsLikeTheRuntimeButSaturates) {
    const Case cases[] = {
        {"8000", 8000},
        {"  \t42", 42},
        {"+7", 7},
        {"-12", -12},
        {"80x", 80},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"+-3", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -2147483647 - 1},
        {"99999999999999999999999999", 2147483647},
        {"-99999999999999999999999999", -2147483647 - 1},
        {"0000000000000000000000000012", 12},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(zv::parseDecimal(cases[i].text), cases[i].value)
            << "case " << i << ": " << cases[i].text;
}

}  // namespace
