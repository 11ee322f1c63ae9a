// Decoded frames reach the host as descriptors, on the stand-in decoder's thread.
#include "core/sdk/playctrl.h"
#include "tests/live/live_fixture.h"

namespace {

using namespace livetest;
using zv::decoder::DecodedFrameInfo;

void* const hostUser = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xabcd));

class FrameDeliveryTest : public LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        stream = openDecoded(nullptr, hostUser);
        deliver(stream, headerType, header);
        port = openedPort();
    }
    void TearDown() override {
        net_realClose(stream);
        LiveTest::TearDown();
    }

    // Hands one frame to the decode callback and returns what the host saw.
    std::vector<SeenFrame> decode(const DecodedFrameInfo& info, char* data, std::int32_t size) {
        EXPECT_EQ(zvsim_deliverFrame(port, &info, data, size), 1);
        EXPECT_EQ(zvsim_waitFrames(port), 1);
        return FrameSink::take();
    }

    ZvStreamHandle* stream = nullptr;
    std::int32_t port = -1;
    char buffer[64] = {};
};

// Offsets from the data address, as the product's 32-bit address words hold
// them: modulo the address width.
std::uintptr_t at(const char* data, std::int64_t offset) {
    return reinterpret_cast<std::uintptr_t>(data) + static_cast<std::uintptr_t>(offset);
}

TEST_F(FrameDeliveryTest, EveryFrameTypeGivesItsDescriptor) {
    const auto noPlane = std::int64_t{-1};  // stands for a zero word
    struct Case {
        DecodedFrameInfo info;  // width, height, timeStamp, frameType, frameRate
        std::int32_t size;
        std::uint32_t mediaKind;
        std::int32_t width, height, pitchY, pitchUV;
        std::int64_t planeU, planeV;  // offsets from the data, or noPlane
        bool audio;
    };
    const Case cases[] = {
        // Planar picture: the descriptor lists the planes first, third, second.
        {{640, 480, 1000, 3, 25}, 460800, 100, 640, 480, 640, 320, 384000, 307200, false},
        {{353, 2, 1, 3, 30}, 1059, 100, 353, 2, 353, 176, 882, 706, false},
        {{-353, 2, 1, 3, 30}, 0, 100, -353, 2, -353, -176, -882, -706, false},
        // 65536 x 65536 wraps to an area of 0 on 32 bits.
        {{65536, 65536, 1, 3, 0}, 0, 100, 65536, 65536, 65536, 32768, 0, 0, false},
        // 46341 x 46341 wraps to -2147479015; a quarter of it truncates toward zero.
        {{46341, 46341, 1, 3, 0},
         0,
         100,
         46341,
         46341,
         46341,
         23170,
         -2147479015LL - 536869753LL,
         -2147479015LL,
         false},
        // Single-plane pictures.
        {{704, 576, -16, 1, 25}, 100, 100, 704, 576, 704, 352, noPlane, noPlane, false},
        {{353, 288, 7, 7, 12}, 100, 100, 353, 288, 353, 176, noPlane, noPlane, false},
        // Audio blocks: the byte count travels in planeV.
        {{640, 480, 40, 100, 8000}, 320, 1, 0, 0, 0, 0, noPlane, noPlane, true},
        {{0, 0, 41, 101, 16000}, 640, 1, 0, 0, 0, 0, noPlane, noPlane, true},
        // Unknown types still arrive, with the data address only.
        {{640, 480, 42, 2, 25}, 77, 0, 0, 0, 0, 0, noPlane, noPlane, false},
        {{640, 480, 43, 0, 25}, 77, 0, 0, 0, 0, 0, noPlane, noPlane, false},
        {{640, 480, 44, -1, 25}, 77, 0, 0, 0, 0, 0, noPlane, noPlane, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto seen = decode(c.info, buffer, c.size);
        ASSERT_EQ(seen.size(), 1u) << "case " << i;
        const FrameDescriptor& f = seen[0].frame;
        EXPECT_EQ(seen[0].userData, hostUser) << "case " << i;
        EXPECT_EQ(f.timeStamp, static_cast<std::uint32_t>(c.info.timeStamp)) << "case " << i;
        EXPECT_EQ(f.reserved, 0u) << "case " << i;
        EXPECT_EQ(f.frameRate, static_cast<std::uint32_t>(c.info.frameRate)) << "case " << i;
        EXPECT_EQ(f.mediaKind, c.mediaKind) << "case " << i;
        EXPECT_EQ(f.width, c.width) << "case " << i;
        EXPECT_EQ(f.height, c.height) << "case " << i;
        EXPECT_EQ(f.pitchY, c.pitchY) << "case " << i;
        EXPECT_EQ(f.pitchUV, c.pitchUV) << "case " << i;
        EXPECT_EQ(f.planeY, at(buffer, 0)) << "case " << i;
        EXPECT_EQ(f.planeU, c.planeU == noPlane ? 0 : at(buffer, c.planeU)) << "case " << i;
        if (c.audio) {
            EXPECT_EQ(f.planeV, static_cast<std::uintptr_t>(c.size)) << "case " << i;
            EXPECT_EQ(f.audioData, at(buffer, 0)) << "case " << i;
        } else {
            EXPECT_EQ(f.planeV, c.planeV == noPlane ? 0 : at(buffer, c.planeV)) << "case " << i;
            EXPECT_EQ(f.audioData, 0u) << "case " << i;
        }
    }
}

TEST_F(FrameDeliveryTest, EachFrameReachesTheHostOnceInOrder) {
    for (std::int32_t n = 0; n < 5; ++n) {
        const DecodedFrameInfo info{16, 16, n, n % 2 == 0 ? 1 : 100, 25};
        ASSERT_EQ(zvsim_deliverFrame(port, &info, buffer + n, 8), 1);
    }
    ASSERT_EQ(zvsim_waitFrames(port), 1);
    const auto seen = FrameSink::take();
    ASSERT_EQ(seen.size(), 5u);
    for (std::size_t n = 0; n < seen.size(); ++n) {
        EXPECT_EQ(seen[n].frame.timeStamp, n);
        EXPECT_EQ(seen[n].frame.planeY, at(buffer, static_cast<std::int64_t>(n)));
        EXPECT_EQ(seen[n].userData, hostUser);
    }
}

// Without frame information there is nothing to describe: the frame never
// reaches the host (nothing is read through the null pointer), and the
// stream counts it.
TEST_F(FrameDeliveryTest, AFrameWithoutFrameInformationIsDroppedAndCounted) {
    const DecodedFrameInfo info{16, 16, 7, 1, 25};
    ASSERT_EQ(zvsim_deliverFrame(port, nullptr, buffer, 8), 1);
    ASSERT_EQ(zvsim_deliverFrame(port, &info, buffer, 8), 1);
    ASSERT_EQ(zvsim_deliverFrame(port, nullptr, nullptr, 0), 1);
    ASSERT_EQ(zvsim_waitFrames(port), 1);
    const auto seen = FrameSink::take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].frame.timeStamp, 7u);
    const zv::FrameCounts& counts = record(stream).frameCounts;
    EXPECT_EQ(counts.withoutInfo, 2u);
    EXPECT_EQ(counts.pictures, 1u);
}

// Packets the decoder takes come back as frames, all on the stand-ins' threads.
TEST_F(FrameDeliveryTest, DecodedPacketsBecomeFrames) {
    const DecodedFrameInfo info{32, 16, 5, 3, 25};
    const Bytes picture(32 * 16 * 3 / 2, 0x80);
    zvsim_decodeEachInput(&info, picture.data(), static_cast<int>(picture.size()));
    ASSERT_EQ(zvsim_deliverPackets(playHandle(stream), streamType, packet.data(),
                                   static_cast<int>(packet.size()), 10),
              1);
    ASSERT_EQ(zvsim_waitPackets(playHandle(stream)), 1);
    ASSERT_EQ(zvsim_waitFrames(port), 1);
    const auto seen = FrameSink::take();
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen[0].frame.planeV - seen[0].frame.planeY, 512u);
    EXPECT_EQ(seen[0].frame.planeU - seen[0].frame.planeY, 640u);
}

}  // namespace
