// Several host threads run each export in turn at once against the stand-ins:
// login, probe, catalogue, decoded and plain live streams with camera
// control, playback with its transport, closes and logout. net_init comes
// once before and net_uninit once after; every record is freed (the
// sanitizer builds check that) and every stand-in resource is given back.
// A second ctest entry runs it with the field log at trace into a file
// (ZV_LOG, ZV_LOG_FILE): every line written then must be whole.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/sdk/playctrl.h"
#include "core/stream_handle.h"
#include "tests/support/channel_device.h"
#include "tests/support/standin_fixture.h"
#include "zvplugin.h"

namespace {

constexpr int hosts = 4;
constexpr auto runTime = std::chrono::milliseconds(1500);
constexpr int packetsPerStream = 10;

const unsigned char header[] = {0x49, 0x4d, 0x4b, 0x48, 0x01, 0x02, 0x00, 0x00};
const unsigned char packet[] = {0x00, 0x00, 0x01, 0xba, 0x44};

struct Host {
    std::atomic<std::int64_t> frames{0};
    std::atomic<std::int64_t> strayFrames{0};
    std::int64_t operations = 0;
    std::int64_t sequences = 0;
    std::int64_t failures = 0;
};

void ZV_STDCALL countFrame(const FrameDescriptor* frame, void* userData) {
    Host& host = *static_cast<Host*>(userData);
    if (frame != nullptr && frame->mediaKind == 100 && frame->width == 16) {
        host.frames.fetch_add(1, std::memory_order_relaxed);
    } else {
        host.strayFrames.fetch_add(1, std::memory_order_relaxed);
    }
}

// The host's handle does not lead to the play handle: each decoded open gets
// one scripted for it, while no other thread opens.
std::mutex opening;
std::atomic<std::int32_t> nextPlayHandle{1000000};

// One sequence of one host; counts every export call and each unexpected result.
void runSequence(Host& host, int hostIndex, std::vector<char>& buffer) {
    auto expect = [&host](bool ok) {
        ++host.operations;
        if (!ok) ++host.failures;
    };
    ZvDeviceLogin* login = net_login("zv://192.0.2.10:8000", "admin", "secret");
    expect(login != nullptr);
    if (login == nullptr) return;
    expect(net_hello(login) == 0);
    std::uint32_t length = 0;
    expect(net_deviceQuery(login, 0, 0, 0, buffer.data(), static_cast<std::uint32_t>(buffer.size()),
                           &length) == 0 &&
           length > 0 && std::memcmp(buffer.data(), "<value><struct>", 15) == 0);

    std::int32_t status = -5;
    const std::int32_t handle = nextPlayHandle++;
    ZvStreamHandle* decoded = nullptr;
    ZvStreamHandle* plain = nullptr;
    {
        const std::lock_guard<std::mutex> lock(opening);
        zvsim_queueResult("NET_DVR_RealPlay_V40", handle);
        decoded = net_realOpen(login, hostIndex, 0, nullptr, countFrame, 0, &status, &host);
        plain = net_realOpenXlate(login, hostIndex + 1, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  &host);
    }
    expect(decoded != nullptr && status == 0);
    expect(plain != nullptr);
    if (decoded != nullptr) {
        zvsim_deliverPacket(handle, 1, header, sizeof(header));
        zvsim_deliverPackets(handle, 2, packet, sizeof(packet), packetsPerStream);
        if (host.sequences % 2 == 0) zvsim_waitPackets(handle);  // else close with packets queued
        expect(net_realPtzControl(decoded, 3, 4) == 0);
        expect(net_realPtzPresetAndCruise(0, decoded, 0, 15, 2, 0, 0) != 0);
        expect(net_remoteControl(login, decoded, 2, 1, 0, 5) == 0);
        expect(net_realCapture(login, decoded, "shot.jpg", hostIndex) == 0);
        expect(net_rigisterDrawFun(decoded, nullptr, nullptr) == 0);
    }
    if (plain != nullptr) expect(net_realPtzControl(plain, 0, 1) == 0);

    const char channel[] = {static_cast<char>('1' + hostIndex), '\0'};
    ZvStreamHandle* playback =
        net_archiveOpen(login, channel, 0, 1400000000u, 1400003600u, nullptr, nullptr, 0, &host);
    expect(playback != nullptr);
    if (playback != nullptr) {
        expect(net_archivePlay(playback) == 0);
        expect(net_archivePause(playback) == 0);
        expect(net_archivePlayFast(playback) == 0);
        expect(net_archivePlaySlow(playback) == 0);
        expect(net_archiveStep(playback) == 0);
        expect(net_archiveSeek(playback, 1400001800) == 0);
        expect(net_archiveCapPic(playback, "frame.bmp") == 0);
        expect(net_archiveGetCurPlayTime(playback) == 1400003600);  // progress 100: the end
        expect(net_archiveClose(playback) == 0);
    }
    net_realClose(decoded);
    net_realClose(plain);
    net_logout(login);
    host.operations += 3;
    ++host.sequences;
}

using ConcurrentHostsTest = StandinTest;

TEST_F(ConcurrentHostsTest, HostsRunTheSequenceAtOnce) {
    // One script for every thread, set before any starts.
    zvsim_setLogging(0);
    scriptChannelCount(3);
    ChannelConfigRecord config;
    for (std::size_t i = 0; i < 3; ++i) config.setEntry(i, "192.0.2." + std::to_string(i));
    config.script();
    const std::uint32_t progress = 100;
    zvsim::setOutput("NET_DVR_PlayBackControl", progress);
    const zv::decoder::DecodedFrameInfo frame{16, 16, 0, 3, 25};
    const std::vector<unsigned char> picture(16 * 16 * 3 / 2, 0x10);
    zvsim_decodeEachInput(&frame, picture.data(), static_cast<int>(picture.size()));

    const char* logFile = std::getenv("ZV_LOG_FILE");
    if (logFile != nullptr) std::remove(logFile);  // the log opens at the first export
    EXPECT_EQ(net_init(), 0);
    std::vector<Host> state(hosts);
    std::vector<std::thread> threads;
    const auto deadline = std::chrono::steady_clock::now() + runTime;
    for (int h = 0; h < hosts; ++h) {
        threads.emplace_back([&, h] {
            std::vector<char> buffer(1 << 16);
            do {
                runSequence(state[static_cast<std::size_t>(h)], h, buffer);
            } while (std::chrono::steady_clock::now() < deadline);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_NE(net_uninit(), 0);

    std::int64_t operations = 0;
    std::int64_t sequences = 0;
    for (int h = 0; h < hosts; ++h) {
        const Host& host = state[static_cast<std::size_t>(h)];
        EXPECT_EQ(host.failures, 0) << "host " << h;
        EXPECT_GT(host.frames.load(), 0) << "host " << h << " saw no frame";
        EXPECT_EQ(host.strayFrames.load(), 0) << "host " << h;
        operations += host.operations;
        sequences += host.sequences;
    }
    std::printf("%d host threads, %lld sequences, %lld export calls\n", hosts,
                static_cast<long long>(sequences), static_cast<long long>(operations));
    for (const char* resource : {"login", "live", "playback", "port"})
        EXPECT_EQ(zvsim_openCount(resource), 0) << resource;

    if (logFile == nullptr) return;
    const std::regex lineForm(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \d+ (error|info|trace) [A-Za-z_-]+: [ -~]*)");
    std::ifstream file(logFile, std::ios::binary);
    std::int64_t lines = 0;
    std::int64_t statistics = 0;
    for (std::string line; std::getline(file, line); ++lines) {
        EXPECT_TRUE(std::regex_match(line, lineForm)) << line;
        if (line.find(" info net_realClose: statistics of stream=") != std::string::npos)
            ++statistics;
    }
    std::printf("%lld lines in the field log\n", static_cast<long long>(lines));
    // A call line and a result line for every export call at least.
    EXPECT_GE(lines, 2 * operations);
    EXPECT_EQ(statistics, sequences);  // one decoded stream per sequence
    file.close();
    if (!HasFailure()) std::remove(logFile);
}

}  // namespace
