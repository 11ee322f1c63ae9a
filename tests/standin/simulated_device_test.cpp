// The simulated device with its default settings, driven through the
// stand-in libraries as the plug-in drives them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "core/sdk/playctrl.h"
#include "standin/sim/test_picture.h"
#include "standin/zvsim.h"
#include "tests/support/channel_device.h"
#include "tests/support/decoded_image.h"

namespace {

using namespace zv::sdk;

class SimulatedDevice : public ::testing::Test {
protected:
    void SetUp() override { zvsim_simulate(); }

    static std::int32_t logIn(const char* host, std::uint16_t port, const char* user,
                              const char* password, DeviceInfo* info = nullptr) {
        LoginRequest request{};
        std::strncpy(request.host, host, sizeof(request.host) - 1);
        request.port = port;
        std::strncpy(request.userName, user, loginUserNameLimit);
        std::strncpy(request.password, password, loginPasswordLimit);
        DeviceInfo scratch{};
        return NET_DVR_Login_V40(&request, info != nullptr ? info : &scratch);
    }

    static std::int32_t logInDefault(DeviceInfo* info = nullptr) {
        return logIn("127.0.0.1", 8000, "admin", "zvsim", info);
    }
};

TEST_F(SimulatedDevice, AcceptsItsUserAndRefusesOthersWithTheirCodes) {
    DeviceInfo info{};
    const std::int32_t id = logInDefault(&info);
    ASSERT_GE(id, 0);
    EXPECT_EQ(info.channelCount + info.extraChannelCountLow + 256 * info.extraChannelCountHigh, 4);
    EXPECT_EQ(zvsim_openCount("login"), 1);

    struct Case {
        const char* host;
        std::uint16_t port;
        const char* user;
        const char* password;
        std::uint32_t error;
    };
    const Case refused[] = {
        {"127.0.0.1", 8000, "admin", "wrong", 1},
        {"127.0.0.1", 8000, "guest", "zvsim", 1},
        {"127.0.0.1", 8000, "admin", "", 1},
        {"127.0.0.1", 8001, "admin", "zvsim", 7},
        // Another loopback host is no device; a host off the loopback range
        // is never answered, even with the right user.
        {"127.0.0.2", 8000, "admin", "zvsim", 7},
        {"localhost", 8000, "admin", "zvsim", 7},
        {"::1", 8000, "admin", "zvsim", 7},
        {"192.0.2.10", 8000, "admin", "zvsim", ZVSIM_NOT_LOOPBACK_ERROR},
        {"10.0.0.1", 8000, "admin", "zvsim", ZVSIM_NOT_LOOPBACK_ERROR},
        {"128.0.0.1", 8000, "admin", "zvsim", ZVSIM_NOT_LOOPBACK_ERROR},
        {"cam.example", 8000, "admin", "zvsim", ZVSIM_NOT_LOOPBACK_ERROR},
        {"::2", 8000, "admin", "zvsim", ZVSIM_NOT_LOOPBACK_ERROR},
    };
    for (std::size_t i = 0; i < sizeof(refused) / sizeof(refused[0]); ++i) {
        const Case& c = refused[i];
        EXPECT_EQ(logIn(c.host, c.port, c.user, c.password), -1) << "case " << i;
        EXPECT_EQ(NET_DVR_GetLastError(), c.error) << "case " << i;
    }
    EXPECT_EQ(NET_DVR_GetDVRWorkState_V30(id, std::string(workStateSize, '\0').data()), 1);
    EXPECT_EQ(NET_DVR_Logout(id), 1);
    EXPECT_EQ(NET_DVR_Logout(id), 0);
    EXPECT_EQ(NET_DVR_GetLastError(), 17u);
    EXPECT_EQ(zvsim_openCount("login"), 0);
    EXPECT_TRUE(zvsim::callNames().empty()) << "the simulated device records nothing";
}

TEST_F(SimulatedDevice, ChannelConfigurationCarriesBaseAndSourceAddresses) {
    const std::int32_t id = logInDefault();
    std::string config(channelConfigLayout.size, '\x5A');
    std::uint32_t returned = 0;
    ASSERT_EQ(NET_DVR_GetDVRConfig(id, channelConfigCommand, 0, config.data(),
                                   static_cast<std::uint32_t>(config.size()), &returned),
              1);
    std::uint32_t base = 0;
    std::memcpy(&base, config.data() + channelConfigLayout.baseOffset, sizeof(base));
    EXPECT_EQ(base, 1u);
    const char* expected[] = {"192.0.2.101", "192.0.2.102", "192.0.2.103", "192.0.2.104", ""};
    for (std::size_t row = 0; row < 5; ++row)
        EXPECT_STREQ(config.c_str() + channelConfigLayout.entry(row), expected[row])
            << "row " << row;
    EXPECT_EQ(NET_DVR_GetDVRConfig(id, 1063, 0, config.data(),
                                   static_cast<std::uint32_t>(channelConfigLayout.size), &returned),
              0);
    NET_DVR_Logout(id);
}

TEST_F(SimulatedDevice, SnapshotIsAJpegOfTheTestPicture) {
    const std::int32_t id = logInDefault();
    JpegRequest request{255, 2};
    char file[] = "simulated_snapshot.jpg";
    std::remove(file);
    ASSERT_EQ(NET_DVR_CaptureJPEGPicture(id, 1, &request, file), 1);
    DecodedImage image;
    ASSERT_TRUE(image.load(file));
    ASSERT_EQ(image.width, zvsim::picture::width);
    ASSERT_EQ(image.height, zvsim::picture::height);
    for (int bar = 0; bar < zvsim::picture::barCount; ++bar) {
        const auto* pixel = image.at(bar * zvsim::picture::barWidth + 22, 96);
        const auto& colour = zvsim::picture::barColours[bar];
        EXPECT_NEAR(pixel[0], colour.red, 24) << "bar " << bar;
        EXPECT_NEAR(pixel[1], colour.green, 24) << "bar " << bar;
        EXPECT_NEAR(pixel[2], colour.blue, 24) << "bar " << bar;
    }
    std::remove(file);

    EXPECT_EQ(NET_DVR_CaptureJPEGPicture(id, 5, &request, file), 0);
    EXPECT_EQ(NET_DVR_GetLastError(), 23u);
    char unwritable[] = "no-such-folder/snapshot.jpg";
    EXPECT_EQ(NET_DVR_CaptureJPEGPicture(id, 1, &request, unwritable), 0);
    EXPECT_EQ(NET_DVR_GetLastError(), 34u);
    NET_DVR_Logout(id);
}

TEST_F(SimulatedDevice, PlaybackRefusesUnknownChannelsAndRanges) {
    const std::int32_t id = logInDefault();
    DeviceTime from{2024, 3, 1, 10, 0, 0};
    DeviceTime to{2024, 3, 1, 10, 1, 0};
    EXPECT_EQ(NET_DVR_PlayBackByTime(id, 0, &from, &to, nullptr), -1);
    EXPECT_EQ(NET_DVR_GetLastError(), 23u);
    EXPECT_EQ(NET_DVR_PlayBackByTime(id, 1, &to, &from, nullptr), -1);
    EXPECT_EQ(NET_DVR_GetLastError(), 11u);

    const std::int32_t playback = NET_DVR_PlayBackByTime(id, 4, &from, &to, nullptr);
    ASSERT_GE(playback, 0);
    std::uint32_t progress = 99;
    ASSERT_EQ(NET_DVR_PlayBackControl(playback, playbackProgress, 0, &progress), 1);
    EXPECT_EQ(progress, 0u);
    DeviceTime shown{};
    ASSERT_EQ(NET_DVR_GetPlayBackOsdTime(playback, &shown), 1);
    EXPECT_EQ(std::memcmp(&shown, &from, sizeof(shown)), 0) << "starts at the range's start";

    DeviceTime outside{2024, 3, 1, 11, 0, 0};
    EXPECT_EQ(NET_DVR_PlayBackControl_V40(playback, playbackSeekTime, &outside, sizeof(outside),
                                          nullptr, nullptr),
              0);
    DeviceTime inside{2024, 3, 1, 10, 0, 45};
    EXPECT_EQ(NET_DVR_PlayBackControl_V40(playback, playbackSeekTime, &inside, sizeof(inside),
                                          nullptr, nullptr),
              1);
    ASSERT_EQ(NET_DVR_GetPlayBackOsdTime(playback, &shown), 1);
    EXPECT_EQ(std::memcmp(&shown, &inside, sizeof(shown)), 0);
    ASSERT_EQ(NET_DVR_PlayBackControl(playback, playbackProgress, 0, &progress), 1);
    EXPECT_EQ(progress, 75u);

    char file[] = "simulated_playback.jpg";
    EXPECT_EQ(NET_DVR_PlayBackCaptureFile(playback, file), 1);
    DecodedImage image;
    EXPECT_TRUE(image.load(file));
    std::remove(file);
    EXPECT_EQ(NET_DVR_StopPlayBack(playback), 1);
    EXPECT_EQ(NET_DVR_PlayBackControl(playback, playbackPause, 0, nullptr), 0);
    EXPECT_EQ(zvsim_openCount("playback"), 0);
    NET_DVR_Logout(id);
}

// The simulated device takes the same path as a script: a test can switch
// its log on, and its state stays its own across a change of mode.
TEST_F(SimulatedDevice, LogsWhileSwitchedOnAndKeepsItsStateToItsMode) {
    const std::int32_t id = logInDefault();
    ASSERT_GE(id, 0);
    zvsim_setLogging(1);
    std::string small(16, '\0');
    EXPECT_EQ(NET_DVR_GetDVRConfig(id, channelConfigCommand, 0, small.data(), 16, nullptr), 0);
    EXPECT_EQ(NET_DVR_GetLastError(), 17u);
    const auto calls = zvsim::calls();
    ASSERT_EQ(zvsim::callNames(),
              (std::vector<std::string>{"NET_DVR_GetDVRConfig", "NET_DVR_GetLastError"}));
    EXPECT_EQ(calls[0].arg("userId"), id);
    EXPECT_EQ(calls[0].arg("bufferSize"), 16);
    EXPECT_EQ(calls[0].arg("bytesReturned"), 0);
    EXPECT_THROW(calls[0].arg("size"), std::out_of_range);

    // A stream of the simulated device sends its own packets: a scripted one
    // is refused rather than queued behind them for ever.
    PreviewRequest request{};
    request.channel = 1;
    const std::int32_t stream = NET_DVR_RealPlay_V40(id, &request, nullptr, nullptr);
    ASSERT_GE(stream, 0);
    const char packet[] = "packet";
    EXPECT_EQ(zvsim_deliverPacket(stream, 2, packet, sizeof packet), 0);
    EXPECT_EQ(zvsim_waitPackets(stream), 0);
    EXPECT_EQ(NET_DVR_StopRealPlay(stream), 1);
    std::int32_t port = -1;
    ASSERT_EQ(PlayM4_GetPort(&port), 1);  // and likewise a port it decodes for
    EXPECT_EQ(zvsim_deliverFrame(port, nullptr, nullptr, 0), 0);
    EXPECT_EQ(zvsim_waitFrames(port), 0);
    EXPECT_EQ(PlayM4_FreePort(port), 1);

    // A refusal's code belongs to its run: the next script starts without one.
    EXPECT_EQ(NET_DVR_Logout(id), 1);
    EXPECT_EQ(NET_DVR_Logout(id), 0);
    zvsim_startScript();
    EXPECT_EQ(NET_DVR_GetLastError(), 0u);
    zvsim_simulate();
    EXPECT_TRUE(zvsim::callNames().empty()) << "logging is off again";
    EXPECT_EQ(NET_DVR_Logout(id), 0);
    EXPECT_TRUE(zvsim::callNames().empty());
}

}  // namespace
