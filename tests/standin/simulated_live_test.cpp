// The simulated device's live stream decoded by the simulated decoder, with
// a pipeline in the test that calls both libraries as the plug-in does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "core/sdk/playctrl.h"
#include "standin/sim/test_picture.h"
#include "standin/zvsim.h"

namespace {

using namespace zv::sdk;
using zv::decoder::DecodedFrameInfo;
namespace picture = zvsim::picture;

struct Pipeline {
    std::atomic<std::int32_t> port{-1};
    std::atomic<int> headers{0};
    std::atomic<int> pictures{0};
    std::atomic<int> audioBlocks{0};
    std::atomic<int> late{0};  // callbacks after their library's stop call returned
    std::atomic<bool> sdkStopped{false};
    std::atomic<bool> decoderStopped{false};
    std::mutex mutex;
    std::vector<std::uint8_t> lastPicture;
    int lastType = 0;
    int lastSize = 0;
    int lastAudioSize = 0;
};

void ZV_VENDOR_CALL onFrame(std::int32_t, char* data, std::int32_t size, DecodedFrameInfo* info,
                            void* user, std::int32_t) {
    auto& p = *static_cast<Pipeline*>(user);
    if (p.decoderStopped) ++p.late;
    std::lock_guard<std::mutex> lock(p.mutex);
    if (info->frameType == 101) {
        ++p.audioBlocks;
        p.lastAudioSize = size;
        return;
    }
    p.lastType = info->frameType;
    p.lastSize = size;
    if (info->width == picture::width && info->height == picture::height &&
        size == static_cast<std::int32_t>(picture::planarSize))
        p.lastPicture.assign(data, data + size);
    ++p.pictures;
}

void ZV_VENDOR_CALL onData(std::int32_t, std::uint32_t type, std::uint8_t* data, std::uint32_t size,
                           void* user) {
    auto& p = *static_cast<Pipeline*>(user);
    if (p.sdkStopped) ++p.late;
    if (type == 1) {
        ++p.headers;
        std::int32_t port = -1;
        ASSERT_EQ(PlayM4_GetPort(&port), 1);
        PlayM4_SetStreamOpenMode(port, 0);
        ASSERT_EQ(PlayM4_OpenStream(port, data, size, 1 << 20), 1);
        PlayM4_SetDecCBStream(port, 3);
        PlayM4_SetDecCallBackMend(port, onFrame, &p);
        PlayM4_Play(port, nullptr);
        p.port = port;
    }
    while (PlayM4_InputData(p.port, data, size) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Bytes of the three stored planes at a pixel: Y, then V, then U storage.
struct Sample {
    int y, u, v;
};
Sample sampleAt(const std::vector<std::uint8_t>& planes, int x, int yPos) {
    const std::size_t area = std::size_t{picture::width} * picture::height;
    const std::size_t chroma = static_cast<std::size_t>(yPos / 2) * (picture::width / 2) + x / 2;
    return {planes[static_cast<std::size_t>(yPos) * picture::width + x],
            planes[area + area / 4 + chroma], planes[area + chroma]};
}

std::uint32_t stripValue(const std::vector<std::uint8_t>& planes) {
    std::uint32_t value = 0;
    for (int cell = 0; cell < picture::stripCells; ++cell) {
        const int x = picture::stripLeft + cell * picture::cellSize + picture::cellSize / 2;
        value = value << 1 |
                (sampleAt(planes, x, picture::stripTop + picture::cellSize / 2).y > 128 ? 1u : 0u);
    }
    return value;
}

TEST(SimulatedLive, DecodesTheTestPictureAndAudioAndStopsCleanly) {
    zvsim_simulate();
    LoginRequest login{};
    std::strcpy(login.host, "127.0.0.1");
    login.port = 8000;
    std::strcpy(login.userName, "admin");
    std::strcpy(login.password, "zvsim");
    DeviceInfo info{};
    const std::int32_t user = NET_DVR_Login_V40(&login, &info);
    ASSERT_GE(user, 0);

    PreviewRequest request{};
    request.channel = 9;
    EXPECT_EQ(NET_DVR_RealPlay_V40(user, &request, nullptr, nullptr), -1);
    EXPECT_EQ(NET_DVR_GetLastError(), 23u);

    request.channel = 2;
    const std::int32_t stream = NET_DVR_RealPlay_V40(user, &request, nullptr, nullptr);
    ASSERT_GE(stream, 0);
    Pipeline p;
    ASSERT_EQ(NET_DVR_SetRealDataCallBack(stream, onData, &p), 1);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((p.pictures < 10 || p.audioBlocks < 10) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    EXPECT_EQ(NET_DVR_StopRealPlay(stream), 1);
    p.sdkStopped = true;
    const std::int32_t port = p.port;
    ASSERT_NE(port, -1);
    PlayM4_Stop(port);
    PlayM4_CloseStream(port);
    EXPECT_EQ(PlayM4_FreePort(port), 1);
    p.decoderStopped = true;
    EXPECT_EQ(p.headers, 1);
    EXPECT_GE(p.pictures, 10);
    EXPECT_GE(p.audioBlocks, 10);
    EXPECT_EQ(p.lastType, 3);
    EXPECT_EQ(p.lastAudioSize, 640);

    ASSERT_EQ(p.lastPicture.size(), picture::planarSize);
    // Yellow, cyan and blue bars in BT.601 video range: the second stored
    // plane is V, the third U.
    const struct {
        int bar;
        Sample expected;
    } bars[] = {{1, {210, 16, 146}}, {2, {170, 166, 16}}, {6, {41, 240, 110}}};
    for (const auto& b : bars) {
        const Sample s = sampleAt(p.lastPicture, b.bar * picture::barWidth + 20, 100);
        EXPECT_NEAR(s.y, b.expected.y, 2) << "bar " << b.bar;
        EXPECT_NEAR(s.u, b.expected.u, 2) << "bar " << b.bar;
        EXPECT_NEAR(s.v, b.expected.v, 2) << "bar " << b.bar;
    }
    const std::uint32_t frame = stripValue(p.lastPicture);
    const int left = picture::blockLeft(frame);
    const int row = picture::blockTop + picture::blockSize / 2;
    EXPECT_GT(sampleAt(p.lastPicture, left, row).y, 200) << "frame " << frame;
    EXPECT_GT(sampleAt(p.lastPicture, left + picture::blockSize - 1, row).y, 200);
    if (left > 0) {
        EXPECT_LT(sampleAt(p.lastPicture, left - 1, row).y, 64);
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(p.late, 0) << "no callback runs after the stop calls have returned";
    EXPECT_EQ(zvsim_openCount("live"), 0);
    EXPECT_EQ(zvsim_openCount("port"), 0);
    NET_DVR_Logout(user);
}

}  // namespace
