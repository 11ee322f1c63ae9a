// Every export that allocates, run with its 1st, 2nd, 3rd ... allocation
// failing until a run needs no failure: each failing run gives the export's
// failure result, lets no exception out, keeps no allocation and leaves no
// login, stream or decoder port behind in the stand-ins.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/stream_handle.h"
#include "tests/support/allocation_hook.h"
#include "tests/support/channel_device.h"
#include "tests/support/standin_fixture.h"
#include "zvplugin.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

const char* const resources[] = {"login", "live", "playback", "port"};

std::map<std::string, int> heldResources() {
    std::map<std::string, int> held;
    for (const char* name : resources) held[name] = zvsim_openCount(name);
    return held;
}

class OutOfMemoryTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        zvsim_setLogging(0);  // thousands of runs: the log would only grow
    }

    void TearDown() override {
        for (const auto& [resource, held] : heldResources()) EXPECT_EQ(held, 0) << resource;
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found a leak";
#endif
        StandinTest::TearDown();
    }

    // Makes the export call with the allocation chosen by failEachAllocation
    // failing; only this call's allocations are counted.
    template <typename Call>
    auto underTest(Call&& call) {
        allocation_hook::arm(failAt);
        struct Disarm {
            ~Disarm() { allocation_hook::disarm(); }
        } disarm;
        return call();
    }

    // Runs `run` once without failures to learn how many allocations its
    // export call makes, then with each of them failing in turn, and finally
    // with none failing. `run` makes the call through underTest and answers
    // whether it gave the failure result; `release` undoes a successful call.
    // Returns the number of allocation points failed.
    long failEachAllocation(const std::string& what, const std::function<bool()>& run,
                            const std::function<void()>& release) {
        const auto before = heldResources();
        failAt = 0;
        const bool cleanFailed = run();
        const long allocations = allocation_hook::disarm();
        EXPECT_FALSE(cleanFailed) << what << ": fails without any allocation failure";
        release();
        EXPECT_EQ(allocation_hook::outstanding(), 0u) << what << ": kept allocations";
        EXPECT_GT(allocations, 0) << what << ": makes no allocation";

        for (long n = 1;; ++n) {
            zvsim_clearDebugText();
            failAt = n;
            bool gaveFailure = false;
            try {
                gaveFailure = run();
            } catch (...) {
                ADD_FAILURE() << what << ", allocation " << n << ": an exception came out";
                return n - 1;
            }
            if (!allocation_hook::injected()) {
                EXPECT_FALSE(gaveFailure) << what << ": fails with no allocation failing";
                EXPECT_EQ(n, allocations + 1) << what << ": allocations differ between runs";
                release();
                EXPECT_EQ(allocation_hook::outstanding(), 0u) << what << ": kept allocations";
                EXPECT_EQ(heldResources(), before) << what << ": stand-in resources after release";
                std::printf("%s: %ld allocation points failed\n", what.c_str(), n - 1);
                return n - 1;
            }
            EXPECT_TRUE(gaveFailure) << what << ", allocation " << n << " of " << allocations
                                     << ": not the failure result";
            EXPECT_EQ(allocation_hook::outstanding(), 0u)
                << what << ", allocation " << n << ": allocations kept";
            EXPECT_EQ(heldResources(), before)
                << what << ", allocation " << n << ": stand-in resources left behind";
            if (!gaveFailure || allocation_hook::outstanding() != 0) {
                release();
                return n;
            }
        }
    }

    long failAt = 0;
};

TEST_F(OutOfMemoryTest, Login) {
    ZvDeviceLogin* login = nullptr;
    const long points = failEachAllocation(
        "net_login",
        [&] {
            login = underTest([] { return net_login("zv://192.0.2.10:8000", "admin", "secret"); });
            // The allocation failure's text reaches the debugger output.
            if (login == nullptr) {
                EXPECT_NE(zvsim::debugText(), "");
            }
            return login == nullptr;
        },
        [&] { net_logout(login); });
    EXPECT_GE(points, 1);
}

TEST_F(OutOfMemoryTest, LoginRefusedByTheDevice) {
    // A refused login formats its message without the heap.
    zvsim_setResult("NET_DVR_Login_V40", -1);
    allocation_hook::arm(1);
    EXPECT_EQ(net_login("zv://192.0.2.10:8000", "admin", "secret"), nullptr);
    allocation_hook::disarm();
    EXPECT_FALSE(allocation_hook::injected());
    EXPECT_EQ(zvsim_openCount("login"), 0);
}

TEST_F(OutOfMemoryTest, PlaybackOpen) {
    ZvDeviceLogin* login = loginWithChannels(1);
    ASSERT_NE(login, nullptr);
    ZvStreamHandle* stream = nullptr;
    const long points = failEachAllocation(
        "net_archiveOpen",
        [&] {
            stream = underTest([&] {
                return net_archiveOpen(login, "1", 0, 1400000000u, 1400003600u, nullptr, nullptr, 0,
                                       nullptr);
            });
            return stream == nullptr;
        },
        [&] { net_archiveClose(stream); });
    EXPECT_GE(points, 1);
    net_logout(login);
}

void ZV_STDCALL ignoreFrame(const FrameDescriptor*, void*) {}

TEST_F(OutOfMemoryTest, LiveOpenWithDecoding) {
    ZvDeviceLogin* login = loginWithChannels(1);
    ASSERT_NE(login, nullptr);
    ZvStreamHandle* stream = nullptr;
    std::int32_t status = 5;
    // The host's handle does not lead to the play handle: it is scripted.
    constexpr std::int32_t playHandle = 7;
    zvsim_setResult("NET_DVR_RealPlay_V40", playHandle);
    const long points = failEachAllocation(
        "net_realOpen",
        [&] {
            status = 5;
            stream = underTest([&] {
                return net_realOpen(login, 1, 0, nullptr, ignoreFrame, 0, &status, nullptr);
            });
            if (stream == nullptr) {
                EXPECT_EQ(status, -1);  // no memory for the record
                return true;
            }
            EXPECT_EQ(status, 0);
            return false;
        },
        [&] {
            // The successful stream runs its decoder before it closes.
            const std::int32_t handle = playHandle;
            const unsigned char header[] = {0x49, 0x4d, 0x4b, 0x48, 1, 2, 0, 0};
            const unsigned char packet[] = {0, 0, 1, 0xba};
            EXPECT_EQ(zvsim_deliverPacket(handle, 1, header, sizeof(header)), 1);
            EXPECT_EQ(zvsim_deliverPacket(handle, 2, packet, sizeof(packet)), 1);
            EXPECT_EQ(zvsim_waitPackets(handle), 1);
            EXPECT_EQ(zvsim_openCount("port"), 1);
            net_realClose(stream);
        });
    EXPECT_GE(points, 1);
    net_logout(login);
}

TEST_F(OutOfMemoryTest, LiveOpenWithTheOtherArgumentLayout) {
    ZvDeviceLogin* login = loginWithChannels(1);
    ASSERT_NE(login, nullptr);
    ZvStreamHandle* stream = nullptr;
    const long points = failEachAllocation(
        "net_realOpenXlate",
        [&] {
            stream = underTest([&] {
                return net_realOpenXlate(login, 1, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         nullptr);
            });
            return stream == nullptr;
        },
        [&] { net_realClose(stream); });
    EXPECT_GE(points, 1);
    net_logout(login);
}

// The exports not run above allocate nothing, so there is nothing to fail.
TEST_F(OutOfMemoryTest, TheOtherExportsMakeNoAllocation) {
    ZvDeviceLogin* login = loginWithChannels(1);
    ASSERT_NE(login, nullptr);
    ZvStreamHandle* live = net_realOpen(login, 1, 0, nullptr, ignoreFrame, 0, nullptr, nullptr);
    ZvStreamHandle* playback =
        net_archiveOpen(login, "1", 0, 1400000000u, 1400003600u, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(live, nullptr);
    ASSERT_NE(playback, nullptr);
    allocation_hook::arm(0);
    net_init();
    net_vendorGet();
    net_hello(login);
    net_realPtzControl(live, 3, 1);
    net_realPtzPresetAndCruise(0, live, 0, 15, 1, 0, 0);
    net_realPtzPresetAndCruise(0, live, 1, 22, 1, 2, 3);
    net_remoteControl(login, live, 0, 0, 0, 5);
    net_remoteControl(login, live, 3, 1, 0, 10);
    net_realCapture(login, live, "shot.jpg", 1);
    net_rigisterDrawFun(live, nullptr, nullptr);
    net_archivePlay(playback);
    net_archivePause(playback);
    net_archivePlayFast(playback);
    net_archivePlaySlow(playback);
    net_archiveStep(playback);
    net_archiveSeek(playback, 1400001800);
    net_archiveCapPic(playback, "frame.bmp");
    net_archiveGetCurPlayTime(playback);
    net_archiveGetState();
    net_archiveSetState();
    net_realClose(live);
    net_archiveClose(playback);
    net_logout(login);
    net_uninit();
    EXPECT_EQ(allocation_hook::disarm(), 0);
    EXPECT_EQ(heldResources(), (std::map<std::string, int>{
                                   {"login", 0}, {"live", 0}, {"playback", 0}, {"port", 0}}));
}

// Channel addresses of up to 14 bytes are stored inside their value, longer
// ones on the heap: both kinds of text meet the failures.
struct CatalogueCase {
    int channels;
    const char* addressPrefix;  // and the channel's number modulo 100, two digits
    int allocationsPerRow;      // at most, beside the root's few
};

std::ostream& operator<<(std::ostream& out, const CatalogueCase& c) {
    return out << c.channels << " channels, addresses " << c.addressPrefix << "NN";
}

class CatalogueOutOfMemoryTest : public OutOfMemoryTest,
                                 public ::testing::WithParamInterface<CatalogueCase> {};

TEST_P(CatalogueOutOfMemoryTest, Query) {
    const CatalogueCase& c = GetParam();
    const int channels = c.channels;
    ZvDeviceLogin* login = loginWithChannels(channels);
    ASSERT_NE(login, nullptr);
    ChannelConfigRecord config(33);
    // Rows past the record's end (from the 171st) have no address.
    for (int i = 0; i < channels; ++i) {
        char address[32];
        std::snprintf(address, sizeof(address), "%s%02d", c.addressPrefix, i % 100);
        config.setEntry(static_cast<std::size_t>(i), address);
    }
    config.script();

    constexpr char untouched = '\x5A';
    constexpr std::uint32_t lengthUntouched = 0xDEADBEEF;
    std::vector<char> buffer(1 << 18);
    std::uint32_t length = 0;
    std::string first;
    std::ostringstream name;
    name << "net_deviceQuery, " << c;
    const long points = failEachAllocation(
        name.str(),
        [&] {
            std::memset(buffer.data(), untouched, 64);
            length = lengthUntouched;
            const int result = underTest([&] {
                return net_deviceQuery(login, 0, 0, 0, buffer.data(),
                                       static_cast<std::uint32_t>(buffer.size()), &length);
            });
            if (result == 0) {
                const std::string text(buffer.data(), length);
                if (first.empty()) first = text;
                EXPECT_EQ(text, first) << "the text after allocation failures differs";
                return false;
            }
            EXPECT_EQ(result, -1);
            EXPECT_EQ(length, lengthUntouched);
            EXPECT_EQ(std::string(buffer.data(), 64), std::string(64, untouched));
            return true;
        },
        [] {});
    EXPECT_GE(points, 1);
    // Every allocation belongs to the tree, a few a row and a few for its
    // root: the text is written into the host's buffer without one.
    EXPECT_LE(points, 3 + c.allocationsPerRow * channels);
    if (channels > 0) {
        const std::string ip = std::string("<name>ip</name><value>") + c.addressPrefix + "00<";
        EXPECT_NE(first.find(ip), std::string::npos) << "the first row's address";
    }
    net_logout(login);
}

// 192.0.2.NN: 10 bytes, inside the value; 192.168.200.1NN: 15, on the heap.
INSTANTIATE_TEST_SUITE_P(
    Channels, CatalogueOutOfMemoryTest,
    ::testing::Values(CatalogueCase{0, "192.0.2.", 2}, CatalogueCase{1, "192.0.2.", 2},
                      CatalogueCase{3, "192.0.2.", 2}, CatalogueCase{300, "192.0.2.", 2},
                      CatalogueCase{1, "192.168.200.1", 3}, CatalogueCase{3, "192.168.200.1", 3},
                      CatalogueCase{300, "192.168.200.1", 3}));

}  // namespace
