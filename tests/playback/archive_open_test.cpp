// Opening and closing a playback by time range, through the built plug-in.
#include <climits>

#include "tests/playback/playback_fixture.h"

namespace {

void ZV_STDCALL ignoreFrame(const FrameDescriptor*, void*) {}

using ArchiveOpenTest = PlaybackTest;

TEST_F(ArchiveOpenTest, OpensTheRangeAndSendsTheStartCode) {
    zvsim_setResult("NET_DVR_PlayBackByTime", 12);
    void* userData = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xBEEF));
    ZvStreamHandle* stream = net_archiveOpen(login, "3", 77, 1719835200u, 1719838800u, window,
                                             &ignoreFrame, 88, userData);
    ASSERT_NE(stream, nullptr);

    EXPECT_EQ(names(),
              (std::vector<std::string>{"NET_DVR_PlayBackByTime", "NET_DVR_PlayBackControl"}));
    const auto open = zvsim::callsOf("NET_DVR_PlayBackByTime").at(0);
    EXPECT_EQ(open.arg("userId"), sdkUserId);
    EXPECT_EQ(open.arg("channel"), 3);
    EXPECT_NE(open.arg("start"), 0);
    EXPECT_NE(open.arg("end"), 0);
    EXPECT_EQ(open.arg("window"), address(window));
    EXPECT_EQ(fields(deviceTime(open.blobs[0])), std::make_tuple(2024u, 7u, 1u, 12u, 0u, 0u));
    EXPECT_EQ(fields(deviceTime(open.blobs[1])), std::make_tuple(2024u, 7u, 1u, 13u, 0u, 0u));
    const auto start = zvsim::callsOf("NET_DVR_PlayBackControl").at(0);
    EXPECT_EQ(start.args, (std::vector<int64_t>{12, zv::sdk::playbackStart, 0, 0}));

    EXPECT_EQ(keptEnd(stream), 1719838800u);
    EXPECT_EQ(zvsim::callsOf("NET_DVR_PlayBackControl").back().args[0], 12);
    EXPECT_EQ(zvsim_openCount("port"), 0);
    EXPECT_EQ(zvsim_openCount("playback"), playbacksBefore + 1);

    zvsim_startScript();
    EXPECT_EQ(net_archiveClose(stream), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"NET_DVR_StopPlayBack"}));
    EXPECT_EQ(zvsim::callsOf("NET_DVR_StopPlayBack").at(0).args, (std::vector<int64_t>{12}));
    EXPECT_EQ(zvsim_openCount("playback"), playbacksBefore);
}

TEST_F(ArchiveOpenTest, TimesGoUnchangedAsLocalFields) {
    struct Case {
        const char* zone;
        std::uint32_t start, end;
        zv::sdk::DeviceTime startFields, endFields;
    };
    const Case cases[] = {
        // Past 2038 and an end before the start, both sent as they are.
        {"UTC0", 4294967295u, 0, {2106, 2, 7, 6, 28, 15}, {1970, 1, 1, 0, 0, 0}},
        {"JST-9", 4294967295u, 0, {2106, 2, 7, 15, 28, 15}, {1970, 1, 1, 9, 0, 0}},
        {"EST5EDT", 4294967295u, 0, {2106, 2, 7, 1, 28, 15}, {1969, 12, 31, 19, 0, 0}},
        {"JST-9", 1704110400u, 1719835200u, {2024, 1, 1, 21, 0, 0}, {2024, 7, 1, 21, 0, 0}},
        {"EST5EDT", 1704110400u, 1719835200u, {2024, 1, 1, 7, 0, 0}, {2024, 7, 1, 8, 0, 0}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        setTimeZone(c.zone);
        zvsim_startScript();
        ZvStreamHandle* stream = open(c.start, c.end);
        ASSERT_NE(stream, nullptr) << "case " << i;
        const auto call = zvsim::callsOf("NET_DVR_PlayBackByTime").at(0);
        EXPECT_EQ(fields(deviceTime(call.blobs[0])), fields(c.startFields)) << "case " << i;
        EXPECT_EQ(fields(deviceTime(call.blobs[1])), fields(c.endFields)) << "case " << i;
        EXPECT_EQ(keptEnd(stream), c.end) << "case " << i;
        net_archiveClose(stream);
    }
}

TEST_F(ArchiveOpenTest, ChannelTextIsReadAsADecimalNumber) {
    struct Case {
        const char* text;
        std::int64_t channel;
    };
    const Case cases[] = {
        {"12", 12},
        {"  7", 7},
        {"\t+5", 5},
        {"42abc", 42},
        {"", 0},
        {"abc", 0},
        {"-3", -3},
        {" -0012x", -12},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        zvsim_startScript();
        ZvStreamHandle* stream = open(1719835200u, 1719838800u, cases[i].text);
        ASSERT_NE(stream, nullptr) << "case " << i;
        EXPECT_EQ(zvsim::callsOf("NET_DVR_PlayBackByTime").at(0).arg("channel"), cases[i].channel)
            << "case " << i << ": \"" << cases[i].text << "\"";
        net_archiveClose(stream);
    }
}

TEST_F(ArchiveOpenTest, NullLoginOrChannelMakesNoSdkCall) {
    EXPECT_EQ(net_archiveOpen(nullptr, "1", 0, 0, 0, window, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(net_archiveOpen(login, nullptr, 0, 0, 0, window, nullptr, 0, nullptr), nullptr);
    EXPECT_TRUE(names().empty());
}

TEST_F(ArchiveOpenTest, RefusedPlaybackSendsNoStartCodeAndKeepsNothing) {
    for (std::int64_t refusal : {-1LL, -7LL, static_cast<long long>(INT_MIN)}) {
        zvsim_startScript();
        zvsim_setResult("NET_DVR_PlayBackByTime", refusal);
        EXPECT_EQ(open(), nullptr) << refusal;
        // No error code is asked for and nothing is written.
        EXPECT_EQ(names(), (std::vector<std::string>{"NET_DVR_PlayBackByTime"})) << refusal;
        EXPECT_EQ(zvsim::debugText(), "");
        EXPECT_EQ(zvsim_openCount("playback"), playbacksBefore);
    }
}

TEST_F(ArchiveOpenTest, FailingStartCodeStillGivesTheHandle) {
    zvsim_setResult("NET_DVR_PlayBackByTime", 0);  // 0 is a valid handle
    zvsim_setResultFor("NET_DVR_PlayBackControl", zv::sdk::playbackStart, 0);
    ZvStreamHandle* stream = open();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(zvsim::callsOf("NET_DVR_PlayBackControl").size(), 1u);
    EXPECT_EQ(net_archivePause(stream), 0);  // the playback handle 0 is used
    EXPECT_EQ(zvsim::callsOf("NET_DVR_PlayBackControl").back().args[0], 0);
    EXPECT_EQ(net_archiveClose(stream), 0);
}

TEST_F(ArchiveOpenTest, CloseIgnoresNullAndAFailedStop) {
    EXPECT_EQ(net_archiveClose(nullptr), 0);
    EXPECT_TRUE(names().empty());

    ZvStreamHandle* stream = open();
    ASSERT_NE(stream, nullptr);
    zvsim_startScript();
    zvsim_setResult("NET_DVR_StopPlayBack", 0);
    EXPECT_EQ(net_archiveClose(stream), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"NET_DVR_StopPlayBack"}));  // no decoder call
    EXPECT_EQ(zvsim_openCount("playback"), playbacksBefore);
}

}  // namespace
