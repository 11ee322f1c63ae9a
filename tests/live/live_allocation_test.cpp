// The plug-in's packet and frame paths allocate nothing, shown by counting
// every allocation made outside the stand-ins while packets and frames flow.
#include <atomic>
#include <filesystem>
#include <string>

#include "core/log/field_log.h"
#include "core/sdk/playctrl.h"
#include "live/live_stream.h"
#include "tests/support/allocation_hook.h"
#include "tests/support/standin_fixture.h"

namespace {

std::atomic<long> framesSeen{0};
void ZV_STDCALL countFrame(const FrameDescriptor*, void*) { ++framesSeen; }

class LiveAllocationTest : public StandinTest {
protected:
    zv::DeviceLogin login{3, 4};
};

TEST_F(LiveAllocationTest, PacketAndFramePathsAllocateNothing) {
    zv::StreamHandle* stream = zv::openLive(login, 1, nullptr, countFrame, nullptr, nullptr);
    ASSERT_NE(stream, nullptr);
    const std::int32_t handle = stream->sdkHandle;
    const zv::decoder::DecodedFrameInfo info{64, 32, 1, 3, 25};
    const std::vector<char> picture(64 * 32 * 3 / 2, 0x20);
    zvsim_decodeEachInput(&info, picture.data(), static_cast<int>(picture.size()));
    const unsigned char header[] = {0x49, 0x4d, 0x4b, 0x48};
    const unsigned char packet[188] = {0x47};

    for (int k = 0; k < 3; ++k) zvsim_queueResult("PlayM4_InputData", 0);

    allocation_hook::arm();
    // Headers take and release decoder ports, packets are fed (the first
    // offers refused and retried), and every input comes back as a frame.
    for (int round = 0; round < 3; ++round) {
        zvsim_deliverPacket(handle, 1, header, sizeof header);
        zvsim_deliverPackets(handle, 2, packet, sizeof packet, 200);
        zvsim_waitPackets(handle);
        zvsim_waitFrames(0);
    }
    const long pluginAllocations = allocation_hook::disarm();

    EXPECT_EQ(pluginAllocations, 0);
    EXPECT_GT(framesSeen.load(), 0);
    zv::closeLive(*stream);
}

// With the field log on, the header path writes lines (at trace every
// decoder call) and the close a statistics line: none of it allocates.
TEST_F(LiveAllocationTest, TheFieldLogAllocatesNothing) {
    const std::string path =
        (std::filesystem::current_path() / "zv-live-allocation.log").string();  // own build folder
    std::filesystem::remove(path);
    const zv::decoder::DecodedFrameInfo info{64, 32, 1, 3, 25};
    const std::vector<char> picture(64 * 32 * 3 / 2, 0x20);
    const unsigned char header[] = {0x49, 0x4d, 0x4b, 0x48};
    const unsigned char packet[188] = {0x47};
    for (const char* level : {"info", "trace"}) {
        zv::log::apply(zv::log::settingsFrom(level, path.c_str(), nullptr));
        zvsim_decodeEachInput(&info, picture.data(), static_cast<int>(picture.size()));
        zv::StreamHandle* stream = zv::openLive(login, 1, nullptr, countFrame, nullptr, nullptr);
        ASSERT_NE(stream, nullptr);
        const std::int32_t handle = stream->sdkHandle;
        zvsim_queueResult("PlayM4_InputData", 0);
        allocation_hook::arm();
        zvsim_deliverPacket(handle, 1, header, sizeof header);
        zvsim_deliverPackets(handle, 2, packet, sizeof packet, 50);
        zvsim_waitPackets(handle);
        zvsim_waitFrames(0);
        zvsim_deliverFrame(0, nullptr, nullptr, 0);
        zvsim_waitFrames(0);
        zv::closeLive(*stream);
        EXPECT_EQ(allocation_hook::disarm(), 0) << level;
    }
    zv::log::apply(zv::log::LogSettings{});
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    std::filesystem::remove(path);
}

// The counter sees allocations the plug-in makes, so the zero above means something.
TEST_F(LiveAllocationTest, CounterSeesThePluginsOwnAllocations) {
    allocation_hook::arm();
    zv::StreamHandle* stream = zv::openLive(login, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(allocation_hook::disarm(), 1);  // the record itself
    if (stream != nullptr) zv::closeLive(*stream);
}

TEST_F(LiveAllocationTest, NoMemoryForTheRecordGivesStatusMinusOne) {
    std::int32_t status = 5;
    allocation_hook::arm(1);
    EXPECT_EQ(zv::openLive(login, 1, nullptr, countFrame, &status, nullptr), nullptr);
    allocation_hook::disarm();
    EXPECT_EQ(status, -1);
    allocation_hook::arm(1);
    EXPECT_EQ(zv::openLive(login, 1, nullptr, countFrame, nullptr, nullptr), nullptr);
    allocation_hook::disarm();
    EXPECT_TRUE(names().empty());
}

}  // namespace
