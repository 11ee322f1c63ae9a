// The plug-in against stand-ins that misbehave (their fault mode). On the
// simulated device, with each kind of fault switched on alone at a high
// rate, every export gives its documented result, and with all kinds at
// once on several host threads nothing else breaks: no frame callback comes
// after its close has returned, every frame the decoder handed over either
// reached the host or was counted by the plug-in as one without frame
// information, and every stand-in resource is given back. In script mode,
// the same seed gives the same faults.
// The ctest entry runs with the field log at info into a file, whose
// statistics lines are compared with the stand-ins' counts.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/sdk/playctrl.h"
#include "core/stream_handle.h"
#include "tests/support/standin_fixture.h"
#include "zvplugin.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* simulatedAddress = "zv://127.0.0.1:8000";
constexpr std::uint32_t seed = 20261224;
constexpr std::uint32_t always = ZVSIM_FAULT_RATE_MAX;

// What the host's frame callback of one stream saw.
struct Viewer {
    std::atomic<std::int64_t> pictures{0};
    std::atomic<std::int64_t> audioBlocks{0};
    std::atomic<std::int64_t> others{0};
    std::atomic<std::int64_t> late{0};  // after net_realClose returned
    std::atomic<bool> closed{false};
};

void ZV_STDCALL onFrame(const FrameDescriptor* frame, void* userData) {
    Viewer& viewer = *static_cast<Viewer*>(userData);
    if (viewer.closed.load()) ++viewer.late;
    switch (frame->mediaKind) {
    case ZV_MEDIA_PICTURE: ++viewer.pictures; break;
    case ZV_MEDIA_AUDIO: ++viewer.audioBlocks; break;
    default: ++viewer.others; break;
    }
}

// A decoded stream's statistics line, as the plug-in wrote it at the close.
struct Statistics {
    bool found = false;
    std::int64_t packets = 0, headers = 0, droppedWithoutPort = 0, refusals = 0;
    std::int64_t droppedAtClose = 0, pictures = 0, audioBlocks = 0, others = 0;
    std::int64_t withoutInfo = 0;
};

bool logIsOn() { return std::getenv("ZV_LOG_FILE") != nullptr; }

// The log starts afresh with each run: it is opened at the first export.
class FreshLog : public ::testing::Environment {
public:
    void SetUp() override {
        if (logIsOn()) std::remove(std::getenv("ZV_LOG_FILE"));
    }
};
const auto* const freshLog = ::testing::AddGlobalTestEnvironment(new FreshLog);

// The last statistics line of the record at this address in the field log.
Statistics statisticsOf(const void* stream) {
    Statistics last;
    const char* path = std::getenv("ZV_LOG_FILE");
    if (path == nullptr) return last;
    static const std::regex form(
        R"(statistics of stream=0x([0-9a-f]+): packets (\d+) \(\d+ bytes\), headers (\d+), )"
        R"(dropped without a decoder port (\d+), decoder refusals (\d+), longest wait [0-9.]+ )"
        R"(ms, dropped at close (\d+); frames delivered \d+ \(pictures (\d+), audio blocks )"
        R"((\d+), other (\d+)\), dropped without frame information (\d+))");
    std::ifstream file(path, std::ios::binary);
    for (std::string line; std::getline(file, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, form)) continue;
        if (std::stoull(m[1].str(), nullptr, 16) != reinterpret_cast<std::uintptr_t>(stream))
            continue;
        const auto n = [&](int i) { return std::stoll(m[static_cast<std::size_t>(i)].str()); };
        last = {true, n(2), n(3), n(4), n(5), n(6), n(7), n(8), n(9), n(10)};
    }
    return last;
}

// The record behind a live stream's handle, from the field log's open line:
// the decoder's callbacks get it as their user value.
const void* recordOf(const void* stream) {
    const void* record = nullptr;
    const char* path = std::getenv("ZV_LOG_FILE");
    if (path == nullptr) return record;
    static const std::regex form(R"(opened live stream=0x([0-9a-f]+) \(record 0x([0-9a-f]+)\))");
    std::ifstream file(path, std::ios::binary);
    for (std::string line; std::getline(file, line);) {
        std::smatch m;
        if (std::regex_search(line, m, form) &&
            std::stoull(m[1].str(), nullptr, 16) == reinterpret_cast<std::uintptr_t>(stream))
            record = reinterpret_cast<const void*>(
                static_cast<std::uintptr_t>(std::stoull(m[2].str(), nullptr, 16)));
    }
    return record;
}

// Waits until the stream's host saw `pictures` pictures (and `also` holds,
// if given) or the time is up.
void watch(const Viewer& viewer, std::int64_t pictures, milliseconds limit,
           const std::function<bool()>& also = {}) {
    const auto end = Clock::now() + limit;
    while ((viewer.pictures.load() < pictures || (also && !also())) && Clock::now() < end)
        std::this_thread::sleep_for(milliseconds(10));
}

// What the close of a decoded stream showed.
struct Closed {
    ZvsimFrameCounts standin{};
    Statistics statistics;
};

// Closes the stream and checks what every close must show: no frame after
// it, and every frame the stand-in's decoder handed over accounted for.
Closed closeAndAccount(ZvStreamHandle* stream, Viewer& viewer) {
    net_realClose(stream);
    viewer.closed.store(true);
    std::this_thread::sleep_for(milliseconds(30));  // room for a late frame to show
    Closed closed;
    zvsim_takeFrameCounts(recordOf(stream), &closed.standin);
    EXPECT_EQ(viewer.late.load(), 0) << "frames after the close returned";
    EXPECT_EQ(static_cast<std::int64_t>(closed.standin.pictures), viewer.pictures.load());
    EXPECT_EQ(static_cast<std::int64_t>(closed.standin.audioBlocks), viewer.audioBlocks.load());
    EXPECT_EQ(static_cast<std::int64_t>(closed.standin.others), viewer.others.load());
    if (!logIsOn()) return closed;
    closed.statistics = statisticsOf(stream);
    EXPECT_TRUE(closed.statistics.found);
    EXPECT_EQ(closed.statistics.pictures, viewer.pictures.load());
    EXPECT_EQ(closed.statistics.audioBlocks, viewer.audioBlocks.load());
    EXPECT_EQ(closed.statistics.withoutInfo, static_cast<std::int64_t>(closed.standin.withoutInfo));
    return closed;
}

void switchOn(ZvsimFaultKind kind, std::uint32_t rate) {
    zvsim_setFaultKinds(1u << kind);
    zvsim_setFaults(seed, rate);
}

class SimulatedFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        zvsim_simulate();
        zvsim_setFaults(seed, 0);
        EXPECT_EQ(net_init(), 0);
        login = net_login(simulatedAddress, "admin", "zvsim");
        ASSERT_NE(login, nullptr);
    }

    void TearDown() override {
        zvsim_setFaults(seed, 0);
        zvsim_setFaultKinds(ZVSIM_FAULT_ALL_KINDS);
        net_logout(login);
        EXPECT_NE(net_uninit(), 0);
        for (const char* resource : {"login", "live", "playback", "port"})
            EXPECT_EQ(zvsim_openCount(resource), 0) << resource;
        zvsim_startScript();
    }

    ZvStreamHandle* openDecoded(Viewer& viewer, std::int32_t* status = nullptr) {
        return net_realOpen(login, 1, 0, nullptr, onFrame, 0, status, &viewer);
    }

    ZvDeviceLogin* login = nullptr;
};

struct ResultCase {
    const char* what;
    ZvsimFaultKind kind;
    std::function<std::int64_t()> call;
    std::int64_t expected;
    std::uint64_t injected;  // faults of the kind the call meets
};

// A pointer result as the tables compare it: 0 for null, 1 otherwise; a
// handle that came back is closed at once.
std::int64_t opened(ZvStreamHandle* stream, void (*close)(ZvStreamHandle*)) {
    close(stream);
    return stream != nullptr ? 1 : 0;
}
void closeLive(ZvStreamHandle* stream) { net_realClose(stream); }
void closePlayback(ZvStreamHandle* stream) { net_archiveClose(stream); }

std::vector<int> held() {
    return {zvsim_openCount("login"), zvsim_openCount("live"), zvsim_openCount("playback"),
            zvsim_openCount("port")};
}

// Each case with its kind of fault switched on alone, at every decision.
void runCases(const std::vector<ResultCase>& cases) {
    const std::vector<int> before = held();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ResultCase& c = cases[i];
        switchOn(c.kind, always);
        EXPECT_EQ(c.call(), c.expected) << "case " << i << " (" << c.what << ")";
        EXPECT_EQ(zvsim_faultCount(c.kind), c.injected) << "case " << i << " (" << c.what << ")";
        EXPECT_EQ(held(), before) << "case " << i << " (" << c.what << "): stand-in resources";
    }
}

TEST_F(SimulatedFaultsTest, FailedOpensGiveTheirDocumentedResults) {
    Viewer viewer;
    std::int32_t status = -5;
    const std::vector<ResultCase> cases = {
        {"decoded live view", ZVSIM_FAULT_LIVE_OPEN,
         [&] { return opened(openDecoded(viewer, &status), closeLive); }, 0, 1},
        {"its status: refused", ZVSIM_FAULT_LIVE_OPEN,
         [&] {
             opened(openDecoded(viewer, &status), closeLive);
             return status;
         },
         ZV_OPEN_REFUSED, 1},
        {"live view drawn by the vendor library", ZVSIM_FAULT_LIVE_OPEN,
         [&] {
             return opened(
                 net_realOpenXlate(login, 2, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr),
                 closeLive);
         },
         0, 1},
        {"playback", ZVSIM_FAULT_PLAYBACK_OPEN,
         [&] {
             return opened(net_archiveOpen(login, "1", 0, 1400000000u, 1400003600u, nullptr,
                                           nullptr, 0, nullptr),
                           closePlayback);
         },
         0, 1},
        {"live view while only playbacks fail", ZVSIM_FAULT_PLAYBACK_OPEN,
         [&] { return opened(openDecoded(viewer, &status), closeLive); }, 1, 0},
        {"playback while only live views fail", ZVSIM_FAULT_LIVE_OPEN,
         [&] {
             return opened(net_archiveOpen(login, "1", 0, 1400000000u, 1400003600u, nullptr,
                                           nullptr, 0, nullptr),
                           closePlayback);
         },
         1, 0},
    };
    runCases(cases);
    EXPECT_EQ(viewer.late.load(), 0);
}

TEST_F(SimulatedFaultsTest, FailedCameraCommandsGiveTheirDocumentedResults) {
    ZvStreamHandle* stream =
        net_realOpenXlate(login, 1, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(stream, nullptr);
    const std::string shot = "fault-shot.jpg";  // in the test's folder
    std::filesystem::remove(shot);
    const ZvsimFaultKind command = ZVSIM_FAULT_COMMAND;
    const std::vector<ResultCase> cases = {
        {"pan-tilt-zoom", command, [&] { return net_realPtzControl(stream, 3, 4); }, ZV_FAILED, 1},
        {"preset", command, [&] { return net_realPtzPresetAndCruise(0, stream, 0, 15, 2, 0, 0); },
         ZV_TRUTH_REFUSED, 1},
        {"cruise", command, [&] { return net_realPtzPresetAndCruise(0, stream, 1, 21, 1, 2, 3); },
         ZV_TRUTH_REFUSED, 1},
        {"picture parameter", command, [&] { return net_remoteControl(login, stream, 2, 1, 0, 5); },
         ZV_FAILED, 1},
        {"picture reset: done whatever the answer", command,
         [&] { return net_remoteControl(login, stream, 0, 1, 0, 5); }, ZV_DONE, 1},
        {"snapshot: the vendor's code", command,
         [&] { return net_realCapture(login, stream, shot.c_str(), 1); }, ZVSIM_FAULT_ERROR, 1},
        {"drawing hook: no camera command", command,
         [&] { return net_rigisterDrawFun(stream, nullptr, nullptr); }, ZV_DONE, 0},
        {"pan-tilt-zoom while only opens fail", ZVSIM_FAULT_LIVE_OPEN,
         [&] { return net_realPtzControl(stream, 3, 4); }, ZV_DONE, 0},
    };
    runCases(cases);
    EXPECT_FALSE(std::filesystem::exists(shot)) << "a failed snapshot writes no file";
    zvsim_setFaults(seed, 0);
    EXPECT_EQ(net_realCapture(login, stream, shot.c_str(), 1), ZV_DONE) << "rate 0: as before";
    std::filesystem::remove(shot);
    net_realClose(stream);
}

// The device session's calls and the transport: each failure reaches the
// host as the export's documented result, and only the calls of its kind
// meet the fault.
TEST_F(SimulatedFaultsTest, FailedSessionAndTransportCallsGiveTheirDocumentedResults) {
    ZvStreamHandle* playback =
        net_archiveOpen(login, "1", 0, 1400000000u, 1400003600u, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(playback, nullptr);
    const std::string frame = "fault-frame.jpg";  // in the test's folder
    std::filesystem::remove(frame);
    std::vector<char> catalogue(1 << 16);
    std::uint32_t length = 0;
    const auto query = [&](std::uint32_t capacity) {
        return net_deviceQuery(login, 0, 0, 0, catalogue.data(), capacity, &length);
    };
    const auto logIn = [](const char* password) -> std::int64_t {
        ZvDeviceLogin* other = net_login(simulatedAddress, "admin", password);
        net_logout(other);
        return other != nullptr ? 1 : 0;
    };
    const ZvsimFaultKind transport = ZVSIM_FAULT_TRANSPORT;
    const std::vector<ResultCase> cases = {
        {"login", ZVSIM_FAULT_LOGIN, [&] { return logIn("zvsim"); }, 0, 1},
        {"login with a wrong password: refused before", ZVSIM_FAULT_LOGIN,
         [&] { return logIn("wrong"); }, 0, 0},
        {"liveness probe", ZVSIM_FAULT_WORK_STATE, [&] { return net_hello(login); }, ZV_FAILED, 1},
        {"catalogue", ZVSIM_FAULT_CONFIG, [&] { return query(1 << 16); }, ZV_FAILED, 1},
        {"catalogue into a short buffer", ZVSIM_FAULT_CONFIG, [&] { return query(16); }, ZV_FAILED,
         1},
        {"probe while only the catalogue fails", ZVSIM_FAULT_CONFIG,
         [&] { return net_hello(login); }, ZV_DONE, 0},
        {"stop", ZVSIM_FAULT_CLEANUP,
         [] {
             const int stopped = net_uninit();
             net_init();
             return stopped;
         },
         ZV_TRUTH_REFUSED, 1},
        // The resume and the normal speed after it: the resume's answer is reported.
        {"play", transport, [&] { return net_archivePlay(playback); }, ZV_TRANSPORT_REFUSED, 2},
        {"pause", transport, [&] { return net_archivePause(playback); }, ZV_TRANSPORT_REFUSED, 1},
        {"faster", transport, [&] { return net_archivePlayFast(playback); }, ZV_TRANSPORT_REFUSED,
         1},
        {"slower", transport, [&] { return net_archivePlaySlow(playback); }, ZV_TRANSPORT_REFUSED,
         1},
        {"step", transport, [&] { return net_archiveStep(playback); }, ZV_TRANSPORT_REFUSED, 1},
        {"seek", transport, [&] { return net_archiveSeek(playback, 1400001800); },
         ZV_TRANSPORT_REFUSED, 1},
        {"seek outside the range: refused before", transport,
         [&] { return net_archiveSeek(playback, 1300000000); }, ZV_TRANSPORT_REFUSED, 0},
        {"capture", transport, [&] { return net_archiveCapPic(playback, frame.c_str()); },
         ZV_TRANSPORT_REFUSED, 1},
        {"position: a query", transport,
         [&] { return net_archiveGetCurPlayTime(playback) >= 1400000000 ? 1 : 0; }, 1, 0},
        {"playback open: its start is no transport command", transport,
         [&] {
             return opened(net_archiveOpen(login, "2", 0, 1400000000u, 1400003600u, nullptr,
                                           nullptr, 0, nullptr),
                           closePlayback);
         },
         1, 0},
        {"play while only the probe fails", ZVSIM_FAULT_WORK_STATE,
         [&] { return net_archivePlay(playback); }, ZV_TRANSPORT_ACCEPTED, 0},
    };
    runCases(cases);
    EXPECT_FALSE(std::filesystem::exists(frame)) << "a failed capture writes no file";
    EXPECT_EQ(net_archiveClose(playback), ZV_ALWAYS_ZERO);
}

// A decoder that gives no port, opens no stream or refuses every input: the
// stream stays open and delivers nothing; its close gives everything back.
TEST_F(SimulatedFaultsTest, ADecoderThatAlwaysFailsDeliversNothingAndHoldsNothing) {
    const ZvsimFaultKind kinds[] = {ZVSIM_FAULT_PORT, ZVSIM_FAULT_STREAM_OPEN, ZVSIM_FAULT_INPUT};
    for (const ZvsimFaultKind kind : kinds) {
        const char* name = zvsim_faultName(kind);
        switchOn(kind, always);
        Viewer viewer;
        std::int32_t status = -5;
        ZvStreamHandle* stream = openDecoded(viewer, &status);
        ASSERT_NE(stream, nullptr) << name;
        EXPECT_EQ(status, ZV_OPEN_DONE) << name;
        std::this_thread::sleep_for(milliseconds(400));  // some ten frames' time
        if (kind != ZVSIM_FAULT_INPUT) {
            EXPECT_EQ(zvsim_openCount("port"), 0) << name << ": given back at once";
        }
        const Closed closed = closeAndAccount(stream, viewer);
        EXPECT_EQ(viewer.pictures.load() + viewer.audioBlocks.load(), 0) << name;
        EXPECT_GE(zvsim_faultCount(kind), 1u) << name;
        EXPECT_EQ(zvsim_openCount("port"), 0) << name;
        if (!closed.statistics.found) continue;
        const Statistics& s = closed.statistics;
        EXPECT_GT(s.packets, 2) << name;
        EXPECT_EQ(s.headers, 1) << name;
        if (kind == ZVSIM_FAULT_INPUT) {
            EXPECT_EQ(s.droppedWithoutPort, 0) << name;
            EXPECT_GE(s.refusals, static_cast<std::int64_t>(zvsim_faultCount(kind))) << name;
        } else {
            EXPECT_EQ(s.droppedWithoutPort, s.packets) << name << ": the header and every packet";
        }
    }
}

// Faults on the frame path at a rate the stream lives through: frames still
// arrive, and each one is accounted for.
TEST_F(SimulatedFaultsTest, FramePathFaultsAreLivedThroughAndAccountedFor) {
    struct Load {
        ZvsimFaultKind kind;
        std::uint32_t rate;
    };
    // A second header and a quiet spell are decided once a second.
    const Load loads[] = {{ZVSIM_FAULT_INPUT, 300000},
                          {ZVSIM_FAULT_HEADER, always},
                          {ZVSIM_FAULT_QUIET, always},
                          {ZVSIM_FAULT_NO_INFO, 300000},
                          {ZVSIM_FAULT_NO_INFO, 0}};
    for (const Load& load : loads) {
        const std::string name =
            std::string(zvsim_faultName(load.kind)) + " at " + std::to_string(load.rate);
        switchOn(load.kind, load.rate);
        Viewer viewer;
        ZvStreamHandle* stream = openDecoded(viewer);
        ASSERT_NE(stream, nullptr) << name;
        // A quiet stream may stay quiet for good.
        const std::int64_t pictures = load.kind == ZVSIM_FAULT_QUIET ? 5 : 15;
        watch(viewer, pictures, milliseconds(4000),
              [&] { return load.rate == 0 || zvsim_faultCount(load.kind) > 0; });
        const std::uint64_t injected = zvsim_faultCount(load.kind);
        const Closed closed = closeAndAccount(stream, viewer);
        if (load.kind != ZVSIM_FAULT_QUIET) {
            EXPECT_GE(viewer.pictures.load(), pictures) << name;
        }
        EXPECT_EQ(injected > 0, load.rate > 0) << name;
        if (load.kind == ZVSIM_FAULT_NO_INFO) {
            EXPECT_EQ(closed.standin.withoutInfo, zvsim_faultCount(load.kind)) << name;
        }
        if (!closed.statistics.found) continue;
        const Statistics& s = closed.statistics;
        if (load.kind == ZVSIM_FAULT_HEADER) {
            EXPECT_EQ(s.headers, 1 + static_cast<std::int64_t>(zvsim_faultCount(load.kind)))
                << name;
        }
        if (load.kind == ZVSIM_FAULT_INPUT) {
            EXPECT_GE(s.refusals, static_cast<std::int64_t>(injected)) << name;
        }
    }
}

// Every kind at once while host threads open, steer, snapshot, play back and
// close: each result is one the exports document, and every close accounts
// for its frames.
TEST_F(SimulatedFaultsTest, AllKindsAtOnceOnSeveralHostThreads) {
    zvsim_setFaultKinds(ZVSIM_FAULT_ALL_KINDS);
    zvsim_setFaults(seed, 30000);
    constexpr int hosts = 3;
    std::mutex mutex;
    std::vector<std::string> unexpected;
    std::atomic<int> streams{0};
    const auto deadline = Clock::now() + milliseconds(1500);
    std::vector<std::thread> threads;
    for (int h = 0; h < hosts; ++h) {
        threads.emplace_back([&, h] {
            const std::string shot = "fault-shot-" + std::to_string(h) + ".jpg";
            const auto expect = [&](bool ok, const char* what) {
                if (ok) return;
                std::lock_guard<std::mutex> lock(mutex);
                unexpected.push_back(what);
            };
            while (Clock::now() < deadline) {
                Viewer viewer;
                std::int32_t status = -5;
                ZvStreamHandle* stream =
                    net_realOpen(login, 1 + h, 0, nullptr, onFrame, 0, &status, &viewer);
                expect(stream != nullptr ? status == ZV_OPEN_DONE : status == ZV_OPEN_REFUSED,
                       "live open");
                if (stream != nullptr) {
                    const std::int32_t ptz = net_realPtzControl(stream, 3, 4);
                    expect(ptz == ZV_DONE || ptz == ZV_FAILED, "pan-tilt-zoom");
                    net_realPtzPresetAndCruise(0, stream, 0, 15, 2, 0, 0);  // a truth value
                    const std::int32_t adjusted = net_remoteControl(login, stream, 2, 1, 0, 5);
                    expect(adjusted == ZV_DONE || adjusted == ZV_FAILED, "picture parameter");
                    expect(net_remoteControl(login, stream, 0, 1, 0, 5) == ZV_DONE,
                           "picture reset");
                    const std::int32_t captured =
                        net_realCapture(login, stream, shot.c_str(), 1 + h);
                    expect(captured == ZV_DONE || captured == static_cast<int>(ZVSIM_FAULT_ERROR),
                           "snapshot");
                    watch(viewer, 8, milliseconds(400));
                    net_realClose(stream);
                    viewer.closed.store(true);
                    ZvsimFrameCounts counts{};
                    zvsim_takeFrameCounts(recordOf(stream), &counts);
                    expect(counts.pictures == static_cast<std::uint64_t>(viewer.pictures.load()),
                           "pictures accounted for");
                    expect(
                        counts.audioBlocks == static_cast<std::uint64_t>(viewer.audioBlocks.load()),
                        "audio blocks accounted for");
                    expect(viewer.late.load() == 0, "no frame after the close");
                    ++streams;
                }
                ZvStreamHandle* playback = net_archiveOpen(login, "1", 0, 1400000000u, 1400003600u,
                                                           nullptr, nullptr, 0, nullptr);
                if (playback != nullptr) {
                    const std::int32_t played = net_archivePlay(playback);
                    expect(played == ZV_TRANSPORT_ACCEPTED || played == ZV_TRANSPORT_REFUSED,
                           "playback transport");
                    expect(net_archiveClose(playback) == ZV_ALWAYS_ZERO, "playback close");
                }
            }
            std::filesystem::remove(shot);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(unexpected.empty())
        << unexpected.size()
        << " unexpected, the first: " << (unexpected.empty() ? "" : unexpected.front());
    EXPECT_GT(streams.load(), hosts);
    std::printf("%d decoded streams; faults injected:", streams.load());
    for (int kind = 0; kind < ZVSIM_FAULT_KINDS; ++kind)
        std::printf(" %s %llu", zvsim_faultName(kind),
                    static_cast<unsigned long long>(zvsim_faultCount(kind)));
    std::printf("\n");
    EXPECT_GT(zvsim_faultCount(ZVSIM_FAULT_KINDS), 0u);
}

// Script mode, one host thread, every packet and frame handed over before
// the next: the faults a seed gives are the same every time.
class ScriptedFaultsReplay : public StandinTest {
protected:
    void TearDown() override {
        zvsim_setFaults(seed, 0);
        StandinTest::TearDown();
    }

    static void settle(std::int32_t playHandle) {
        zvsim_waitPackets(playHandle);
        // The delivery thread is idle: the one stream's port, if it holds
        // one, is the lowest (a port not taken waits for nothing).
        zvsim_waitFrames(0);
    }

    static std::array<std::uint64_t, ZVSIM_FAULT_KINDS> run(std::uint32_t runSeed) {
        zvsim_startScript();
        zvsim_setLogging(0);
        zvsim_setFaultKinds(ZVSIM_FAULT_SCRIPTED_KINDS);
        zvsim_setFaults(runSeed, 200000);
        const zv::decoder::DecodedFrameInfo frame{16, 16, 0, 3, 25};
        const std::vector<unsigned char> picture(16 * 16 * 3 / 2, 0x10);
        zvsim_decodeEachInput(&frame, picture.data(), static_cast<int>(picture.size()));
        const unsigned char header[] = {0x49, 0x4d, 0x4b, 0x48, 0x01, 0x02, 0x00, 0x00};
        const unsigned char packet[] = {0x00, 0x00, 0x01, 0xba, 0x44};

        EXPECT_EQ(net_init(), 0);
        ZvDeviceLogin* login = net_login("zv://192.0.2.10:8000", "admin", "secret");
        EXPECT_NE(login, nullptr);
        Viewer viewer;
        for (int round = 0; round < 16; ++round) {
            // The host's handle does not lead to the play handle: it is scripted.
            const std::int32_t handle = 100 + round;
            zvsim_queueResult("NET_DVR_RealPlay_V40", handle);
            ZvStreamHandle* stream =
                net_realOpen(login, 1, 0, nullptr, onFrame, 0, nullptr, &viewer);
            if (stream != nullptr) {
                zvsim_deliverPacket(handle, 1, header, sizeof header);
                settle(handle);
                for (int p = 0; p < 16; ++p) {
                    zvsim_deliverPacket(handle, 2, packet, sizeof packet);
                    settle(handle);
                }
                net_realPtzControl(stream, 3, 4);
                net_realPtzPresetAndCruise(0, stream, 0, 15, 2, 0, 0);
                net_remoteControl(login, stream, 2, 1, 0, 5);
                net_realCapture(login, stream, "shot.jpg", 1);
                net_realClose(stream);
            }
            net_archiveClose(net_archiveOpen(login, "1", 0, 1400000000u, 1400003600u, nullptr,
                                             nullptr, 0, nullptr));
        }
        net_logout(login);
        EXPECT_NE(net_uninit(), 0);
        for (const char* resource : {"login", "live", "playback", "port"})
            EXPECT_EQ(zvsim_openCount(resource), 0) << resource;

        std::array<std::uint64_t, ZVSIM_FAULT_KINDS> counts{};
        for (int kind = 0; kind < ZVSIM_FAULT_KINDS; ++kind)
            counts[static_cast<std::size_t>(kind)] = zvsim_faultCount(kind);
        return counts;
    }
};

TEST_F(ScriptedFaultsReplay, TheSameSeedGivesTheSameFaults) {
    const auto first = run(seed);
    std::printf("seed %u, faults injected:", seed);
    for (int kind = 0; kind < ZVSIM_FAULT_KINDS; ++kind)
        std::printf(" %s %llu", zvsim_faultName(kind),
                    static_cast<unsigned long long>(first[static_cast<std::size_t>(kind)]));
    std::printf("\n");
    for (int kind = 0; kind < ZVSIM_FAULT_KINDS; ++kind) {
        const std::uint64_t count = first[static_cast<std::size_t>(kind)];
        if ((ZVSIM_FAULT_SCRIPTED_KINDS & (1u << kind)) != 0) {
            EXPECT_GT(count, 0u) << zvsim_faultName(kind) << ": every scripted kind met";
        } else {
            EXPECT_EQ(count, 0u) << zvsim_faultName(kind) << ": decided by the simulated device";
        }
    }
    EXPECT_EQ(run(seed), first);
    EXPECT_NE(run(seed + 1), first);
}

}  // namespace
