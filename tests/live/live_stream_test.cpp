// Opening and closing live streams through the built plug-in.
#include <cstddef>
#include <cstring>

#include "core/sdk/hcnetsdk.h"
#include "tests/live/live_fixture.h"

namespace {

using namespace livetest;
using zv::sdk::PreviewRequest;

void* const hostWindow = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x5a10));
void* const hostUser = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xbeef));

template <typename Value>
void put(Bytes& bytes, std::size_t offset, Value value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Every byte zero except the fields the plug-in sets.
Bytes expectedPreview(std::int32_t channel, void* window) {
    Bytes bytes(sizeof(PreviewRequest), 0);
    put(bytes, offsetof(PreviewRequest, channel), channel);
    put(bytes, offsetof(PreviewRequest, window), window);
    put(bytes, offsetof(PreviewRequest, blocked), std::uint32_t{1});
    put(bytes, offsetof(PreviewRequest, displayBufferMode), std::uint32_t{1});
    return bytes;
}

using LiveStreamTest = LiveTest;

TEST_F(LiveStreamTest, NoLoginOpensNothing) {
    std::int32_t status = 5;
    EXPECT_EQ(net_realOpen(nullptr, 1, 0, hostWindow, FrameSink::callback, 0, &status, hostUser),
              nullptr);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(net_realOpen(nullptr, 1, 0, hostWindow, nullptr, 0, nullptr, hostUser), nullptr);
    EXPECT_EQ(net_realOpenXlate(nullptr, 1, 0, hostWindow, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, hostUser),
              nullptr);
    EXPECT_TRUE(names().empty());
}

TEST_F(LiveStreamTest, RefusedStreamGivesStatusTwoAndFreesTheRecord) {
    for (ZvFrameCallback callback : {ZvFrameCallback{nullptr}, &FrameSink::callback}) {
        zvsim_startScript();
        zvsim_setResult("NET_DVR_RealPlay_V40", -1);
        std::int32_t status = 5;
        EXPECT_EQ(net_realOpen(login(), 1, 0, hostWindow, callback, 0, &status, hostUser), nullptr);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(net_realOpen(login(), 1, 0, hostWindow, callback, 0, nullptr, hostUser), nullptr);
        EXPECT_EQ(names(),
                  (std::vector<std::string>{"NET_DVR_RealPlay_V40", "NET_DVR_RealPlay_V40"}));
    }
}

TEST_F(LiveStreamTest, SendsThePreviewRequestWithAWindowOrWithout) {
    struct Case {
        std::int32_t channel;
        void* window;
        ZvFrameCallback callback;
    };
    const Case cases[] = {
        {1, hostWindow, nullptr},
        {33, nullptr, FrameSink::callback},
        {-7, hostWindow, FrameSink::callback},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        zvsim_startScript();
        ZvStreamHandle* stream = net_realOpen(login(), cases[i].channel, 0, cases[i].window,
                                              cases[i].callback, 0, nullptr, hostUser);
        ASSERT_NE(stream, nullptr) << "case " << i;
        const auto plays = zvsim::callsOf("NET_DVR_RealPlay_V40");
        ASSERT_EQ(plays.size(), 1u) << "case " << i;
        EXPECT_EQ(plays[0].arg("userId"), loginUserId) << "case " << i;
        EXPECT_NE(plays[0].arg("request"), 0) << "case " << i;
        EXPECT_EQ(plays[0].arg("callback"), 0) << "case " << i;  // no callback with the request
        EXPECT_EQ(plays[0].blobs[0], expectedPreview(cases[i].channel, cases[i].window))
            << "case " << i;
        net_realClose(stream);
    }
}

TEST_F(LiveStreamTest, OpenedStreamGivesStatusZero) {
    zvsim_setResult("NET_DVR_RealPlay_V40", 12);
    std::int32_t status = 5;
    ZvStreamHandle* stream =
        net_realOpen(login(), 1, 0, hostWindow, FrameSink::callback, 0, &status, hostUser);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(playHandle(stream), 12);
    EXPECT_EQ(zvsim_openCount("live"), 1);
    net_realClose(stream);
    EXPECT_EQ(zvsim_openCount("live"), 0);
}

TEST_F(LiveStreamTest, FrameCallbackRegistersTheStreamDataCallback) {
    zvsim_setResult("NET_DVR_RealPlay_V40", 3);
    ZvStreamHandle* stream =
        net_realOpen(login(), 1, 0, nullptr, FrameSink::callback, 0, nullptr, hostUser);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"NET_DVR_RealPlay_V40", "NET_DVR_SetRealDataCallBack"}));
    const auto registration = zvsim::callsOf("NET_DVR_SetRealDataCallBack").at(0);
    EXPECT_EQ(registration.arg("playHandle"), 3);
    EXPECT_NE(registration.arg("callback"), 0);
    // The user value is the plug-in's record, which knows the host's handle.
    EXPECT_EQ(reinterpret_cast<const zv::StreamHandle*>(registration.arg("user"))->handle,
              static_cast<zv::HandleValue>(reinterpret_cast<std::uintptr_t>(stream)));
    net_realClose(stream);
}

// Without a frame callback the SDK plays alone: no raw data, no decoder.
TEST_F(LiveStreamTest, StreamWithoutFrameCallbackNeverTouchesTheDecoder) {
    zvsim_setResult("NET_DVR_RealPlay_V40", 8);
    std::int32_t status = 5;
    ZvStreamHandle* stream = net_realOpen(login(), 2, 0, hostWindow, nullptr, 0, &status, hostUser);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(status, 0);
    deliverTo(8, headerType, header);
    deliverTo(8, streamType, packet);
    net_realClose(stream);
    EXPECT_EQ(names(), (std::vector<std::string>{"NET_DVR_RealPlay_V40", "NET_DVR_StopRealPlay"}));
    EXPECT_EQ(zvsim::callsOf("NET_DVR_StopRealPlay").at(0).arg("playHandle"), 8);
    EXPECT_EQ(zvsim_openCount("port"), 0);
}

TEST_F(LiveStreamTest, XlateOpensWithoutDecodingFromItsOwnArguments) {
    zvsim_setResult("NET_DVR_RealPlay_V40", 5);
    ZvStreamHandle* stream =
        net_realOpenXlate(login(), 9, 111, hostWindow, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, hostUser);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"NET_DVR_RealPlay_V40"}));
    const auto play = zvsim::callsOf("NET_DVR_RealPlay_V40").at(0);
    EXPECT_EQ(play.arg("userId"), loginUserId);
    EXPECT_EQ(play.blobs[0], expectedPreview(9, hostWindow));
    deliverTo(5, headerType, header);
    net_realClose(stream);
    EXPECT_EQ(names(), (std::vector<std::string>{"NET_DVR_RealPlay_V40", "NET_DVR_StopRealPlay"}));

    zvsim_setResult("NET_DVR_RealPlay_V40", -1);
    EXPECT_EQ(net_realOpenXlate(login(), 9, 0, hostWindow, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, hostUser),
              nullptr);
}

TEST_F(LiveStreamTest, CloseStopsTheSdkStreamThenReleasesThePort) {
    ZvStreamHandle* stream = openDecoded(hostWindow, hostUser);
    const std::int32_t handle = playHandle(stream);
    deliver(stream, headerType, header);
    const std::int32_t port = openedPort();
    const int before = zvsim_callCount();
    net_realClose(stream);
    std::vector<zvsim::Call> closing;
    for (int i = before; i < zvsim_callCount(); ++i) closing.push_back(zvsim::call(i));
    ASSERT_EQ(closing.size(), 4u);
    const char* order[] = {"NET_DVR_StopRealPlay", "PlayM4_Stop", "PlayM4_CloseStream",
                           "PlayM4_FreePort"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(closing[i].name, order[i]);
        EXPECT_EQ(closing[i].args, (std::vector<int64_t>{i == 0 ? handle : port}));
    }
    EXPECT_EQ(zvsim_openCount("live"), 0);
    EXPECT_EQ(zvsim_openCount("port"), 0);
}

TEST_F(LiveStreamTest, ClosingANullHandleDoesNothing) {
    net_realClose(nullptr);
    EXPECT_TRUE(names().empty());
}

}  // namespace
