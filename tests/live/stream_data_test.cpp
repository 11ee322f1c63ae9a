// The decode pipeline of a live stream: headers, decoder ports and the feed,
// driven by the stand-ins' delivery threads.
#include <condition_variable>

#include "core/sdk/playctrl.h"
#include "live/stream_data.h"
#include "tests/live/live_fixture.h"

namespace {

using namespace livetest;

void* const hostWindow = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x77a0));

using StreamDataTest = LiveTest;

std::vector<Bytes> offeredBytes() {
    std::vector<Bytes> offered;
    for (const auto& c : zvsim::callsOf("PlayM4_InputData")) offered.push_back(c.blobs[0]);
    return offered;
}

TEST_F(StreamDataTest, FirstHeaderOpensAPortAndIsItsFirstInput) {
    for (void* window : {hostWindow, static_cast<void*>(nullptr)}) {
        zvsim_startScript();
        ZvStreamHandle* stream = openDecoded(window);
        deliver(stream, headerType, header);
        const auto calls = callsSinceOpen();
        const std::vector<std::string> expected = {
            "PlayM4_GetPort",        "PlayM4_SetStreamOpenMode",  "PlayM4_OpenStream",
            "PlayM4_SetDecCBStream", "PlayM4_SetDecCallBackMend", "PlayM4_Play",
            "PlayM4_InputData"};
        ASSERT_EQ(namesSinceOpen(), expected);
        const std::int64_t port = calls[1].arg("port");
        EXPECT_EQ(port, 0);  // the first free port is 0: a valid port
        EXPECT_EQ(calls[1].args, (std::vector<int64_t>{port, 0}));
        EXPECT_EQ(calls[2].arg("port"), port);
        EXPECT_EQ(calls[2].arg("headerSize"), static_cast<std::int64_t>(header.size()));
        EXPECT_EQ(calls[2].arg("bufferSize"), 1048576);
        EXPECT_EQ(calls[2].blobs[0], header);
        EXPECT_EQ(calls[3].args, (std::vector<int64_t>{port, 3}));
        EXPECT_EQ(calls[4].arg("port"), port);
        EXPECT_NE(calls[4].arg("callback"), 0);
        EXPECT_EQ(calls[4].arg("user"),
                  addressOf(&record(stream)));  // the raw-data callback's user
        EXPECT_EQ(calls[5].args, (std::vector<int64_t>{port, addressOf(window)}));
        EXPECT_EQ(calls[6].arg("port"), port);
        EXPECT_EQ(calls[6].arg("data"), calls[2].arg("header"));  // the same bytes, not a copy
        EXPECT_EQ(calls[6].blobs[0], header);
        net_realClose(stream);
    }
}

TEST_F(StreamDataTest, PacketsReachThePortInOrder) {
    ZvStreamHandle* stream = openDecoded();
    deliver(stream, headerType, header);
    const Bytes second = {9, 8, 7};
    deliver(stream, streamType, packet);
    deliver(stream, 0, second);  // any type other than the header is fed alike
    EXPECT_EQ(offeredBytes(), (std::vector<Bytes>{header, packet, second}));
    for (const auto& c : zvsim::callsOf("PlayM4_InputData")) EXPECT_EQ(c.arg("port"), 0);
    EXPECT_EQ(zvsim_inputAccepted(), 3);
    net_realClose(stream);
}

TEST_F(StreamDataTest, SecondHeaderReleasesTheOldPortBeforeTakingANewOne) {
    ZvStreamHandle* stream = openDecoded();
    deliver(stream, headerType, header);
    const std::int32_t first = openedPort();
    const int before = zvsim_callCount();
    const Bytes newHeader = {0x49, 0x4d, 0x4b, 0x48, 0x02};
    deliver(stream, headerType, newHeader);
    std::vector<std::string> names;
    for (int i = before; i < zvsim_callCount(); ++i) names.emplace_back(zvsim_callName(i));
    EXPECT_EQ(names, (std::vector<std::string>{
                         "PlayM4_Stop", "PlayM4_CloseStream", "PlayM4_FreePort", "PlayM4_GetPort",
                         "PlayM4_SetStreamOpenMode", "PlayM4_OpenStream", "PlayM4_SetDecCBStream",
                         "PlayM4_SetDecCallBackMend", "PlayM4_Play", "PlayM4_InputData"}));
    EXPECT_EQ(zvsim::call(before).arg("port"), first);
    EXPECT_EQ(zvsim::callsOf("PlayM4_OpenStream").back().blobs[0], newHeader);
    EXPECT_EQ(offeredBytes().back(), newHeader);
    EXPECT_EQ(zvsim_openCount("port"), 1);
    net_realClose(stream);
    EXPECT_EQ(zvsim_openCount("port"), 0);
}

TEST_F(StreamDataTest, PacketBeforeAnyHeaderIsDropped) {
    ZvStreamHandle* stream = openDecoded();
    deliver(stream, streamType, packet);
    EXPECT_TRUE(namesSinceOpen().empty());
    net_realClose(stream);
    EXPECT_EQ(names().back(), "NET_DVR_StopRealPlay");  // no port to release
}

// Whether a port was obtained is read from the port field alone, never from
// the library's answer.
TEST_F(StreamDataTest, PortStateComesFromThePortFieldNotTheResult) {
    struct Case {
        int portLimit;
        int getPortResult;
        bool decodes;
    };
    const Case cases[] = {
        {0, -1, false},  // no port left: nothing written, failure reported
        {0, 1, false},   // nothing written although success is reported
        {500, 0, true},  // a port written although failure is reported
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        zvsim_startScript();
        zvsim_setPortLimit(cases[i].portLimit);
        if (cases[i].getPortResult >= 0) zvsim_setResult("PlayM4_GetPort", cases[i].getPortResult);
        ZvStreamHandle* stream = openDecoded();
        deliver(stream, headerType, header);
        deliver(stream, streamType, packet);
        if (cases[i].decodes) {
            EXPECT_EQ(offeredBytes(), (std::vector<Bytes>{header, packet})) << "case " << i;
        } else {
            EXPECT_EQ(namesSinceOpen(), (std::vector<std::string>{"PlayM4_GetPort"}))
                << "case " << i;
        }
        net_realClose(stream);
        EXPECT_EQ(zvsim_openCount("port"), 0) << "case " << i;
    }
}

TEST_F(StreamDataTest, FailedOpenGivesThePortUpUntilTheNextHeader) {
    ZvStreamHandle* stream = openDecoded();
    zvsim_queueResult("PlayM4_OpenStream", 0);
    deliver(stream, headerType, header);
    deliver(stream, streamType, packet);
    EXPECT_EQ(namesSinceOpen(), (std::vector<std::string>{
                                    "PlayM4_GetPort", "PlayM4_SetStreamOpenMode",
                                    "PlayM4_OpenStream", "PlayM4_CloseStream", "PlayM4_FreePort"}));
    const auto calls = callsSinceOpen();
    EXPECT_EQ(calls[3].arg("port"), calls[2].arg("port"));
    EXPECT_EQ(calls[4].arg("port"), calls[2].arg("port"));
    EXPECT_EQ(zvsim_openCount("port"), 0);

    deliver(stream, headerType, header);  // the next header starts afresh
    deliver(stream, streamType, packet);
    EXPECT_EQ(offeredBytes(), (std::vector<Bytes>{header, packet}));
    net_realClose(stream);
}

TEST_F(StreamDataTest, RefusedPacketIsOfferedAgainUntilTaken) {
    ZvStreamHandle* stream = openDecoded();
    deliver(stream, headerType, header);
    const int refusals = 3;
    for (int k = 0; k < refusals; ++k) zvsim_queueResult("PlayM4_InputData", 0);
    deliver(stream, streamType, packet);
    const auto offers = zvsim::callsOf("PlayM4_InputData");
    ASSERT_EQ(offers.size(), 1u + refusals + 1u);
    for (std::size_t i = 1; i < offers.size(); ++i) {
        EXPECT_EQ(offers[i].arg("port"), offers[0].arg("port")) << "offer " << i;
        EXPECT_EQ(offers[i].blobs[0], packet) << "offer " << i;
    }
    EXPECT_EQ(zvsim_inputAccepted(), 2);  // the header and the packet, once each
    net_realClose(stream);
}

// The statistics keep the longest wait, not the latest: a packet refused
// three times, then one refused once.
TEST_F(StreamDataTest, TheLongestWaitOutlastsALaterShorterOne) {
    ZvStreamHandle* stream = openDecoded();
    deliver(stream, headerType, header);
    for (int k = 0; k < 3; ++k) zvsim_queueResult("PlayM4_InputData", 0);
    deliver(stream, streamType, packet);
    zvsim_queueResult("PlayM4_InputData", 0);
    deliver(stream, streamType, packet);
    const zv::PacketCounts& counts = record(stream).packetCounts;
    EXPECT_EQ(counts.decoderRefusals, 4u);
    // Three retry intervals at least: no sleep is shorter than asked.
    EXPECT_GE(counts.longestWaitUs, 3 * std::int64_t{zv::retryIntervalMs} * 1000);
    net_realClose(stream);
}

// A decoder that never takes the packet holds the delivery thread until the
// stream closes; the close ends the wait at the next check.
TEST_F(StreamDataTest, CloseEndsTheWaitForTheDecoder) {
    ZvStreamHandle* stream = openDecoded();
    const std::int32_t handle = playHandle(stream);
    deliver(stream, headerType, header);
    const std::int32_t port = openedPort();
    zvsim_setResult("PlayM4_InputData", 0);
    const Bytes later = {5, 5, 5};
    ASSERT_EQ(zvsim_deliverPacket(handle, streamType, packet.data(), 5), 1);
    ASSERT_EQ(zvsim_deliverPacket(handle, streamType, later.data(), 3), 1);
    ASSERT_TRUE(waitForCalls("PlayM4_InputData", 1 + 3));  // the header, then retries

    const std::size_t offersBefore = zvsim::callsOf("PlayM4_InputData").size();
    const int before = zvsim_callCount();
    net_realClose(stream);  // returns only once the delivery thread has let go
    const auto offers = zvsim::callsOf("PlayM4_InputData");
    EXPECT_LE(offers.size(), offersBefore + 2);
    for (std::size_t i = 1; i < offers.size(); ++i) EXPECT_EQ(offers[i].blobs[0], packet);

    std::vector<std::string> closing;
    for (int i = before; i < zvsim_callCount(); ++i)
        if (std::string(zvsim_callName(i)) != "PlayM4_InputData")
            closing.emplace_back(zvsim_callName(i));
    EXPECT_EQ(closing, (std::vector<std::string>{"NET_DVR_StopRealPlay", "PlayM4_Stop",
                                                 "PlayM4_CloseStream", "PlayM4_FreePort"}));
    EXPECT_EQ(zvsim::callsOf("PlayM4_FreePort").back().arg("port"), port);
    EXPECT_EQ(zvsim_openCount("live"), 0);
}

// A decoder thread held up by the host fills its port's buffer; the feed then
// waits for room instead of losing packets.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    static Gate& instance() {
        static Gate gate;
        return gate;
    }
    static void ZV_STDCALL holdFrame(const FrameDescriptor*, void*) {
        Gate& gate = instance();
        std::unique_lock<std::mutex> lock(gate.mutex);
        gate.opened.wait(lock, [&] { return gate.open; });
    }
    void set(bool nowOpen) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = nowOpen;
        }
        opened.notify_all();
    }
};

TEST_F(StreamDataTest, FullDecoderBufferHoldsTheFeedWithoutLoss) {
    Gate::instance().set(false);
    struct OpenAtEnd {
        ~OpenAtEnd() { Gate::instance().set(true); }  // never leave the decoder held
    } openAtEnd;
    ZvStreamHandle* stream =
        net_realOpen(login(), 1, 0, nullptr, Gate::holdFrame, 0, nullptr, nullptr);
    ASSERT_NE(stream, nullptr);
    deliver(stream, headerType, header);
    const std::int32_t port = openedPort();
    zv::decoder::DecodedFrameInfo info{};
    ASSERT_EQ(zvsim_deliverFrame(port, &info, nullptr, 0), 1);  // holds the decoder thread

    const Bytes big(300000, 0x11);  // the fourth of these finds the buffer full
    const int count = 6;
    ASSERT_EQ(zvsim_deliverPackets(playHandle(stream), streamType, big.data(),
                                   static_cast<int>(big.size()), count),
              1);
    ASSERT_TRUE(waitForCalls("PlayM4_InputData", 1 + 4 + 1));  // a refused offer was retried
    EXPECT_EQ(zvsim_inputAccepted(), 1 + 3);
    Gate::instance().set(true);
    ASSERT_EQ(zvsim_waitPackets(playHandle(stream)), 1);
    EXPECT_EQ(zvsim_inputAccepted(), 1 + count);
    ASSERT_EQ(zvsim_waitFrames(port), 1);
    EXPECT_EQ(zvsim_inputDecoded(), 1 + count);
    net_realClose(stream);
}

}  // namespace
