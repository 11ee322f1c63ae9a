// A host's mistakes through the built plug-in: each is refused or handled
// with its documented result and named in the field log (at info, in a file
// of this test's own), never a crash, a use of freed memory or a deadlock.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/sdk/playctrl.h"
#include "tests/support/channel_device.h"
#include "tests/support/child_process.h"
#include "tests/support/standin_fixture.h"
#include "zvplugin.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char logPath[] = "host-mistakes.log";
constexpr char address[] = "zv://192.0.2.10:8000";

// The log's settings are read at the first export: set before any runs.
class LogSettings : public ::testing::Environment {
public:
    void SetUp() override {
        std::remove(logPath);
        childprocess::setVariable("ZV_LOG", "info");
        childprocess::setVariable("ZV_LOG_FILE", logPath);
        childprocess::setVariable("ZV_LOG_MAX_KB", "4194304");
    }
};
const auto* const logSettings = ::testing::AddGlobalTestEnvironment(new LogSettings);

std::string logText() {
    std::ifstream file(logPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A handle as the log writes it.
std::string shown(const void* handle) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(handle)));
    return text;
}

std::string notOpen(const char* exportName, const char* what, const void* handle) {
    return std::string("error ") + exportName + ": " + what + "=" + shown(handle) +
           " was closed earlier or never opened: nothing done";
}

bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class HostMistakesTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        logFrom = logText().size();
    }

    // The lines written since the test began.
    std::string newLines() const { return logText().substr(logFrom); }
    void expectLine(const std::string& line, const std::string& context = {}) const {
        EXPECT_NE(newLines().find(line), std::string::npos)
            << context << "\nmissing: " << line << "\nlog:\n"
            << newLines();
    }

    static ZvDeviceLogin* login() { return net_login(address, "admin", "secret"); }
    static ZvStreamHandle* openPlayback(ZvDeviceLogin* device) {
        return net_archiveOpen(device, "1", 0, 1719835200u, 1719838800u, nullptr, nullptr, 0,
                               nullptr);
    }
    static ZvStreamHandle* openLive(ZvDeviceLogin* device) {
        return net_realOpen(device, 1, 0, nullptr, nullptr, 0, nullptr, nullptr);
    }

    std::size_t logFrom = 0;
};

// Runs first: the vendor library is not started before the first net_init.
TEST_F(HostMistakesTest, LifecycleMisuseIsNamedAndChangesNothing) {
    ZvDeviceLogin* early = login();
    EXPECT_NE(early, nullptr);  // it goes on as it would
    expectLine(
        "error net_login: the vendor library is not started (called before net_init or "
        "after net_uninit): the call goes on");
    net_logout(early);

    EXPECT_EQ(net_init(), 0);
    EXPECT_EQ(net_init(), 0);
    expectLine(
        "info net_init: net_init again without net_uninit: the vendor library is started "
        "again");
    EXPECT_EQ(zvsim::callsOf("NET_DVR_Init").size(), 2u);

    EXPECT_NE(net_uninit(), 0);
    EXPECT_NE(net_uninit(), 0);
    expectLine(
        "info net_uninit: net_uninit without net_init before it: the vendor library is "
        "stopped again");
    EXPECT_EQ(zvsim::callsOf("NET_DVR_Cleanup").size(), 2u);

    ZvDeviceLogin* late = login();
    EXPECT_NE(late, nullptr);
    EXPECT_EQ(net_hello(late), 0);
    EXPECT_NE(newLines().find("error net_hello: the vendor library is not started"),
              std::string::npos);
    net_logout(late);
    EXPECT_EQ(net_init(), 0);  // for the tests below
}

TEST_F(HostMistakesTest, UninitAndLogoutWithRecordsOpenNameThemAndCloseNothing) {
    ZvDeviceLogin* device = login();
    ZvStreamHandle* live = openLive(device);
    ZvStreamHandle* playback = openPlayback(device);
    ASSERT_NE(playback, nullptr);

    EXPECT_NE(net_uninit(), 0);
    expectLine(
        "error net_uninit: records still open: logins 1, live streams 1, playbacks 1; "
        "none is closed");
    EXPECT_EQ(zvsim_openCount("live"), 1);
    EXPECT_EQ(net_init(), 0);

    net_logout(device);
    expectLine("error net_logout: login=" + shown(device) +
               " has streams still open: live streams 1, playbacks 1; none is closed, the "
               "login ends all the same");
    EXPECT_EQ(zvsim_openCount("login"), 0);
    EXPECT_EQ(net_archivePause(playback), 0);  // the streams go on
    net_realClose(live);
    net_archiveClose(playback);
    EXPECT_EQ(zvsim_openCount("live") + zvsim_openCount("playback"), 0);
}

// A closed handle, given to every export that takes one, gets the result of
// a null handle, makes no vendor call and is named in the log.
TEST_F(HostMistakesTest, ClosedHandlesGetTheNullHandlesResult) {
    ZvDeviceLogin* device = login();
    ZvDeviceLogin* loggedOut = login();
    ZvStreamHandle* live = openLive(device);
    ZvStreamHandle* playback = openPlayback(device);
    net_logout(loggedOut);
    net_realClose(live);
    net_archiveClose(playback);

    using LoginCall = std::function<std::int64_t(ZvDeviceLogin*)>;
    using StreamCall = std::function<std::int64_t(ZvStreamHandle*)>;
    char buffer[64];
    std::uint32_t length = 0;
    std::int32_t status = 5;
    const struct {
        const char* name;
        LoginCall call;
    } loginCases[] = {
        {"net_hello", [](ZvDeviceLogin* l) { return net_hello(l); }},
        {"net_deviceQuery",
         [&](ZvDeviceLogin* l) {
             return net_deviceQuery(l, 0, 0, 0, buffer, sizeof buffer, &length);
         }},
        {"net_realOpen",
         [&](ZvDeviceLogin* l) {
             status = 5;
             const bool none =
                 net_realOpen(l, 1, 0, nullptr, nullptr, 0, &status, nullptr) == nullptr;
             return none ? status : 99;
         }},
        {"net_realOpenXlate",
         [](ZvDeviceLogin* l) {
             return net_realOpenXlate(l, 1, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr) ==
                    nullptr;
         }},
        {"net_archiveOpen", [](ZvDeviceLogin* l) { return openPlayback(l) == nullptr; }},
    };
    for (const auto& c : loginCases) {
        zvsim_startScript();
        const std::int64_t ofNull = c.call(nullptr);
        EXPECT_EQ(c.call(loggedOut), ofNull) << c.name;
        EXPECT_TRUE(names().empty()) << c.name;
        expectLine(notOpen(c.name, "login", loggedOut), c.name);
    }

    const struct {
        const char* name;
        ZvStreamHandle* closed;
        StreamCall call;
    } streamCases[] = {
        {"net_realPtzControl", live, [](ZvStreamHandle* s) { return net_realPtzControl(s, 3, 1); }},
        {"net_realPtzPresetAndCruise", live,
         [](ZvStreamHandle* s) { return net_realPtzPresetAndCruise(0, s, 0, 15, 2, 0, 0); }},
        {"net_remoteControl", live,
         [&](ZvStreamHandle* s) { return net_remoteControl(device, s, 2, 1, 0, 5); }},
        {"net_realCapture", live,
         [&](ZvStreamHandle* s) { return net_realCapture(device, s, "a.jpg", 1); }},
        {"net_rigisterDrawFun", live,
         [](ZvStreamHandle* s) { return net_rigisterDrawFun(s, nullptr, nullptr); }},
        {"net_realClose", live,
         [](ZvStreamHandle* s) {
             net_realClose(s);
             return 0;
         }},
        {"net_archivePlay", playback, [](ZvStreamHandle* s) { return net_archivePlay(s); }},
        {"net_archivePause", playback, [](ZvStreamHandle* s) { return net_archivePause(s); }},
        {"net_archivePlayFast", playback, [](ZvStreamHandle* s) { return net_archivePlayFast(s); }},
        {"net_archivePlaySlow", playback, [](ZvStreamHandle* s) { return net_archivePlaySlow(s); }},
        {"net_archiveStep", playback, [](ZvStreamHandle* s) { return net_archiveStep(s); }},
        {"net_archiveSeek", playback,
         [](ZvStreamHandle* s) { return net_archiveSeek(s, 1719835300); }},
        {"net_archiveCapPic", playback,
         [](ZvStreamHandle* s) { return net_archiveCapPic(s, "a.bmp"); }},
        {"net_archiveGetCurPlayTime", playback,
         [](ZvStreamHandle* s) { return net_archiveGetCurPlayTime(s); }},
        {"net_archiveClose", playback, [](ZvStreamHandle* s) { return net_archiveClose(s); }},
    };
    for (const auto& c : streamCases) {
        zvsim_startScript();
        const std::int64_t ofNull = c.call(nullptr);
        EXPECT_EQ(c.call(c.closed), ofNull) << c.name;
        EXPECT_TRUE(names().empty()) << c.name;
        expectLine(notOpen(c.name, "stream", c.closed), c.name);
    }

    // A login that only names the device: a closed one is passed on as none.
    ZvStreamHandle* open = openLive(device);
    zvsim_startScript();
    net_remoteControl(loggedOut, open, 2, 1, 0, 5);
    ASSERT_EQ(zvsim::callsOf("NET_DVR_SetVideoEffect").size() +
                  zvsim::callsOf("NET_DVR_ClientSetVideoEffect").size() +
                  zvsim::callsOf("NET_DVR_RemoteControl").size(),
              1u);
    expectLine("error net_remoteControl: login=" + shown(loggedOut) +
               " was closed earlier or never opened: the vendor library gets no user");
    net_logout(loggedOut);  // a second logout
    expectLine(notOpen("net_logout", "login", loggedOut));
    net_realClose(open);
    net_logout(device);
}

// A handle of the wrong kind given to a close is refused and the record
// stays open; a close then of the right kind closes it.
TEST_F(HostMistakesTest, WrongKindHandlesAreRefusedByTheCloses) {
    ZvDeviceLogin* device = login();
    ZvStreamHandle* live = openLive(device);
    ZvStreamHandle* playback = openPlayback(device);
    zvsim_startScript();

    EXPECT_EQ(net_archiveClose(live), 0);
    expectLine("error net_archiveClose: stream=" + shown(live) +
               " is a live stream handle given to net_archiveClose, which takes a playback "
               "handle: nothing done");
    net_realClose(playback);
    expectLine("error net_realClose: stream=" + shown(playback) +
               " is a playback handle given to net_realClose, which takes a live stream handle: "
               "nothing done");
    net_realClose(reinterpret_cast<ZvStreamHandle*>(device));
    expectLine("error net_realClose: stream=" + shown(device) +
               " is a login handle given to net_realClose, which takes a live stream handle: "
               "nothing done");
    net_logout(reinterpret_cast<ZvDeviceLogin*>(live));
    expectLine("error net_logout: login=" + shown(live) +
               " is a live stream handle given to net_logout, which takes a login handle: "
               "nothing done");
    EXPECT_EQ(net_archivePause(live), -1);  // a control export refuses the other kind too
    EXPECT_TRUE(names().empty());

    net_realClose(live);
    net_archiveClose(playback);
    net_logout(device);
    EXPECT_EQ(zvsim::callsOf("NET_DVR_StopRealPlay").size(), 1u);
    EXPECT_EQ(zvsim::callsOf("NET_DVR_StopPlayBack").size(), 1u);
    EXPECT_EQ(zvsim::callsOf("NET_DVR_Logout").size(), 1u);
}

// A stale handle is refused when a later open got the record's memory, and
// when it got the handle's slot (after the slot's next generation began).
TEST_F(HostMistakesTest, StaleHandlesAreRefusedWhenTheirMemoryOrSlotIsUsedAgain) {
    ZvDeviceLogin* device = login();
    ZvStreamHandle* first = openPlayback(device);
    net_archiveClose(first);
    ZvStreamHandle* next = openPlayback(device);  // the heap may give it the same memory
    EXPECT_NE(next, first);
    EXPECT_EQ(net_archiveSeek(first, 1719835300), -1);
    EXPECT_EQ(net_archiveSeek(next, 1719835300), 0);
    net_archiveClose(next);

    const auto slotOf = [](ZvStreamHandle* h) {
        return reinterpret_cast<std::uintptr_t>(h) & 0xFFFFu;
    };
    ZvStreamHandle* sameSlot = nullptr;
    for (int n = 0; n < 2000 && sameSlot == nullptr; ++n) {
        ZvStreamHandle* opened = openPlayback(device);
        if (slotOf(opened) == slotOf(first))
            sameSlot = opened;
        else
            net_archiveClose(opened);
    }
    ASSERT_NE(sameSlot, nullptr);
    EXPECT_NE(sameSlot, first);
    zvsim_startScript();
    EXPECT_EQ(net_archiveSeek(first, 1719835300), -1);
    EXPECT_TRUE(names().empty());
    expectLine(notOpen("net_archiveSeek", "stream", first));
    EXPECT_EQ(net_archiveSeek(sameSlot, 1719835300), 0);
    net_archiveClose(sameSlot);
    net_logout(device);
}

// A decoded live stream whose host calls back into the plug-in from inside
// its frame callback.
class FrameCallbackTest : public HostMistakesTest {
protected:
    struct Host {
        ZvStreamHandle* stream = nullptr;
        ZvStreamHandle* other = nullptr;
        ZvDeviceLogin* device = nullptr;
        std::function<void(Host&)> onFirstFrame;
        std::atomic<int> frames{0};
        std::atomic<bool> returned{false};
        std::int64_t result = 0;
    };

    static void ZV_STDCALL onFrame(const FrameDescriptor*, void* user) {
        Host& host = *static_cast<Host*>(user);
        if (host.frames.fetch_add(1) != 0) return;
        host.onFirstFrame(host);
        host.returned = true;
    }

    void SetUp() override {
        HostMistakesTest::SetUp();
        host.device = login();
        zvsim_queueResult("NET_DVR_RealPlay_V40", playHandle);
        host.stream = net_realOpen(host.device, 1, 0, nullptr, onFrame, 0, nullptr, &host);
        ASSERT_NE(host.stream, nullptr);
        ASSERT_EQ(zvsim_deliverPacket(playHandle, 1, header, sizeof header), 1);
        ASSERT_EQ(zvsim_waitPackets(playHandle), 1);
        port = static_cast<std::int32_t>(zvsim::callsOf("PlayM4_OpenStream").at(0).args[0]);
    }

    // Three frames in a row: the first one's callback runs the action.
    void deliverFrames() {
        for (int n = 0; n < 3; ++n) zvsim_deliverFrame(port, &info, picture, sizeof picture);
        zvsim_waitFrames(port);
        ASSERT_TRUE(waitUntil([&] { return host.returned.load(); }));
    }

    static constexpr std::int32_t playHandle = 700;
    static constexpr unsigned char header[8] = {0x49, 0x4d, 0x4b, 0x48, 0x01, 0x02, 0x00, 0x00};
    const zv::decoder::DecodedFrameInfo info{16, 16, 0, 3, 25};
    unsigned char picture[16 * 16 * 3 / 2] = {};
    std::int32_t port = -1;
    Host host;
};

TEST_F(FrameCallbackTest, TheStreamsOwnCloseReturnsAtOnceAndIsFinishedElsewhere) {
    host.onFirstFrame = [](Host& h) { net_realClose(h.stream); };
    deliverFrames();
    ASSERT_TRUE(waitUntil([] { return zvsim_openCount("live") + zvsim_openCount("port") == 0; }));
    EXPECT_EQ(host.frames.load(), 1);  // none after the one that closed
    expectLine("info net_realClose: stream=" + shown(host.stream) +
               " closed from inside its own frame callback: no frame reaches the host from now "
               "on; the close is deferred to a thread of the plug-in's own");
    ASSERT_TRUE(waitUntil([&] {
        return newLines().find("info net_realClose (deferred): closed live stream=" +
                               shown(host.stream)) != std::string::npos;
    }));
    EXPECT_EQ(net_realPtzControl(host.stream, 3, 1), -1);
    net_logout(host.device);
    EXPECT_NE(net_uninit(), 0);  // waits for nothing left
    EXPECT_EQ(net_init(), 0);
}

TEST_F(FrameCallbackTest, UninitFromInsideIsRefusedAndLogoutIsDeferred) {
    host.onFirstFrame = [](Host& h) {
        h.result = net_uninit();
        net_logout(h.device);
    };
    deliverFrames();
    EXPECT_EQ(host.result, ZV_TRUTH_REFUSED);
    expectLine("error net_uninit: called from inside a frame callback: nothing done");
    expectLine("info net_logout: login=" + shown(host.device) +
               " logged out from inside a frame callback: deferred to a thread of the plug-in's "
               "own");
    ASSERT_TRUE(waitUntil([] { return zvsim_openCount("login") == 0; }));
    EXPECT_EQ(zvsim::callsOf("NET_DVR_Cleanup").size(), 0u);
    EXPECT_EQ(host.frames.load(), 3);  // the stream itself goes on
    net_realClose(host.stream);
    EXPECT_EQ(zvsim_openCount("live") + zvsim_openCount("port"), 0);
    EXPECT_NE(net_uninit(), 0);  // joins the plug-in's thread
    EXPECT_EQ(net_init(), 0);
}

// Another stream's close does not wait for this callback: it runs at once.
TEST_F(FrameCallbackTest, AnotherStreamsCloseRunsAtOnce) {
    host.other = openLive(host.device);
    host.onFirstFrame = [](Host& h) { net_realClose(h.other); };
    deliverFrames();
    EXPECT_EQ(zvsim::callsOf("NET_DVR_StopRealPlay").size(), 1u);
    EXPECT_EQ(zvsim_openCount("live"), 1);
    net_realClose(host.stream);
    net_logout(host.device);
    EXPECT_EQ(zvsim_openCount("live") + zvsim_openCount("port"), 0);
}

// A close racing other calls on the same handle, and another close: each
// call either runs on the open record or is refused, and one close closes.
TEST_F(HostMistakesTest, ACloseRacingCallsOnTheSameHandle) {
    zvsim_setLogging(0);
    ZvDeviceLogin* device = login();
    for (int round = 0; round < 20; ++round) {
        ZvStreamHandle* playback = openPlayback(device);
        ZvStreamHandle* live = openLive(device);
        std::atomic<bool> go{false};
        std::atomic<int> odd{0};
        std::vector<std::thread> threads;
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            for (int n = 0; n < 200; ++n) {
                const int seek = net_archiveSeek(playback, 1719835300);
                if (seek != ZV_TRANSPORT_ACCEPTED && seek != ZV_TRANSPORT_NOT_SENT) ++odd;
                net_archiveGetCurPlayTime(playback);
                const int ptz = net_realPtzControl(live, 3, 1);
                if (ptz != ZV_DONE && ptz != ZV_FAILED) ++odd;
            }
        });
        for (int closer = 0; closer < 2; ++closer)
            threads.emplace_back([&] {
                while (!go) std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::microseconds(50 * round));
                net_archiveClose(playback);
                net_realClose(live);
            });
        go = true;
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(odd.load(), 0);
        EXPECT_EQ(zvsim_openCount("live") + zvsim_openCount("playback"), 0) << round;
    }
    net_logout(device);
}

}  // namespace
