#pragma once
// A logged-in device with the stand-ins in script mode and the zone set to
// UTC, for tests of the playback exports through the built plug-in.
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "core/stream_handle.h"
#include "tests/support/standin_fixture.h"
#include "tests/support/time_zone.h"
#include "zvplugin.h"

class PlaybackTest : public StandinTest {
protected:
    static constexpr std::int32_t sdkUserId = 7;

    void SetUp() override {
        setTimeZone("UTC0");
        zvsim_startScript();
        zvsim_setResult("NET_DVR_Login_V40", sdkUserId);
        login = net_login("zv://cam:8000", "u", "p");
        ASSERT_NE(login, nullptr);
        zvsim_startScript();
        playbacksBefore = zvsim_openCount("playback");
    }

    void TearDown() override {
        net_logout(login);
        setTimeZone("UTC0");
        StandinTest::TearDown();
    }

    // Opens channel 1 of the login between two times, into a window.
    ZvStreamHandle* open(std::uint32_t start = 1719835200u, std::uint32_t end = 1719838800u,
                         const char* channel = "1") {
        return net_archiveOpen(login, channel, 0, start, end, window, nullptr, 0, nullptr);
    }

    // The end of the range the playback keeps: the position once the
    // playback has reached its end (the host's handle does not lead to the
    // record).
    static std::uint32_t keptEnd(ZvStreamHandle* stream) {
        zvsim::setOutput("NET_DVR_PlayBackControl", zv::sdk::playbackProgressAtEnd);
        const auto position = static_cast<std::uint32_t>(net_archiveGetCurPlayTime(stream));
        return position;
    }

    // An address as the stand-ins log it.
    static std::int64_t address(const void* pointer) {
        return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(pointer));
    }

    static zv::sdk::DeviceTime deviceTime(const std::vector<unsigned char>& bytes) {
        zv::sdk::DeviceTime time{};
        EXPECT_EQ(bytes.size(), sizeof(time));
        if (bytes.size() == sizeof(time)) std::memcpy(&time, bytes.data(), sizeof(time));
        return time;
    }

    static auto fields(const zv::sdk::DeviceTime& t) {
        return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
    }

    ZvDeviceLogin* login = nullptr;
    void* const window = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x5150));
    int playbacksBefore = 0;
};
