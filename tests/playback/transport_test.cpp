// Transport and position of an open playback, through the built plug-in.
#include "tests/playback/playback_fixture.h"

namespace {

using zv::sdk::DeviceTime;

constexpr std::int32_t handle = 5;
constexpr std::uint32_t endOfRange = 1719838800u;

class TransportTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        zvsim_setResult("NET_DVR_PlayBackByTime", handle);
        stream = open(1719835200u, endOfRange);
        ASSERT_NE(stream, nullptr);
        zvsim_startScript();
    }

    void TearDown() override {
        net_archiveClose(stream);
        PlaybackTest::TearDown();
    }

    static std::vector<int64_t> controlArgs(std::uint32_t code) { return {handle, code, 0, 0}; }

    void showOsdTime(const DeviceTime& time) {
        zvsim::setOutput("NET_DVR_GetPlayBackOsdTime", time);
    }

    void reportProgress(std::uint32_t figure, std::int64_t result = 1) {
        zvsim::setOutput("NET_DVR_PlayBackControl", figure);
        zvsim_setResultFor("NET_DVR_PlayBackControl", zv::sdk::playbackProgress, result);
    }

    std::uint32_t position() {
        return static_cast<std::uint32_t>(net_archiveGetCurPlayTime(stream));
    }

    ZvStreamHandle* stream = nullptr;
};

using Transport = int(ZV_CDECL*)(ZvStreamHandle*);

int ZV_CDECL seekToNow(ZvStreamHandle* s) { return net_archiveSeek(s, 1719835200); }
int ZV_CDECL captureToFile(ZvStreamHandle* s) { return net_archiveCapPic(s, "shot.bmp"); }

TEST_F(TransportTest, UnusableHandlesMakeNoSdkCall) {
    const Transport transports[] = {net_archivePlay,     net_archivePause, net_archivePlayFast,
                                    net_archivePlaySlow, net_archiveStep,  seekToNow,
                                    captureToFile};
    ZvStreamHandle* closed = open();
    net_archiveClose(closed);
    zvsim_startScript();
    for (size_t i = 0; i < sizeof(transports) / sizeof(transports[0]); ++i) {
        EXPECT_EQ(transports[i](nullptr), -1) << "transport " << i;
        EXPECT_EQ(transports[i](closed), -1) << "transport " << i;
    }
    EXPECT_EQ(net_archiveGetCurPlayTime(nullptr), 0);
    EXPECT_EQ(net_archiveGetCurPlayTime(closed), 0);
    EXPECT_TRUE(names().empty());
}

TEST_F(TransportTest, SimpleControlsSendTheirCodeAndMapTheResult) {
    struct Case {
        Transport transport;
        std::uint32_t code;
    };
    const Case cases[] = {
        {net_archivePause, zv::sdk::playbackPause},
        {net_archivePlayFast, zv::sdk::playbackFaster},
        {net_archivePlaySlow, zv::sdk::playbackSlower},
        {net_archiveStep, zv::sdk::playbackStep},
    };
    struct Outcome {
        std::int64_t sdkResult;
        int expected;
    };
    const Outcome outcomes[] = {{1, 0}, {-3, 0}, {0, 1}};
    for (const Case& c : cases) {
        for (const Outcome& o : outcomes) {
            zvsim_startScript();
            zvsim_setResultFor("NET_DVR_PlayBackControl", c.code, o.sdkResult);
            EXPECT_EQ(c.transport(stream), o.expected)
                << "code " << c.code << " sdk " << o.sdkResult;
            const auto sent = zvsim::callsOf("NET_DVR_PlayBackControl");
            ASSERT_EQ(zvsim_callCount(), 1);
            EXPECT_EQ(sent.at(0).args, controlArgs(c.code));
        }
    }
    // Repeated calls send the same code again; nothing is counted.
    zvsim_startScript();
    net_archivePlayFast(stream);
    net_archivePlayFast(stream);
    EXPECT_EQ(zvsim::callsOf("NET_DVR_PlayBackControl").at(1).args,
              controlArgs(zv::sdk::playbackFaster));
}

TEST_F(TransportTest, PlayReportsOnlyTheResume) {
    struct Case {
        std::int64_t resume, normalSpeed;
        int expected;
    };
    const Case cases[] = {{1, 1, 0}, {0, 1, 1}, {1, 0, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        zvsim_startScript();
        zvsim_setResultFor("NET_DVR_PlayBackControl", zv::sdk::playbackResume, c.resume);
        zvsim_setResultFor("NET_DVR_PlayBackControl", zv::sdk::playbackNormalSpeed, c.normalSpeed);
        EXPECT_EQ(net_archivePlay(stream), c.expected) << c.resume << " " << c.normalSpeed;
        const auto sent = zvsim::callsOf("NET_DVR_PlayBackControl");
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].args, controlArgs(zv::sdk::playbackResume));
        EXPECT_EQ(sent[1].args, controlArgs(zv::sdk::playbackNormalSpeed));
    }
}

TEST_F(TransportTest, SeekSendsLocalFieldsAsA24ByteRecord) {
    struct Case {
        const char* zone;
        std::int32_t seekTime;
        DeviceTime expected;
    };
    const Case cases[] = {
        {"UTC0", 0, {1970, 1, 1, 0, 0, 0}},
        {"UTC0", 2147483647, {2038, 1, 19, 3, 14, 7}},
        {"UTC0", 1719835200, {2024, 7, 1, 12, 0, 0}},
        {"JST-9", 1719835200, {2024, 7, 1, 21, 0, 0}},
        {"EST5EDT", 1719835200, {2024, 7, 1, 8, 0, 0}},
        {"EST5EDT", 0, {1969, 12, 31, 19, 0, 0}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        setTimeZone(c.zone);
        zvsim_startScript();
        EXPECT_EQ(net_archiveSeek(stream, c.seekTime), 0) << "case " << i;
        ASSERT_EQ(zvsim_callCount(), 1) << "case " << i;
        const auto sent = zvsim::callsOf("NET_DVR_PlayBackControl_V40").at(0);
        EXPECT_EQ(sent.arg("playHandle"), handle);
        EXPECT_EQ(sent.arg("code"), zv::sdk::playbackSeekTime);
        EXPECT_NE(sent.arg("input"), 0);
        EXPECT_EQ(sent.arg("inputSize"), 24);
        EXPECT_EQ(sent.arg("output"), 0);      // no output buffer
        EXPECT_EQ(sent.arg("outputSize"), 0);  // no output length
        EXPECT_EQ(fields(deviceTime(sent.blobs[0])), fields(c.expected)) << "case " << i;
    }
}

TEST_F(TransportTest, SeekResultsAndRefusedTimes) {
    zvsim_setResultFor("NET_DVR_PlayBackControl_V40", zv::sdk::playbackSeekTime, 0);
    EXPECT_EQ(net_archiveSeek(stream, 1719835200), 1);
    zvsim_startScript();
    EXPECT_EQ(net_archiveSeek(stream, -1), -1);  // no calendar time exists for it
    EXPECT_EQ(net_archiveSeek(stream, INT32_MIN), -1);
    EXPECT_EQ(net_archiveSeek(nullptr, 0), -1);
    EXPECT_TRUE(names().empty());
}

TEST_F(TransportTest, CaptureHandsTheFileNameOver) {
    const char* fileName = "C:\\shots\\frame 1.bmp";
    EXPECT_EQ(net_archiveCapPic(stream, fileName), 0);
    const auto sent = zvsim::callsOf("NET_DVR_PlayBackCaptureFile").at(0);
    EXPECT_EQ(sent.arg("playHandle"), handle);
    EXPECT_EQ(sent.arg("fileName"), address(fileName));
    EXPECT_EQ(std::string(sent.blobs[0].begin(), sent.blobs[0].end()), fileName);

    zvsim_setResult("NET_DVR_PlayBackCaptureFile", 0);
    EXPECT_EQ(net_archiveCapPic(stream, fileName), 1);
    zvsim_startScript();
    EXPECT_EQ(net_archiveCapPic(stream, nullptr), -1);
    EXPECT_TRUE(names().empty());
}

TEST_F(TransportTest, ProgressAtTheEndGivesTheEndOfTheRange) {
    for (std::uint32_t figure : {100u, 200u, 0xFFFFFFFFu}) {
        zvsim_startScript();
        showOsdTime({2024, 7, 1, 12, 30, 0});  // earlier than the end
        reportProgress(figure);
        EXPECT_EQ(position(), endOfRange) << figure;
        EXPECT_EQ(names(), (std::vector<std::string>{"NET_DVR_PlayBackControl"})) << figure;
        const auto query = zvsim::callsOf("NET_DVR_PlayBackControl").at(0);
        EXPECT_EQ(query.arg("playHandle"), handle);
        EXPECT_EQ(query.arg("code"), zv::sdk::playbackProgress);
        EXPECT_EQ(query.arg("inValue"), 0);
        EXPECT_NE(query.arg("outValue"), 0);
        EXPECT_EQ(query.blobs[0], std::vector<unsigned char>(4, 0));  // cleared before the call
    }
}

TEST_F(TransportTest, EndOfRangeIsReturnedAsGivenAtOpen) {
    net_archiveClose(stream);
    zvsim_setResult("NET_DVR_PlayBackByTime", handle);
    stream = open(0, 4294967295u);
    ASSERT_NE(stream, nullptr);
    reportProgress(100);
    EXPECT_EQ(position(), 4294967295u);
}

TEST_F(TransportTest, OtherProgressReadsThePicturesTime) {
    struct Case {
        std::uint32_t figure;
        std::int64_t result;
    };
    // Below the end, a failed query, or a truth value other than exactly 1.
    const Case cases[] = {{99, 1}, {0, 1}, {100, 0}, {200, 2}, {100, -1}};
    for (const Case& c : cases) {
        zvsim_startScript();
        showOsdTime({2024, 7, 1, 12, 30, 0});
        reportProgress(c.figure, c.result);
        EXPECT_EQ(position(), 1719837000u) << c.figure << " " << c.result;
        EXPECT_EQ(names(), (std::vector<std::string>{"NET_DVR_PlayBackControl",
                                                     "NET_DVR_GetPlayBackOsdTime"}));
        EXPECT_EQ(zvsim::callsOf("NET_DVR_GetPlayBackOsdTime").at(0).arg("playHandle"), handle);
    }
}

TEST_F(TransportTest, FailedOsdTimeQueryGivesZero) {
    showOsdTime({2024, 7, 1, 12, 30, 0});
    for (std::int64_t result : {0, 2, -1}) {
        zvsim_setResult("NET_DVR_GetPlayBackOsdTime", result);
        EXPECT_EQ(position(), 0u) << result;
    }
}

TEST_F(TransportTest, OsdTimeIsValidatedAndConverted) {
    struct Case {
        DeviceTime shown;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0},
        {{2024, 0, 1, 0, 0, 0}, 0},
        {{2024, 13, 1, 0, 0, 0}, 0},
        {{2024, 1, 0, 0, 0, 0}, 0},
        {{2024, 1, 32, 0, 0, 0}, 0},
        {{2024, 1, 1, 24, 0, 0}, 0},
        {{2024, 1, 1, 0, 60, 0}, 0},
        {{2024, 1, 1, 0, 0, 60}, 0},
        {{2024, 1, 1, 0, 0, 0xFFFFFFFFu}, 0},
        {{1899, 12, 31, 0, 0, 0}, 0},
        {{1968, 6, 1, 12, 0, 0}, 0},            // valid, but before 1970
        {{2023, 2, 31, 0, 0, 0}, 1677801600u},  // 3 March 2023
        {{2024, 12, 31, 23, 59, 59}, 1735689599u},
        {{2106, 2, 7, 6, 28, 15}, 4294967295u},
        {{2106, 2, 7, 6, 28, 17}, 1u},  // the low 32 bits of 2^32 + 1
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        zvsim_startScript();
        showOsdTime(cases[i].shown);
        EXPECT_EQ(position(), cases[i].expected) << "case " << i;
    }
}

TEST_F(TransportTest, OsdTimeIsReadInTheLocalZone) {
    const DeviceTime shown{2024, 7, 1, 12, 0, 0};
    struct Case {
        const char* zone;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"UTC0", 1719835200u},
        {"JST-9", 1719802800u},
        {"EST5EDT", 1719849600u},  // daylight saving in July
    };
    for (const Case& c : cases) {
        setTimeZone(c.zone);
        showOsdTime(shown);
        EXPECT_EQ(position(), c.expected) << c.zone;
    }
    setTimeZone("EST5EDT");
    showOsdTime({2024, 1, 1, 12, 0, 0});
    EXPECT_EQ(position(), 1704128400u);  // standard time in January
}

}  // namespace
