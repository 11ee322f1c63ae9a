// The pictures that `zvhost demo` left in its folder: the PNG of the last
// decoded live picture must show the test picture with its true colours
// and the block where the frame number puts it, so that a swapped chroma
// plane or a wrong pitch shows here; the snapshots must be JPEG files of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "standin/sim/test_picture.h"
#include "tests/support/decoded_image.h"

namespace {

namespace picture = zvsim::picture;

int luma(const std::uint8_t* p) { return (p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8; }

std::uint32_t stripValue(const DecodedImage& image) {
    std::uint32_t value = 0;
    for (int cell = 0; cell < picture::stripCells; ++cell) {
        const int x = picture::stripLeft + cell * picture::cellSize + picture::cellSize / 2;
        value = value << 1 |
                (luma(image.at(x, picture::stripTop + picture::cellSize / 2)) > 128 ? 1u : 0u);
    }
    return value;
}

void expectBars(const DecodedImage& image, int tolerance, const char* file) {
    for (int y : {12, picture::barsHeight / 2, picture::barsHeight - 12}) {
        for (int bar = 0; bar < picture::barCount; ++bar) {
            const auto* pixel = image.at(bar * picture::barWidth + picture::barWidth / 2, y);
            const auto& colour = picture::barColours[bar];
            EXPECT_NEAR(pixel[0], colour.red, tolerance) << file << " bar " << bar << " row " << y;
            EXPECT_NEAR(pixel[1], colour.green, tolerance)
                << file << " bar " << bar << " row " << y;
            EXPECT_NEAR(pixel[2], colour.blue, tolerance) << file << " bar " << bar << " row " << y;
        }
    }
}

TEST(DemoPictures, FramePngShowsTheTestPicture) {
    DecodedImage image;
    ASSERT_TRUE(image.load("frame.png")) << "the demo writes frame.png into its folder";
    ASSERT_EQ(image.width, picture::width);
    ASSERT_EQ(image.height, picture::height);
    expectBars(image, 4, "frame.png");

    const std::uint32_t frame = stripValue(image);
    const int row = picture::blockTop + picture::blockSize / 2;
    int left = -1;
    int right = -1;
    for (int x = 0; x < picture::width; ++x) {
        if (luma(image.at(x, row)) > 200) {
            if (left < 0) left = x;
            right = x;
        }
    }
    EXPECT_EQ(left, picture::blockLeft(frame)) << "frame " << frame;
    EXPECT_EQ(right - left + 1, picture::blockSize) << "frame " << frame;
    const auto* band = image.at(left >= picture::width / 2 ? 4 : picture::width - 4, row);
    EXPECT_NEAR(band[0], picture::bandColour.red, 4);
    EXPECT_NEAR(band[2], picture::bandColour.blue, 4);
}

TEST(DemoPictures, SnapshotsAreJpegsOfTheTestPicture) {
    for (const char* file : {"snapshot.jpg", "playback.jpg"}) {
        DecodedImage image;
        ASSERT_TRUE(image.load(file)) << file;
        ASSERT_EQ(image.width, picture::width) << file;
        ASSERT_EQ(image.height, picture::height) << file;
        expectBars(image, 24, file);
    }
}

}  // namespace
