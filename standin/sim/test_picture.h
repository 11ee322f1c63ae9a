#pragma once
// The simulated device's test picture: eight colour bars, a white block that
// moves with the frame number, and the frame number in digits and as a strip
// of binary cells. Tests read the same layout back from decoded pictures.
#include <cstddef>
#include <cstdint>

namespace zvsim::picture {

constexpr int width = 352;
constexpr int height = 288;
constexpr int framesPerSecond = 25;
constexpr std::size_t planarSize = std::size_t{width} * height * 3 / 2;

struct Rgb {
    std::uint8_t red, green, blue;
};

// Colour bars across the top, each barWidth wide.
constexpr int barCount = 8;
constexpr int barWidth = width / barCount;
constexpr int barsHeight = 192;
constexpr Rgb barColours[barCount] = {
    {255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
    {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0},
};

// The moving block in a dark band below the bars.
constexpr int bandTop = barsHeight;
constexpr int bandHeight = 48;
constexpr Rgb bandColour = {32, 32, 32};
constexpr int blockSize = 32;
constexpr int blockTop = bandTop + 8;
constexpr int blockStep = 4;  // pixels per frame
constexpr Rgb blockColour = {255, 255, 255};
constexpr int blockLeft(std::uint32_t frame) {
    return static_cast<int>((frame * blockStep) % static_cast<std::uint32_t>(width - blockSize));
}

// The frame number's low 16 bits as cells, most significant first: white 1, black 0.
constexpr int stripTop = bandTop + bandHeight + 8;
constexpr int stripLeft = 16;
constexpr int stripCells = 16;
constexpr int cellSize = 16;
// Decimal digits of the frame number below the strip, 5 x 7 glyphs scaled up.
constexpr int digitsTop = stripTop + cellSize + 2;
constexpr int digitScale = 3;

// Fills planar 4:2:0 storage (Y, then V, then U, as the decoder stores it)
// with the picture of one frame. planes holds planarSize bytes.
void renderPlanar(std::uint32_t frame, std::uint8_t* planes);

// Turns planar storage (Y, V, U) into red, green, blue bytes.
void planarToRgb(const std::uint8_t* planes, std::uint8_t* rgb);

}  // namespace zvsim::picture
