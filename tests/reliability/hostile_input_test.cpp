// Every export called with null for each pointer argument and with extreme
// numbers: no crash, and each answers its documented failure result. One
// table of cases per export family; every failure message names the case's
// index in its table.
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "tests/support/channel_device.h"
#include "tests/support/standin_fixture.h"
#include "zvplugin.h"

namespace {

using Names = std::vector<std::string>;

struct Case {
    std::string what;
    std::function<void()> script;        // the stand-ins' answers, if any
    std::function<std::int64_t()> call;  // the export's result as a number
    std::int64_t expected;
    std::optional<Names> sdkCalls;                      // the exact calls made, when given
    std::function<::testing::AssertionResult()> check;  // further effects, if any
};

const Names none{};

// A pointer result as the table compares it: 0 for null, 1 otherwise; a
// handle that came back is closed at once.
std::int64_t loginResult(ZvDeviceLogin* login) {
    net_logout(login);
    return login != nullptr ? 1 : 0;
}
std::int64_t playbackResult(ZvStreamHandle* stream) {
    net_archiveClose(stream);
    return stream != nullptr ? 1 : 0;
}
std::int64_t liveResult(ZvStreamHandle* stream) {
    net_realClose(stream);
    return stream != nullptr ? 1 : 0;
}

void ZV_STDCALL ignoreFrame(const FrameDescriptor*, void*) {}

class HostileInputTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        login = loginWithChannels(1);
        ASSERT_NE(login, nullptr);
        playback =
            net_archiveOpen(login, "1", 0, 1400000000u, 1400003600u, nullptr, nullptr, 0, nullptr);
        ASSERT_NE(playback, nullptr);
        live = net_realOpen(login, 1, 0, nullptr, nullptr, 0, nullptr, nullptr);
        ASSERT_NE(live, nullptr);
        held = {zvsim_openCount("login"), zvsim_openCount("live"), zvsim_openCount("playback"),
                zvsim_openCount("port")};
    }

    void TearDown() override {
        net_realClose(live);
        net_archiveClose(playback);
        net_logout(login);
        EXPECT_EQ(zvsim_openCount("login"), 0);
        EXPECT_EQ(zvsim_openCount("playback"), 0);
        EXPECT_EQ(zvsim_openCount("live"), 0);
        EXPECT_EQ(zvsim_openCount("port"), 0);
        StandinTest::TearDown();
    }

    void add(std::string what, std::function<std::int64_t()> call, std::int64_t expected,
             std::optional<Names> sdkCalls = std::nullopt, std::function<void()> script = {},
             std::function<::testing::AssertionResult()> check = {}) {
        cases.push_back({std::move(what), std::move(script), std::move(call), expected,
                         std::move(sdkCalls), std::move(check)});
    }

    void run() {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            zvsim_startScript();
            if (c.script) c.script();
            const std::int64_t result = c.call();
            EXPECT_EQ(result, c.expected) << "case " << i << " (" << c.what << "): result";
            if (c.sdkCalls) {
                EXPECT_EQ(zvsim::callNames(), *c.sdkCalls)
                    << "case " << i << " (" << c.what << "): SDK calls";
            }
            if (c.check) {
                EXPECT_TRUE(c.check()) << "case " << i << " (" << c.what << ")";
            }
            const std::vector<int> now = {zvsim_openCount("login"), zvsim_openCount("live"),
                                          zvsim_openCount("playback"), zvsim_openCount("port")};
            EXPECT_EQ(now, held) << "case " << i << " (" << c.what << "): stand-in resources";
        }
        std::printf("%zu hostile inputs\n", cases.size());
    }

    // A device address and texts far past every limit.
    const char* const address = "zv://192.0.2.10:8000";
    const std::string huge = std::string(1 << 20, 'x');
    const std::string hugeDigits = std::string(1 << 16, '9');
    ZvDeviceLogin* login = nullptr;
    ZvStreamHandle* playback = nullptr;
    ZvStreamHandle* live = nullptr;
    std::vector<int> held;
    std::vector<Case> cases;
};

// The case tables keep one case a line, however long, so they read as tables.
// clang-format off
TEST_F(HostileInputTest, DeviceAddressAndLogin) {
    const std::string host31 = "zv://" + std::string(31, 'h') + ":1";
    const std::string host32 = "zv://" + std::string(32, 'h') + ":1";
    const std::string hugeHost = "zv://" + huge + ":1";
    const std::string port31 = "zv://cam:" + std::string(31, '1') + "@";
    const std::string port32 = "zv://cam:" + std::string(32, '1') + "@";
    const std::string hugePort = "zv://cam:" + hugeDigits;
    const Names login{"NET_DVR_Login_V40", "NET_DVR_Logout"};
    add("login, null address", [&] { return loginResult(net_login(nullptr, "u", "p")); }, 0, none);
    add("login, null user", [&] { return loginResult(net_login(address, nullptr, "p")); }, 0, none);
    add("login, null password", [&] { return loginResult(net_login(address, "u", nullptr)); }, 0, none);
    add("login, all null", [&] { return loginResult(net_login(nullptr, nullptr, nullptr)); }, 0, none);
    add("login, empty address", [&] { return loginResult(net_login("", "u", "p")); }, 0, none);
    add("login, scheme only", [&] { return loginResult(net_login("zv://", "u", "p")); }, 0, none);
    add("login, 31-byte host", [&] { return loginResult(net_login(host31.c_str(), "u", "p")); }, 1, login);
    add("login, 32-byte host", [&] { return loginResult(net_login(host32.c_str(), "u", "p")); }, 0, none);
    add("login, 1 MiB host", [&] { return loginResult(net_login(hugeHost.c_str(), "u", "p")); }, 0, none);
    add("login, 31-byte port before @", [&] { return loginResult(net_login(port31.c_str(), "u", "p")); }, 1, login);
    add("login, 32-byte port before @", [&] { return loginResult(net_login(port32.c_str(), "u", "p")); }, 0, none);
    add("login, 64 KiB of port digits", [&] { return loginResult(net_login(hugePort.c_str(), "u", "p")); }, 1, login);
    add("login, port below INT_MIN", [&] { return loginResult(net_login("zv://cam:-2147483649", "u", "p")); }, 1, login);
    add("login, at sign before the colon", [&] { return loginResult(net_login("zv://c@m:80", "u", "p")); }, 0, none);
    add("login, 1 MiB user", [&] { return loginResult(net_login(address, huge.c_str(), "p")); }, 1, login);
    add("login, 1 MiB password", [&] { return loginResult(net_login(address, "u", huge.c_str())); }, 1, login);
    add("login, refused with the largest code",
        [&] { return loginResult(net_login(address, "u", "p")); }, 0,
        Names{"NET_DVR_Login_V40", "NET_DVR_GetLastError"},
        [] {
            zvsim_setResult("NET_DVR_Login_V40", INT32_MIN);
            zvsim_setLastError(0xFFFFFFFFu);
        },
        [] {
            if (zvsim::debugText() == "login err=-1") return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "debugger text " << zvsim::debugText();
        });
    add("logout, null", [] { net_logout(nullptr); return 0; }, 0, none);
    add("hello, null", [] { return net_hello(nullptr); }, -1, none);
    add("hello, refused", [&] { return net_hello(this->login); }, -1,
        Names{"NET_DVR_GetDVRWorkState_V30"},
        [] { zvsim_setResult("NET_DVR_GetDVRWorkState_V30", 0); });

    run();
}

TEST_F(HostileInputTest, Catalogue) {
    // Capacities run from 0 to the whole buffer; the text of one channel is
    // shorter, so smaller capacities give 1 and leave buffer and length alone.
    static char buffer[1024];
    static std::uint32_t length;
    constexpr char untouched = '\x5A';
    auto query = [](ZvDeviceLogin* who, char* to, std::uint32_t capacity,
                        std::uint32_t* lengthOut, std::int32_t unused = 0) {
        std::memset(buffer, untouched, sizeof(buffer));
        length = 0xDEADBEEF;
        return net_deviceQuery(who, unused, unused, unused, to, capacity, lengthOut);
    };
    auto untouchedOutputs = [] {
        for (char c : buffer)
            if (c != untouched) return ::testing::AssertionFailure() << "the buffer was written";
        if (length != 0xDEADBEEF) return ::testing::AssertionFailure() << "the length was written";
        return ::testing::AssertionSuccess();
    };
    const Names config{"NET_DVR_GetDVRConfig"};
    add("query, null login", [&] { return query(nullptr, buffer, sizeof(buffer), &length); }, -1, none, {}, untouchedOutputs);
    add("query, null buffer", [&] { return query(this->login, nullptr, sizeof(buffer), &length); }, -1, none, {}, untouchedOutputs);
    add("query, null login and buffer", [&] { return query(nullptr, nullptr, 0, nullptr); }, -1, none);
    add("query, null length", [&] { return query(this->login, buffer, sizeof(buffer), nullptr); }, 0, config);
    add("query, extreme unused arguments", [&] { return query(this->login, buffer, sizeof(buffer), &length, INT32_MIN); }, 0, config);
    add("query, configuration refused", [&] { return query(this->login, buffer, sizeof(buffer), &length); }, -1, config,
        [] { zvsim_setResult("NET_DVR_GetDVRConfig", 0); }, untouchedOutputs);
    zvsim_startScript();
    std::uint32_t textLength = 0;
    ASSERT_EQ(query(this->login, buffer, sizeof(buffer), &textLength), 0);
    ASSERT_LT(textLength, sizeof(buffer));
    for (std::uint32_t capacity = 0; capacity <= sizeof(buffer); ++capacity) {
        if (capacity < textLength) {
            add("query, capacity " + std::to_string(capacity),
                [=] { return query(this->login, buffer, capacity, &length); }, 1, config, {},
                untouchedOutputs);
        } else {
            add("query, capacity " + std::to_string(capacity),
                [=] { return query(this->login, buffer, capacity, &length); }, 0, config, {},
                [=] {
                    if (length != textLength) return ::testing::AssertionFailure() << "length " << length;
                    for (std::size_t k = textLength; k < sizeof(buffer); ++k)
                        if (buffer[k] != untouched)
                            return ::testing::AssertionFailure() << "written past the text at " << k;
                    return ::testing::AssertionSuccess();
                });
        }
    }
    add("query, 65790 channels into a small buffer",
        [&] {
            scriptChannelCount(65790);
            ZvDeviceLogin* largest = net_login(address, "u", "p");
            const int result = query(largest, buffer, sizeof(buffer), &length);
            net_logout(largest);
            return result;
        },
        1, Names{"NET_DVR_Login_V40", "NET_DVR_GetDVRConfig", "NET_DVR_Logout"}, {},
        untouchedOutputs);

    run();
}

TEST_F(HostileInputTest, LiveView) {
    static std::int32_t status;
    auto statusIs = [](std::int32_t wanted) {
        return [wanted] {
            if (status == wanted) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "status " << status;
        };
    };
    auto realOpen = [](ZvDeviceLogin* who, std::int32_t channel, ZvFrameCallback callback,
                           std::int32_t* statusOut) {
        status = 77;
        return liveResult(net_realOpen(who, channel, INT32_MIN, nullptr, callback, INT32_MAX,
                                       statusOut, nullptr));
    };
    auto xlate = [](ZvDeviceLogin* who, std::int32_t channel, std::int32_t filler) {
        return liveResult(net_realOpenXlate(who, channel, filler, nullptr, filler, filler, filler,
                                            filler, filler, filler, filler, filler, filler,
                                            filler, nullptr));
    };
    const Names livePlayed{"NET_DVR_RealPlay_V40", "NET_DVR_StopRealPlay"};
    const Names liveDecoded{"NET_DVR_RealPlay_V40", "NET_DVR_SetRealDataCallBack",
                            "NET_DVR_StopRealPlay"};
    add("realOpen, null login", [&] { return realOpen(nullptr, 1, ignoreFrame, &status); }, 0, none, {}, statusIs(-1));
    add("realOpen, null login and status", [&] { return realOpen(nullptr, 1, ignoreFrame, nullptr); }, 0, none, {}, statusIs(77));
    add("realOpen, null callback and status", [&] { return realOpen(this->login, 1, nullptr, nullptr); }, 1, livePlayed);
    add("realOpen, channel INT_MIN", [&] { return realOpen(this->login, INT32_MIN, ignoreFrame, &status); }, 1, liveDecoded, {}, statusIs(0));
    add("realOpen, channel -1", [&] { return realOpen(this->login, -1, nullptr, &status); }, 1, livePlayed, {}, statusIs(0));
    add("realOpen, channel INT_MAX", [&] { return realOpen(this->login, INT32_MAX, ignoreFrame, nullptr); }, 1, liveDecoded);
    add("realOpen, refused", [&] { return realOpen(this->login, 1, ignoreFrame, &status); }, 0,
        Names{"NET_DVR_RealPlay_V40"}, [] { zvsim_setResult("NET_DVR_RealPlay_V40", INT32_MIN); }, statusIs(2));
    add("realOpenXlate, null login", [&] { return xlate(nullptr, 1, 0); }, 0, none);
    add("realOpenXlate, channel INT_MIN, unused INT_MIN", [&] { return xlate(this->login, INT32_MIN, INT32_MIN); }, 1, livePlayed);
    add("realOpenXlate, channel INT_MAX, unused -1", [&] { return xlate(this->login, INT32_MAX, -1); }, 1, livePlayed);
    add("realOpenXlate, refused", [&] { return xlate(this->login, 1, 0); }, 0, Names{"NET_DVR_RealPlay_V40"},
        [] { zvsim_setResult("NET_DVR_RealPlay_V40", -1); });
    add("realClose, null", [] { net_realClose(nullptr); return 0; }, 0, none);

    run();
}

TEST_F(HostileInputTest, CameraControl) {
    const Names ptz{"NET_DVR_PTZControl"};
    add("realPtzControl, null", [] { return net_realPtzControl(nullptr, 0, 0); }, -1, none);
    for (const std::int32_t code : {INT32_MIN, -1, 15, INT32_MAX})
        add("realPtzControl, code " + std::to_string(code), [&, code] { return net_realPtzControl(live, code, 0); }, -1, none);
    for (const std::int32_t value : {INT32_MIN, -1, INT32_MAX})
        add("realPtzControl, value " + std::to_string(value), [&, value] { return net_realPtzControl(live, 14, value); }, 0, ptz);
    add("realPtzControl, refused", [&] { return net_realPtzControl(live, 0, 0); }, -1, ptz,
        [] { zvsim_setResult("NET_DVR_PTZControl", 0); });

    add("realPtzPresetAndCruise, null", [] { return net_realPtzPresetAndCruise(0, nullptr, 0, 15, 1, 1, 1); }, 0, none);
    add("realPtzPresetAndCruise, null, cruise", [] { return net_realPtzPresetAndCruise(INT32_MIN, nullptr, 1, 15, 1, 1, 1); }, 0, none);
    for (const std::int32_t code : {INT32_MIN, -1, 26, INT32_MAX}) {
        add("realPtzPresetAndCruise, preset code " + std::to_string(code),
            [&, code] { return net_realPtzPresetAndCruise(0, live, 0, code, INT32_MIN, 0, 0); }, 1,
            Names{"NET_DVR_PTZPreset"});
        add("realPtzPresetAndCruise, cruise code " + std::to_string(code),
            [&, code] { return net_realPtzPresetAndCruise(0, live, INT32_MIN, code, INT32_MAX, INT32_MIN, -1); }, 1,
            Names{"NET_DVR_PTZCruise"});
    }
    add("realPtzPresetAndCruise, refused", [&] { return net_realPtzPresetAndCruise(0, live, 0, 15, 1, 0, 0); }, 0,
        Names{"NET_DVR_PTZPreset"}, [] { zvsim_setResult("NET_DVR_PTZPreset", 0); });

    const Names remote{"NET_DVR_RemoteControl"};
    add("remoteControl, null stream", [&] { return net_remoteControl(this->login, nullptr, 1, 0, 0, 1); }, -1, none);
    add("remoteControl, null login and stream", [] { return net_remoteControl(nullptr, nullptr, 0, 0, 0, 1); }, -1, none);
    add("remoteControl, null login", [&] { return net_remoteControl(nullptr, live, 1, 0, 0, 1); }, 0, remote);
    add("remoteControl, null login refused", [&] { return net_remoteControl(nullptr, live, 6, 0, 0, 10); }, -1, remote,
        [] { zvsim_setResult("NET_DVR_RemoteControl", 0); });
    for (const std::int32_t step : {INT32_MIN, -1, 0, 11, INT32_MAX}) {
        add("remoteControl, step " + std::to_string(step), [&, step] { return net_remoteControl(this->login, live, 1, 0, 0, step); }, -2, none);
        add("remoteControl, type 0, step " + std::to_string(step), [&, step] { return net_remoteControl(this->login, live, 0, 0, 0, step); }, -2, none);
    }
    for (const std::int32_t type : {INT32_MIN, -1, 7, INT32_MAX})
        add("remoteControl, type " + std::to_string(type), [&, type] { return net_remoteControl(this->login, live, type, 0, 0, 10); }, 0, none);
    add("remoteControl, extreme target", [&] { return net_remoteControl(this->login, live, 3, INT32_MIN, INT32_MAX, 5); }, 0, remote);
    add("remoteControl, type 0, refused", [&] { return net_remoteControl(this->login, live, 0, 0, 0, 5); }, 0,
        Names{"NET_DVR_ClientSetVideoEffect"}, [] { zvsim_setResult("NET_DVR_ClientSetVideoEffect", 0); });

    const Names capture{"NET_DVR_CaptureJPEGPicture"};
    add("realCapture, null stream", [&] { return net_realCapture(this->login, nullptr, "shot.jpg", 1); }, -1, none);
    add("realCapture, null file", [&] { return net_realCapture(this->login, live, nullptr, 1); }, -1, none);
    add("realCapture, all null", [] { return net_realCapture(nullptr, nullptr, nullptr, 0); }, -1, none);
    add("realCapture, null login", [&] { return net_realCapture(nullptr, live, "shot.jpg", 1); }, 0, capture);
    add("realCapture, null login refused", [&] { return net_realCapture(nullptr, live, "shot.jpg", 1); }, 23,
        Names{"NET_DVR_CaptureJPEGPicture", "NET_DVR_GetLastError"}, [] {
            zvsim_setResult("NET_DVR_CaptureJPEGPicture", 0);
            zvsim_setLastError(23);
        });
    for (const std::int32_t channel : {INT32_MIN, -1, INT32_MAX})
        add("realCapture, channel " + std::to_string(channel), [&, channel] { return net_realCapture(this->login, live, "shot.jpg", channel); }, 0, capture);
    add("realCapture, 1 MiB file name", [&] { return net_realCapture(this->login, live, huge.c_str(), 1); }, 0, capture);

    const Names draw{"NET_DVR_RigisterDrawFun"};
    int drawUser = 0;
    add("rigisterDrawFun, null stream", [&] { return net_rigisterDrawFun(nullptr, &drawUser, &drawUser); }, -1, none);
    add("rigisterDrawFun, all null", [] { return net_rigisterDrawFun(nullptr, nullptr, nullptr); }, -1, none);
    add("rigisterDrawFun, null callback and value", [&] { return net_rigisterDrawFun(live, nullptr, nullptr); }, 0, draw);
    add("rigisterDrawFun, refused", [&] { return net_rigisterDrawFun(live, &drawUser, nullptr); }, -1, draw,
        [] { zvsim_setResult("NET_DVR_RigisterDrawFun", 0); });

    run();
}

TEST_F(HostileInputTest, Playback) {
    auto open = [](ZvDeviceLogin* who, const char* channel, std::uint32_t start = 1400000000u,
                       std::uint32_t end = 1400003600u) {
        return playbackResult(net_archiveOpen(who, channel, INT32_MIN, start, end, nullptr,
                                              nullptr, INT32_MAX, nullptr));
    };
    const Names played{"NET_DVR_PlayBackByTime", "NET_DVR_PlayBackControl", "NET_DVR_StopPlayBack"};
    add("archiveOpen, null login", [&] { return open(nullptr, "1"); }, 0, none);
    add("archiveOpen, null channel", [&] { return open(this->login, nullptr); }, 0, none);
    add("archiveOpen, null login and channel", [&] { return open(nullptr, nullptr); }, 0, none);
    add("archiveOpen, empty channel", [&] { return open(this->login, ""); }, 1, played);
    add("archiveOpen, channel past INT_MAX", [&] { return open(this->login, hugeDigits.c_str()); }, 1, played);
    add("archiveOpen, channel below INT_MIN", [&] { return open(this->login, "-2147483649"); }, 1, played);
    add("archiveOpen, 1 MiB channel text", [&] { return open(this->login, huge.c_str()); }, 1, played);
    add("archiveOpen, times 0 and 4294967295", [&] { return open(this->login, "1", 0, 0xFFFFFFFFu); }, 1, played);
    add("archiveOpen, end before start", [&] { return open(this->login, "1", 0xFFFFFFFFu, 0); }, 1, played);
    add("archiveOpen, refused", [&] { return open(this->login, "1"); }, 0, Names{"NET_DVR_PlayBackByTime"},
        [] { zvsim_setResult("NET_DVR_PlayBackByTime", INT32_MIN); });
    add("archiveClose, null", [] { return net_archiveClose(nullptr); }, 0, none);
    const Names seek{"NET_DVR_PlayBackControl_V40"};
    add("archiveSeek, null", [] { return net_archiveSeek(nullptr, 0); }, -1, none);
    add("archiveSeek, null and INT_MIN", [] { return net_archiveSeek(nullptr, INT32_MIN); }, -1, none);
    add("archiveSeek, INT_MIN", [&] { return net_archiveSeek(playback, INT32_MIN); }, -1, none);
    add("archiveSeek, -1", [&] { return net_archiveSeek(playback, -1); }, -1, none);
    add("archiveSeek, 0", [&] { return net_archiveSeek(playback, 0); }, 0, seek);
    add("archiveSeek, INT_MAX", [&] { return net_archiveSeek(playback, INT32_MAX); }, 0, seek);
    add("archiveSeek, INT_MAX refused", [&] { return net_archiveSeek(playback, INT32_MAX); }, 1, seek,
        [] { zvsim_setResult("NET_DVR_PlayBackControl_V40", 0); });
    add("archivePlay, null", [] { return net_archivePlay(nullptr); }, -1, none);
    add("archivePause, null", [] { return net_archivePause(nullptr); }, -1, none);
    add("archivePlayFast, null", [] { return net_archivePlayFast(nullptr); }, -1, none);
    add("archivePlaySlow, null", [] { return net_archivePlaySlow(nullptr); }, -1, none);
    add("archiveStep, null", [] { return net_archiveStep(nullptr); }, -1, none);
    add("archiveCapPic, null stream", [] { return net_archiveCapPic(nullptr, "shot.bmp"); }, -1, none);
    add("archiveCapPic, null file", [&] { return net_archiveCapPic(playback, nullptr); }, -1, none);
    add("archiveCapPic, both null", [] { return net_archiveCapPic(nullptr, nullptr); }, -1, none);
    add("archiveCapPic, 1 MiB file name", [&] { return net_archiveCapPic(playback, huge.c_str()); }, 0,
        Names{"NET_DVR_PlayBackCaptureFile"});
    add("archiveGetCurPlayTime, null", [] { return net_archiveGetCurPlayTime(nullptr); }, 0, none);
    add("archiveGetCurPlayTime, every time field all ones",
        [&] { return net_archiveGetCurPlayTime(playback); }, 0,
        Names{"NET_DVR_PlayBackControl", "NET_DVR_GetPlayBackOsdTime"}, [] {
            zv::sdk::DeviceTime time;
            std::memset(&time, 0xFF, sizeof(time));
            zvsim::setOutput("NET_DVR_GetPlayBackOsdTime", time);
        });
    add("archiveGetCurPlayTime, progress 4294967295",
        [&] { return net_archiveGetCurPlayTime(playback); }, 1400003600,
        Names{"NET_DVR_PlayBackControl"}, [] {
            const std::uint32_t progress = 0xFFFFFFFFu;
            zvsim::setOutput("NET_DVR_PlayBackControl", progress);
        });
    add("archiveGetState", [] { return net_archiveGetState(); }, 0, none);
    add("archiveSetState", [] { return net_archiveSetState(); }, 0, none);

    run();
}

}  // namespace
// clang-format on
