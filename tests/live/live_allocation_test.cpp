// The plug-in's packet and frame paths allocate nothing, shown by counting
// every allocation made outside the stand-ins while packets and frames flow.
// Replacing the global allocation functions with malloc/free confuses the
// compiler's new/delete pairing check.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

#include "live/live_stream.h"
#include "core/sdk/playctrl.h"
#include "tests/support/standin_fixture.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> pluginAllocations{0};
std::atomic<bool> failNextPluginAllocation{false};

// Null when this allocation is to fail.
void* allocate(std::size_t size, std::size_t alignment = 0) {
    if (zvsim_inStandin() == 0) {
        if (counting.load()) ++pluginAllocations;
        if (failNextPluginAllocation.exchange(false)) return nullptr;
    }
    if (size == 0) size = 1;
    if (alignment == 0) return std::malloc(size);
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment = 0) {
    if (void* p = allocate(size, alignment)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

std::atomic<long> framesSeen{0};
void ZV_STDCALL countFrame(const FrameDescriptor*, void*) { ++framesSeen; }

class LiveAllocationTest : public StandinTest {
protected:
    zv::DeviceLogin login{3, 4};
};

TEST_F(LiveAllocationTest, PacketAndFramePathsAllocateNothing) {
    zv::StreamHandle* stream =
        zv::openLive(login, 1, nullptr, countFrame, nullptr, nullptr);
    ASSERT_NE(stream, nullptr);
    const std::int32_t handle = stream->sdkHandle;
    const zv::decoder::DecodedFrameInfo info{64, 32, 1, 3, 25};
    const std::vector<char> picture(64 * 32 * 3 / 2, 0x20);
    zvsim_decodeEachInput(&info, picture.data(), static_cast<int>(picture.size()));
    const unsigned char header[] = {0x49, 0x4d, 0x4b, 0x48};
    const unsigned char packet[188] = {0x47};

    for (int k = 0; k < 3; ++k) zvsim_queueResult("PlayM4_InputData", 0);

    counting = true;
    // Headers take and release decoder ports, packets are fed (the first
    // offers refused and retried), and every input comes back as a frame.
    for (int round = 0; round < 3; ++round) {
        zvsim_deliverPacket(handle, 1, header, sizeof header);
        zvsim_deliverPackets(handle, 2, packet, sizeof packet, 200);
        zvsim_waitPackets(handle);
        zvsim_waitFrames(0);
    }
    counting = false;

    EXPECT_EQ(pluginAllocations.load(), 0);
    EXPECT_GT(framesSeen.load(), 0);
    zv::closeLive(*stream);
}

// The counter sees allocations the plug-in makes, so the zero above means something.
TEST_F(LiveAllocationTest, CounterSeesThePluginsOwnAllocations) {
    counting = true;
    zv::StreamHandle* stream = zv::openLive(login, 1, nullptr, nullptr, nullptr, nullptr);
    counting = false;
    EXPECT_EQ(pluginAllocations.exchange(0), 1);  // the record itself
    if (stream != nullptr) zv::closeLive(*stream);
}

TEST_F(LiveAllocationTest, NoMemoryForTheRecordGivesStatusMinusOne) {
    std::int32_t status = 5;
    failNextPluginAllocation = true;
    EXPECT_EQ(zv::openLive(login, 1, nullptr, countFrame, &status, nullptr), nullptr);
    EXPECT_EQ(status, -1);
    failNextPluginAllocation = true;
    EXPECT_EQ(zv::openLive(login, 1, nullptr, countFrame, nullptr, nullptr), nullptr);
    failNextPluginAllocation = false;
    EXPECT_TRUE(names().empty());
}

}  // namespace
