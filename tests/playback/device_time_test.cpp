// Conversions between seconds since 1970 and the SDK's local calendar record.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <tuple>

#include "playback/device_time.h"
#include "tests/support/time_zone.h"

namespace {

using zv::sdk::DeviceTime;

constexpr std::uint32_t allBits = 0xFFFFFFFFu;

auto fields(const DeviceTime& t) {
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::string text(const DeviceTime& t) {
    return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) +
           " " + std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
           std::to_string(t.second);
}

class DeviceTimeTest : public ::testing::Test {
protected:
    void TearDown() override { setTimeZone("UTC0"); }
};

TEST_F(DeviceTimeTest, HostTimesBecomeLocalCalendarFields) {
    struct Case {
        const char* zone;
        std::uint32_t hostTime;
        DeviceTime expected;
    };
    const Case cases[] = {
        {"UTC0", 0, {1970, 1, 1, 0, 0, 0}},
        {"UTC0", 4294967295u, {2106, 2, 7, 6, 28, 15}},  // not a moment before 1970
        {"UTC0", 2147483648u, {2038, 1, 19, 3, 14, 8}},
        {"UTC0", 1719835200u, {2024, 7, 1, 12, 0, 0}},
        {"JST-9", 4294967295u, {2106, 2, 7, 15, 28, 15}},
        {"JST-9", 1719835200u, {2024, 7, 1, 21, 0, 0}},
        {"JST-9", 1704067199u, {2024, 1, 1, 8, 59, 59}},
        {"EST5EDT", 0, {1969, 12, 31, 19, 0, 0}},
        {"EST5EDT", 4294967295u, {2106, 2, 7, 1, 28, 15}},
        {"EST5EDT", 1719835200u, {2024, 7, 1, 8, 0, 0}},  // daylight saving
        {"EST5EDT", 1704110400u, {2024, 1, 1, 7, 0, 0}},  // standard time
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        setTimeZone(c.zone);
        const DeviceTime got = zv::hostTimeToDeviceTime(c.hostTime);
        EXPECT_EQ(fields(got), fields(c.expected))
            << "case " << i << ": " << c.zone << " " << c.hostTime << " gave " << text(got);
    }
}

TEST_F(DeviceTimeTest, UnconvertibleMomentGivesTheFallbackFields) {
    setTimeZone("UTC0");
    // Before 1970, and a year past any runtime's calendar.
    for (const std::int64_t seconds : {std::int64_t{-1}, INT64_MAX}) {
        const DeviceTime got = zv::toDeviceTime(seconds);
        EXPECT_EQ(fields(got), std::make_tuple(0u, 0u, 0u, allBits, allBits, allBits))
            << seconds << " gave " << text(got);
    }
}

TEST_F(DeviceTimeTest, CalendarFieldsBecomeSeconds) {
    struct Case {
        const char* zone;
        DeviceTime time;
        std::optional<std::int64_t> expected;
    };
    const std::optional<std::int64_t> failed;
    const Case cases[] = {
        {"UTC0", {1970, 1, 1, 0, 0, 0}, 0},
        {"UTC0", {2106, 2, 7, 6, 28, 15}, 4294967295},
        {"UTC0", {2106, 2, 7, 6, 28, 17}, 4294967297},  // the caller keeps the low 32 bits
        {"UTC0", {2023, 2, 31, 0, 0, 0}, 1677801600},   // 3 March 2023
        {"UTC0", {2024, 4, 31, 12, 0, 0}, 1714564800},  // 1 May 2024
        {"UTC0", {2024, 12, 31, 23, 59, 59}, 1735689599},
        {"UTC0", {1968, 6, 1, 0, 0, 0}, failed},
        {"UTC0", {1969, 12, 31, 23, 59, 59}, failed},
        {"UTC0", {1900, 1, 1, 0, 0, 0}, failed},   // in range, before 1970
        {"JST-9", {1970, 1, 1, 0, 0, 0}, failed},  // 1969 in UTC
        {"JST-9", {1970, 1, 1, 9, 0, 0}, 0},
        {"JST-9", {2023, 2, 31, 0, 0, 0}, 1677769200},
        {"JST-9", {2024, 7, 1, 21, 0, 0}, 1719835200},
        {"EST5EDT", {1970, 1, 1, 0, 0, 0}, 18000},
        {"EST5EDT", {2024, 7, 1, 8, 0, 0}, 1719835200},  // daylight saving chosen by the runtime
        {"EST5EDT", {2024, 1, 1, 7, 0, 0}, 1704110400},
        {"EST5EDT", {2106, 2, 7, 1, 28, 15}, 4294967295},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        setTimeZone(c.zone);
        EXPECT_EQ(zv::fromDeviceTime(c.time), c.expected)
            << "case " << i << ": " << c.zone << " " << text(c.time);
    }
}

TEST_F(DeviceTimeTest, FieldsOutOfRangeAreRefused) {
    setTimeZone("UTC0");
    const DeviceTime refused[] = {
        {0, 0, 0, 0, 0, 0},
        {1899, 12, 31, 23, 59, 59},
        {0x80000000u + 2024, 1, 1, 0, 0, 0},  // negative as a signed year
        {allBits, 1, 1, 0, 0, 0},
        {2024, 0, 1, 0, 0, 0},
        {2024, 13, 1, 0, 0, 0},
        {2024, 0x80000001u, 1, 0, 0, 0},
        {2024, 1, 0, 0, 0, 0},
        {2024, 1, 32, 0, 0, 0},
        {2024, 1, allBits, 0, 0, 0},
        {2024, 1, 1, 24, 0, 0},
        {2024, 1, 1, allBits, 0, 0},
        {2024, 1, 1, 0, 60, 0},
        {2024, 1, 1, 0, 0, 60},
        {2024, 1, 1, 0, 0, allBits},
    };
    for (size_t i = 0; i < sizeof(refused) / sizeof(refused[0]); ++i)
        EXPECT_EQ(zv::fromDeviceTime(refused[i]), std::nullopt) << "case " << i;
}

TEST_F(DeviceTimeTest, ConversionsRoundTripInEveryZone) {
    const std::uint32_t moments[] = {0,           86399,       1704110400u, 1719835200u,
                                     2147483647u, 4000000000u, 4294967295u};
    for (const char* zone : {"UTC0", "JST-9", "EST5EDT"}) {
        setTimeZone(zone);
        for (std::uint32_t moment : moments) {
            const DeviceTime local = zv::hostTimeToDeviceTime(moment);
            // West of UTC the first hours of 1970 are local times of 1969,
            // which Wine's runtime refuses and the native one converts.
            if (local.year < 1970) continue;
            EXPECT_EQ(zv::fromDeviceTime(local), std::optional<std::int64_t>(moment))
                << zone << " " << moment;
        }
    }
}

}  // namespace
