// The channel name made by integer conversion gives the formatted print's
// bytes.
#include "catalogue/channel_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

TEST(ChannelNameTest, BytesOfTheFormattedPrint) {
    constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
    std::int32_t numbers[40] = {0, 1, 9, 10, 11, 65790, most, -1, -10, least};
    std::size_t count = 10;
    for (std::int64_t power = 10; power <= most; power *= 10) {
        numbers[count++] = static_cast<std::int32_t>(power - 1);
        numbers[count++] = static_cast<std::int32_t>(power);
    }
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(numbers[i]);
        char printed[128] = {};
        std::snprintf(printed, sizeof(printed), "\xCD\xA8\xB5\xC0%d", numbers[i]);
        char made[zv::channelNameMaxSize + 1];
        std::memset(made, '#', sizeof(made));
        const std::size_t size = zv::writeChannelName(made, numbers[i]);
        EXPECT_EQ(std::string(made, size), std::string(printed));
        EXPECT_EQ(made[zv::channelNameMaxSize], '#');
    }
}

}  // namespace
