// The field recording through the export table, against the stand-ins:
// what a live view leaves in it, that no password reaches it, a full buffer
// that leaves packets out without holding back delivery, and the size cap.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/log/field_log.h"
#include "core/log/log_settings.h"
#include "core/recorder/field_recording.h"
#include "core/recorder/record_settings.h"
#include "core/sdk/hcnetsdk.h"
#include "core/sdk/playctrl.h"
#include "live/frame_delivery.h"
#include "live/stream_data.h"
#include "tests/live/live_fixture.h"
#include "tests/recorder/recording_reading.h"
#include "tests/support/run_folder.h"
#include "tests/support/test_passwords.h"
#include "zvplugin.h"

namespace {

using rectest::Event;
using rectest::readRecording;
using rectest::Recording;
using zv::recording::ArgKind;
using zv::recording::EndReason;
using zv::recording::ReadStatus;
using zv::recording::RecordKind;

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// This run's own folder (tests/support/run_folder.h).
fs::path runFolder() {
    static const fs::path folder = zvtest::makeRunFolder("recording-test");
    return folder;
}

class FieldRecordingTest : public livetest::LiveTest {
protected:
    static void TearDownTestSuite() { fs::remove_all(runFolder()); }
    void SetUp() override {
        LiveTest::SetUp();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        path = (runFolder() / (name + ".zvrec")).string();
        logPath = path + ".log";
        removeFiles();
        zv::log::apply(zv::log::settingsFrom("info", logPath.c_str(), nullptr));
        record(nullptr);
    }
    void TearDown() override {
        zv::record::apply({});
        zv::log::apply({});
        removeFiles();
        LiveTest::TearDown();
    }

    void record(const char* maxMb) {
        zv::record::apply(zv::record::settingsFrom(path.c_str(), maxMb));
    }
    Recording finished() {
        zv::record::finish();
        return readRecording(path);
    }
    std::string files() const {
        std::string seen;
        for (const std::string& file : {path, path + ".2"})
            seen += file +
                    (fs::exists(file) ? ": " + std::to_string(fs::file_size(file)) : ": none") +
                    "\n";
        return seen;
    }
    void removeFiles() {
        for (const std::string& file : {path, path + ".2", logPath}) fs::remove(file);
    }

    std::string path;
    std::string logPath;
};

const zv::decoder::DecodedFrameInfo frameInfo{352, 288, 40, zv::decoder::planarPictureFrame, 25};
const std::vector<unsigned char> picture(352 * 288 * 3 / 2, 0x80);

TEST_F(FieldRecordingTest, ALiveViewLeavesEveryLayerInOrder) {
    zvsim_decodeEachInput(&frameInfo, picture.data(), static_cast<int>(picture.size()));
    net_init();
    ZvStreamHandle* stream = openDecoded();
    deliver(stream, livetest::headerType, livetest::header);
    for (int i = 0; i < 3; ++i) deliver(stream, livetest::streamType, livetest::packet);
    ASSERT_EQ(zvsim_waitFrames(openedPort()), 1);
    const std::int32_t handle = playHandle(stream);
    net_realClose(stream);
    net_uninit();  // ends the recording
    const std::vector<std::string> vendorCalls = zvsim::callNames();
    const Recording recording = readRecording(path);

    ASSERT_EQ(recording.status, ReadStatus::end);
    ASSERT_GE(recording.events.size(), 2u);
    EXPECT_EQ(recording.events.front().kind, RecordKind::start);
    EXPECT_EQ(recording.events.back().kind, RecordKind::end);
    EXPECT_EQ(recording.events.back().end.reason, EndReason::closed);
    EXPECT_EQ(
        recording.functions(RecordKind::exportCall),
        (std::vector<std::string>{"net_init", "net_realOpen", "net_realClose", "net_uninit"}));

    // Every vendor call the plug-in made, in the stand-ins' order, except
    // the frame path's input (its packets are recorded) and the error-code
    // query (recorded with the call it explains).
    std::vector<std::string> expected;
    for (const std::string& name : vendorCalls)
        if (name != "PlayM4_InputData" && name != "NET_DVR_GetLastError") expected.push_back(name);
    EXPECT_EQ(recording.functions(RecordKind::vendorCall), expected);

    // A call's vendor calls come before its own record, which has its result.
    std::size_t realPlayAt = 0, realOpenAt = 0;
    for (std::size_t i = 0; i < recording.events.size(); ++i) {
        if (recording.events[i].function == "NET_DVR_RealPlay_V40") realPlayAt = i;
        if (recording.events[i].function == "net_realOpen") realOpenAt = i;
    }
    ASSERT_LT(realPlayAt, realOpenAt);
    const Event& realPlay = recording.events[realPlayAt];
    EXPECT_EQ(realPlay.arg("request", ArgKind::passedRecord).bytes.size(),
              sizeof(zv::sdk::PreviewRequest));
    EXPECT_EQ(realPlay.arg("user", ArgKind::signedNumber).number, 4);
    EXPECT_EQ(recording.events[realOpenAt].result, livetest::addressOf(stream));
    EXPECT_EQ(recording.events[realOpenAt].arg("channel", ArgKind::signedNumber).number, 1);

    // The stream: its header (also what the decoder was opened with), its
    // packets with their arrival times, and what the decoder said of each
    // frame (the header decodes too), never the pictures.
    const auto headers = recording.of(RecordKind::streamHeader);
    ASSERT_EQ(headers.size(), 1u);
    const std::string header(livetest::header.begin(), livetest::header.end());
    EXPECT_EQ(headers[0]->bytes, header);
    EXPECT_EQ(headers[0]->data.playHandle, handle);
    for (const Event* call : recording.of(RecordKind::vendorCall)) {
        if (call->function == "PlayM4_OpenStream") {
            EXPECT_EQ(call->arg("header", ArgKind::passedRecord).bytes, header);
        }
    }
    const auto packets = recording.of(RecordKind::packet);
    ASSERT_EQ(packets.size(), 3u);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i]->bytes, std::string(livetest::packet.begin(), livetest::packet.end()));
        EXPECT_EQ(packets[i]->data.dataType, livetest::streamType);
        EXPECT_LE(i == 0 ? headers[0]->timeUs : packets[i - 1]->timeUs, packets[i]->timeUs);
    }
    const auto frames = recording.of(RecordKind::decodedFrame);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0]->frame.width, 352);
    EXPECT_EQ(frames[0]->frame.frameType, zv::decoder::planarPictureFrame);
    EXPECT_EQ(frames[0]->frame.dataSize, picture.size());
    EXPECT_EQ(recording.bytes.find(std::string(picture.begin(), picture.begin() + 64)),
              std::string::npos);

    // The next start records anew, beside the closed recording.
    net_init();
    net_uninit();
    EXPECT_EQ(readRecording(path + ".2").functions(RecordKind::exportCall),
              (std::vector<std::string>{"net_init", "net_uninit"}));
}

// The vendor's filled-in records and error codes are recorded as they came.
TEST_F(FieldRecordingTest, RecordsFilledInAndErrorCodesAreKept) {
    zv::sdk::DeviceInfo info{};
    info.channelCount = 7;
    zvsim::setOutput("NET_DVR_Login_V40", info);
    ZvDeviceLogin* login = net_login("zv://192.0.2.10:8000", "admin", "pw");
    zvsim_queueResult("NET_DVR_Login_V40", -1);
    zvsim_setLastError(29);
    EXPECT_EQ(net_login("zv://192.0.2.10:8000", "admin", "pw"), nullptr);
    net_logout(login);
    const Recording recording = finished();

    std::vector<const Event*> logins;
    for (const Event* call : recording.of(RecordKind::vendorCall))
        if (call->function == "NET_DVR_Login_V40") logins.push_back(call);
    ASSERT_EQ(logins.size(), 2u);
    const std::string filled = logins[0]->arg("info", ArgKind::filledRecord).bytes;
    ASSERT_EQ(filled.size(), sizeof info);
    EXPECT_EQ(filled[52], 7);
    EXPECT_FALSE(logins[0]->refused);
    EXPECT_TRUE(logins[1]->refused);
    EXPECT_EQ(logins[1]->result, -1);
    EXPECT_EQ(logins[1]->errorCode, 29u);
    const auto exports = recording.of(RecordKind::exportCall);
    ASSERT_EQ(exports.size(), 3u);
    EXPECT_NE(exports[0]->result, 0);
    EXPECT_EQ(exports[1]->result, 0);
    EXPECT_EQ(exports[0]->arg("address", ArgKind::text).bytes, "zv://192.0.2.10:8000");
}

TEST_F(FieldRecordingTest, PasswordsNeverReachTheRecording) {
    std::vector<std::string> passwords = testpasswords::distinctive();
    passwords.push_back("Wrong-Pw-1");
    net_init();
    for (const std::string& password : passwords) {
        for (const bool refused : {false, true}) {
            if (refused) zvsim_queueResult("NET_DVR_Login_V40", -1);
            net_logout(net_login("zv://192.0.2.10:8000", "operator", password.c_str()));
        }
        net_logout(net_login("zv:/bad", "operator", password.c_str()));
        // A password put into the address, after it or as its user-info part.
        const std::string suffixed = "zv://192.0.2.10:8000@" + password;
        const std::string userInfo = "zv://operator:" + password + "@192.0.2.10:8000";
        net_logout(net_login(suffixed.c_str(), "operator", "pw"));
        net_logout(net_login(userInfo.c_str(), "operator", "pw"));
    }
    net_uninit();
    const Recording recording = readRecording(path);
    ASSERT_EQ(recording.status, ReadStatus::end);
    for (std::size_t i = 0; i < passwords.size(); ++i) {
        const std::string sent = passwords[i].substr(0, zv::sdk::loginPasswordLimit);
        EXPECT_EQ(recording.bytes.find(sent), std::string::npos) << "password " << i;
    }
    // The login's request is kept with zero bytes in the password's place,
    // the export's password argument by its name only.
    std::size_t requests = 0;
    for (const Event* call : recording.of(RecordKind::vendorCall)) {
        if (call->function != "NET_DVR_Login_V40") continue;
        const std::string request = call->arg("request", ArgKind::passedRecord).bytes;
        ASSERT_EQ(request.size(), sizeof(zv::sdk::LoginRequest));
        EXPECT_EQ(request.compare(0, 10, "192.0.2.10"), 0);
        EXPECT_EQ(request.substr(offsetof(zv::sdk::LoginRequest, password), 64),
                  std::string(64, '\0'));
        ++requests;
    }
    EXPECT_EQ(requests, 3 * passwords.size());
    std::size_t logins = 0;
    for (const Event* call : recording.of(RecordKind::exportCall)) {
        if (call->function != "net_login") continue;
        EXPECT_EQ(call->arg("password", ArgKind::withheld).kind, ArgKind::withheld);
        ++logins;
    }
    EXPECT_EQ(logins, 5 * passwords.size());
}

// With the writer stalled the buffer fills: delivery goes on at once (the
// run below ends only if no packet waits for the writer), the packets that
// find no room are counted, and both the recording and the log say so.
TEST_F(FieldRecordingTest, AFullBufferLeavesPacketsOutWithoutHoldingDelivery) {
    const std::vector<unsigned char> large(64 * 1024, 0x5a);
    const int delivered = 400;  // 25 MiB: more than the buffer holds
    ZvStreamHandle* stream = openDecoded();
    zv::record::stallWriter(true);
    ASSERT_EQ(zvsim_deliverPackets(playHandle(stream), livetest::streamType, large.data(),
                                   static_cast<int>(large.size()), delivered),
              1);
    ASSERT_EQ(zvsim_waitPackets(playHandle(stream)), 1);
    const zv::record::LeftOut leftOut = zv::record::leftOut();
    EXPECT_GT(leftOut.packets, 0u);
    EXPECT_LT(leftOut.packets, static_cast<std::uint64_t>(delivered));
    zv::record::stallWriter(false);
    net_realClose(stream);
    const Recording recording = finished();

    ASSERT_EQ(recording.status, ReadStatus::end) << files() << fileText(logPath);
    const auto packets = recording.of(RecordKind::packet);
    EXPECT_EQ(packets.size() + leftOut.packets, static_cast<std::size_t>(delivered));
    EXPECT_EQ(recording.events.back().end.packetsLeftOut, leftOut.packets);
    const auto noted = recording.of(RecordKind::packetsLeftOut);
    ASSERT_FALSE(noted.empty());
    EXPECT_EQ(noted.back()->leftOut.total, leftOut.packets);
    const std::string log = fileText(logPath);
    EXPECT_NE(log.find("the recording's buffer is full: packets are left out"), std::string::npos)
        << files() << recording.events.size() << " events, left out " << leftOut.packets << ", now "
        << zv::record::leftOut().packets << ", packets " << packets.size();
    EXPECT_NE(log.find("closed; " + std::to_string(leftOut.packets) + " packets and 0 other"),
              std::string::npos)
        << log;
}

TEST_F(FieldRecordingTest, TheCapEndsTheRecordingWithARecordAndALine) {
    record("1");
    const std::vector<unsigned char> large(64 * 1024, 0x33);
    ZvStreamHandle* stream = openDecoded();
    ASSERT_EQ(zvsim_deliverPackets(playHandle(stream), livetest::streamType, large.data(),
                                   static_cast<int>(large.size()), 40),
              1);
    ASSERT_EQ(zvsim_waitPackets(playHandle(stream)), 1);
    net_realClose(stream);
    const Recording recording = finished();

    ASSERT_EQ(recording.status, ReadStatus::end);
    EXPECT_LE(recording.bytes.size(), 1024u * 1024);
    EXPECT_GT(recording.bytes.size(), 1024u * 1024 - 2 * large.size());
    EXPECT_EQ(recording.events.back().end.reason, EndReason::cap);
    EXPECT_NE(fileText(logPath).find("stopped at its cap of 1 MB"), std::string::npos);
    // Nothing more is recorded in this process, not even in a new file.
    net_init();
    net_uninit();
    EXPECT_FALSE(fs::exists(path + ".2"));
}

// A start takes a lock, allocates and opens the file: never on a vendor's
// thread. Until a host's call starts the recording, packets go unrecorded.
TEST_F(FieldRecordingTest, OnlyAHostsCallStartsARecording) {
    zv::StreamHandle stream;
    zv::onStreamData(5, livetest::streamType, nullptr, 0, &stream);
    const zv::decoder::DecodedFrameInfo info = frameInfo;
    zv::onDecodedFrame(0, nullptr, 0, const_cast<zv::decoder::DecodedFrameInfo*>(&info), nullptr,
                       0);
    EXPECT_FALSE(fs::exists(path));
    net_init();
    EXPECT_TRUE(fs::exists(path));
    net_uninit();
}

TEST(RecordSettingsTest, TextsGiveTheirSettingsAndAnythingBadLeavesRecordingOff) {
    const std::string longest(zv::record::pathCapacity - zv::record::suffixRoom, 'p');
    const std::string tooLong = longest + "p";
    struct Case {
        const char* path;
        const char* maxMb;
        const char* expectedPath;
        std::uint64_t maxMb_;
    };
    const std::uint64_t mb = 1024 * 1024;
    const Case cases[] = {
        {nullptr, nullptr, "", 1024},
        {"", "5", "", 1024},
        {"site.zvrec", nullptr, "site.zvrec", 1024},
        {"site.zvrec", "1", "site.zvrec", 1},
        {"site.zvrec", "1048576", "site.zvrec", 1048576},
        {"site.zvrec", "1048577", "", 1024},
        {"site.zvrec", "0", "", 1024},
        {"site.zvrec", "-1", "", 1024},
        {"site.zvrec", "12MB", "", 1024},
        {"site.zvrec", "", "", 1024},
        {longest.c_str(), nullptr, longest.c_str(), 1024},
        {tooLong.c_str(), nullptr, "", 1024},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const zv::record::RecordSettings settings =
            zv::record::settingsFrom(cases[i].path, cases[i].maxMb);
        EXPECT_STREQ(settings.path, cases[i].expectedPath) << "case " << i;
        EXPECT_EQ(settings.maxBytes, cases[i].maxMb_ * mb) << "case " << i;
    }
}

}  // namespace
