#include "standin/sim/test_picture.h"

#include <algorithm>
#include <cstring>

namespace zvsim::picture {

namespace {

struct Yuv {
    std::uint8_t y, u, v;
};

std::uint8_t clampByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// BT.601 video range, fixed point with factors scaled by 256.
Yuv toYuv(Rgb c) {
    const int r = c.red, g = c.green, b = c.blue;
    return {clampByte(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16),
            clampByte(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128),
            clampByte(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128)};
}

// 5 x 7 glyphs of the ten digits, one byte per row, low five bits used.
constexpr std::uint8_t glyphs[10][7] = {
    {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},  {14, 17, 1, 2, 4, 8, 31},
    {31, 2, 4, 2, 1, 17, 14},     {2, 6, 10, 18, 31, 2, 2}, {31, 16, 30, 1, 1, 17, 14},
    {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},   {14, 17, 17, 14, 17, 17, 14},
    {14, 17, 17, 15, 1, 2, 12},
};

struct Canvas {
    std::uint8_t* y;
    std::uint8_t* v;
    std::uint8_t* u;

    // Fills a rectangle; chroma follows the even-aligned 2 x 2 blocks it covers.
    void fill(int left, int top, int w, int h, Rgb colour) const {
        const Yuv c = toYuv(colour);
        for (int row = top; row < top + h; ++row)
            std::memset(y + static_cast<std::size_t>(row) * width + left, c.y,
                        static_cast<std::size_t>(w));
        for (int row = top / 2; row < (top + h) / 2; ++row) {
            std::memset(u + static_cast<std::size_t>(row) * (width / 2) + left / 2, c.u,
                        static_cast<std::size_t>(w / 2));
            std::memset(v + static_cast<std::size_t>(row) * (width / 2) + left / 2, c.v,
                        static_cast<std::size_t>(w / 2));
        }
    }
};

void drawNumber(const Canvas& canvas, std::uint32_t number, int left, int top) {
    char digits[12] = {};
    int count = 0;
    do {
        digits[count++] = static_cast<char>(number % 10);
        number /= 10;
    } while (number != 0 && count < 10);
    const int advance = 6 * digitScale;
    for (int k = 0; k < count; ++k) {
        const int digit = digits[count - 1 - k];
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (glyphs[digit][row] & (16 >> column))
                    canvas.fill(left + k * advance + column * digitScale, top + row * digitScale,
                                digitScale, digitScale, blockColour);
    }
}

}  // namespace

void renderPlanar(std::uint32_t frame, std::uint8_t* planes) {
    const std::size_t area = std::size_t{width} * height;
    const Canvas canvas{planes, planes + area, planes + area + area / 4};
    for (int bar = 0; bar < barCount; ++bar)
        canvas.fill(bar * barWidth, 0, barWidth, barsHeight, barColours[bar]);
    canvas.fill(0, bandTop, width, bandHeight, bandColour);
    canvas.fill(blockLeft(frame), blockTop, blockSize, blockSize, blockColour);
    canvas.fill(0, bandTop + bandHeight, width, height - bandTop - bandHeight, {0, 0, 0});
    for (int cell = 0; cell < stripCells; ++cell) {
        const bool one = (frame >> (stripCells - 1 - cell)) & 1u;
        canvas.fill(stripLeft + cell * cellSize, stripTop, cellSize, cellSize,
                    one ? blockColour : Rgb{0, 0, 0});
    }
    drawNumber(canvas, frame, stripLeft, digitsTop);
}

void planarToRgb(const std::uint8_t* planes, std::uint8_t* rgb) {
    const std::size_t area = std::size_t{width} * height;
    const std::uint8_t* v = planes + area;
    const std::uint8_t* u = planes + area + area / 4;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::size_t at = static_cast<std::size_t>(row / 2) * (width / 2) + column / 2;
            const int c = 298 * (planes[static_cast<std::size_t>(row) * width + column] - 16);
            const int d = u[at] - 128;
            const int e = v[at] - 128;
            std::uint8_t* pixel = rgb + (static_cast<std::size_t>(row) * width + column) * 3;
            pixel[0] = clampByte((c + 409 * e + 128) >> 8);
            pixel[1] = clampByte((c - 100 * d - 208 * e + 128) >> 8);
            pixel[2] = clampByte((c + 516 * d + 128) >> 8);
        }
    }
}

}  // namespace zvsim::picture
