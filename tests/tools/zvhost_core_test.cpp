// The host tool's own pieces: reading the catalogue text, copying a decoded
// picture through the descriptor's planes and pitches, showing GBK names and
// checking addresses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/zvhost/address_check.h"
#include "tools/zvhost/catalogue_text.h"
#include "tools/zvhost/frame_collector.h"
#include "tools/zvhost/gbk_text.h"

namespace {

using namespace zvhost;

TEST(CatalogueText, ReadsRowsWithEscapesEmptyTextsAndGbkNames) {
    const std::string text =
        "<value><struct><member><name>count</name><value><int>2</int></value></member>"
        "<member><name>rows</name><value><array><data>"
        "<value><struct><member><name>channel</name><value><int>1</int></value></member>"
        "<member><name>code</name><value></value></member>"
        "<member><name>dockId</name><value><int>4587520</int></value></member>"
        "<member><name>id</name><value><int>33</int></value></member>"
        "<member><name>ip</name><value>192.0.2.10</value></member>"
        "<member><name>name</name><value>\xCD\xA8\xB5\xC0"
        "1</value></member>"
        "</struct></value>"
        "<value><struct><member><name>id</name><value><int>-4</int></value></member>"
        "<member><name>ip</name><value>a&lt;b&amp;c&quot;</value></member>"
        "<member><name>later</name></member></struct></value>"
        "</data></array></value></member></struct></value>";
    std::string error;
    const auto catalogue = parseCatalogue(text, error);
    ASSERT_TRUE(catalogue) << error;
    EXPECT_EQ(catalogue->count, 2);
    ASSERT_EQ(catalogue->rows.size(), 2u);
    EXPECT_EQ(catalogue->rows[0].id, 33);
    EXPECT_EQ(catalogue->rows[0].channel, 1);
    EXPECT_EQ(catalogue->rows[0].dockId, 4587520);
    EXPECT_EQ(catalogue->rows[0].code, "");
    EXPECT_EQ(catalogue->rows[0].ip, "192.0.2.10");
    EXPECT_EQ(catalogue->rows[0].name,
              "\xCD\xA8\xB5\xC0"
              "1");
    EXPECT_EQ(catalogue->rows[1].id, -4);
    EXPECT_EQ(catalogue->rows[1].ip, "a<b&c\"");
}

TEST(CatalogueText, RefusesWhatIsNotACatalogue) {
    std::string error;
    const auto empty = parseCatalogue(
        "<value><struct><member><name>count</name><value><int>0</int></value></member></struct></"
        "value>",
        error);
    ASSERT_TRUE(empty) << error;
    EXPECT_EQ(empty->count, 0);
    EXPECT_TRUE(empty->rows.empty());

    const char* refused[] = {
        "",
        "<value><struct></struct></value>",
        "<value><int>3</int></value>",
        "<value><struct><member><name>count</name><value><int>1</int></value></member>",
        "<value><struct><member><name>count</name><value><int>x</int></value></member></struct></"
        "value>",
        "<value><struct><member><name>count</name><value><int>0</int></value></member></struct></"
        "value>trailing",
    };
    for (const char* text : refused) {
        error.clear();
        EXPECT_FALSE(parseCatalogue(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// A picture whose rows are padded beyond its width and whose chroma planes
// lie in V, U order with a gap between them: the copy must follow the
// descriptor's addresses and pitches, not assume a layout.
TEST(FrameCollector, CopiesPlanesThroughTheirAddressesAndPitches) {
    constexpr int width = 6;
    constexpr int height = 4;
    constexpr int pitchY = 10;
    constexpr int pitchUV = 5;
    std::vector<std::uint8_t> storage(pitchY * height + 2 * pitchUV * (height / 2) + 7, 0xEE);
    std::uint8_t* y = storage.data();
    std::uint8_t* v = y + pitchY * height;
    std::uint8_t* u = v + pitchUV * (height / 2) + 7;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            y[row * pitchY + x] = static_cast<std::uint8_t>(10 * row + x);
    for (int row = 0; row < height / 2; ++row)
        for (int x = 0; x < width / 2; ++x) {
            u[row * pitchUV + x] = static_cast<std::uint8_t>(100 + 10 * row + x);
            v[row * pitchUV + x] = static_cast<std::uint8_t>(200 + 10 * row + x);
        }
    FrameDescriptor frame{};
    frame.timeStamp = 40;
    frame.mediaKind = 100;
    frame.width = width;
    frame.height = height;
    frame.pitchY = pitchY;
    frame.pitchUV = pitchUV;
    frame.planeY = reinterpret_cast<std::uintptr_t>(y);
    frame.planeU = reinterpret_cast<std::uintptr_t>(u);
    frame.planeV = reinterpret_cast<std::uintptr_t>(v);

    FrameCollector collector;
    FrameCollector::onFrame(&frame, &collector);
    FrameDescriptor audio{};
    std::uint8_t samples[64] = {};
    audio.mediaKind = 1;
    audio.planeY = audio.audioData = reinterpret_cast<std::uintptr_t>(samples);
    audio.planeV = sizeof(samples);
    FrameCollector::onFrame(&audio, &collector);

    EXPECT_EQ(collector.frameCount(), 2u);
    EXPECT_EQ(collector.pictureCount(), 1u);
    EXPECT_EQ(collector.audioBlockCount(), 1u);
    EXPECT_EQ(collector.audioByteCount(), 64u);
    Picture picture;
    ASSERT_TRUE(collector.lastPicture(picture));
    EXPECT_TRUE(picture.hasColour);
    EXPECT_EQ(picture.y,
              (std::vector<std::uint8_t>{0,  1,  2,  3,  4,  5,  10, 11, 12, 13, 14, 15,
                                         20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35}));
    EXPECT_EQ(picture.u, (std::vector<std::uint8_t>{100, 101, 102, 110, 111, 112}));
    EXPECT_EQ(picture.v, (std::vector<std::uint8_t>{200, 201, 202, 210, 211, 212}));
}

TEST(FrameCollector, CountsButDoesNotKeepPicturesWithoutUsableGeometry) {
    std::uint8_t byte = 0;
    FrameDescriptor frames[3] = {};
    for (auto& f : frames) {
        f.mediaKind = 100;
        f.width = 4;
        f.height = 2;
        f.pitchY = 4;
        f.planeY = reinterpret_cast<std::uintptr_t>(&byte);
    }
    frames[0].width = 0;
    frames[1].pitchY = 3;
    frames[2].planeY = 0;
    FrameCollector collector;
    for (auto& f : frames) FrameCollector::onFrame(&f, &collector);
    EXPECT_EQ(collector.pictureCount(), 3u);
    EXPECT_EQ(collector.unusableCount(), 3u);
    Picture picture;
    EXPECT_FALSE(collector.lastPicture(picture));
}

TEST(GbkText, ShowsTheChannelCharactersAndMarksTheRest) {
    EXPECT_EQ(gbkForDisplay("\xCD\xA8\xB5\xC0"
                            "10"),
              "\xE9\x80\x9A\xE9\x81\x93"
              "10");
    EXPECT_EQ(gbkForDisplay("cam-1"), "cam-1");
    EXPECT_EQ(gbkForDisplay("\xB0\xA1x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(gbkForDisplay("x\xCD"), "x\xEF\xBF\xBD");
    EXPECT_EQ(gbkColumns("\xCD\xA8\xB5\xC0"
                         "1"),
              5u);
}

TEST(AddressCheck, AcceptsHostAndPortAndNamesWhatIsWrong) {
    const char* accepted[] = {"zv://192.0.2.10:8000", "zv://192.0.2.10:8000@2",
                              "zv://[2001:db8::1]:8000", "zv://cam:1", "zv://cam:65535@"};
    for (const char* address : accepted) {
        std::string reason;
        EXPECT_TRUE(checkDeviceAddress(address, reason)) << address << ": " << reason;
    }
    const struct {
        const char* address;
        const char* reason;
    } refused[] = {
        {"xzv://cam:8000", "begin"},
        {"cam:8000", "begin"},
        {"zv://cam", ":PORT"},
        {"zv://:8000", "host"},
        {"zv://cam:0", "port"},
        {"zv://cam:65536", "port"},
        {"zv://cam:80x", "port"},
        {"zv://cam:", "port"},
        {"zv://cam@x:8000", "colon"},
        {"zv://cam:8000@a:b", "colon"},
        {"zv://0123456789012345678901234567890123:1", "host"},
    };
    for (const auto& r : refused) {
        std::string reason;
        EXPECT_FALSE(checkDeviceAddress(r.address, reason)) << r.address;
        EXPECT_NE(reason.find(r.reason), std::string::npos) << r.address << ": " << reason;
    }
}

}  // namespace
