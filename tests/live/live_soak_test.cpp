// A thousand decoded live streams opened and closed by several host threads
// while the stand-ins' threads deliver packets and frames.
#include <atomic>
#include <mutex>
#include <thread>

#include "core/sdk/playctrl.h"
#include "tests/live/live_fixture.h"

namespace {

using namespace livetest;

void ZV_STDCALL countFrame(const FrameDescriptor* frame, void* userData) {
    if (frame->mediaKind == 100) static_cast<std::atomic<std::int64_t>*>(userData)->fetch_add(1);
}

using LiveSoakTest = LiveTest;

TEST_F(LiveSoakTest, ThousandStreamsOpenAndCloseWhilePacketsAndFramesFlow) {
    zvsim_setLogging(0);
    const zv::decoder::DecodedFrameInfo info{16, 16, 0, 3, 25};
    const Bytes picture(16 * 16 * 3 / 2, 0x10);
    zvsim_decodeEachInput(&info, picture.data(), static_cast<int>(picture.size()));

    constexpr int hosts = 4;
    constexpr int streamsPerHost = 250;
    constexpr int packetsPerStream = 20;
    std::atomic<std::int64_t> frames{0};
    std::atomic<int> opened{0};
    std::mutex opening;
    std::vector<std::thread> threads;
    for (int h = 0; h < hosts; ++h) {
        threads.emplace_back([&, h] {
            for (int n = 0; n < streamsPerHost; ++n) {
                std::int32_t status = -5;
                // The play handle is scripted for this open, which no other
                // thread's open may take: the host's handle does not lead to it.
                const std::int32_t handle = 1000 + h * streamsPerHost + n;
                ZvStreamHandle* stream = nullptr;
                {
                    const std::lock_guard<std::mutex> lock(opening);
                    zvsim_queueResult("NET_DVR_RealPlay_V40", handle);
                    stream = net_realOpen(login(), h, 0, nullptr, countFrame, 0, &status, &frames);
                }
                if (stream == nullptr || status != 0) continue;
                ++opened;
                zvsim_deliverPacket(handle, headerType, header.data(),
                                    static_cast<int>(header.size()));
                zvsim_deliverPackets(handle, streamType, packet.data(),
                                     static_cast<int>(packet.size()), packetsPerStream);
                if (n % 4 == 1) {  // a new header while the decoder runs
                    zvsim_deliverPacket(handle, headerType, header.data(),
                                        static_cast<int>(header.size()));
                    zvsim_deliverPackets(handle, streamType, packet.data(),
                                         static_cast<int>(packet.size()), packetsPerStream);
                }
                // Some streams close with every packet handed over, the rest
                // with packets still queued and frames in flight.
                if (n % 2 == 0) zvsim_waitPackets(handle);
                net_realClose(stream);
            }
        });
    }
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(opened.load(), hosts * streamsPerHost);
    EXPECT_GT(frames.load(), 0);
    EXPECT_EQ(zvsim_openCount("live"), 0);
    EXPECT_EQ(zvsim_openCount("port"), 0);
}

}  // namespace
