#include "tools/zvhost/picture_file.h"

#include <algorithm>
#include <cstdio>

#include "stb_image_write.h"

namespace zvhost {

namespace {

std::uint8_t clampByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

std::vector<std::uint8_t> pictureToRgb(const Picture& picture) {
    const int width = picture.width;
    const int height = picture.height;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    const int chromaWidth = width / 2;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const int luma = picture.y[static_cast<std::size_t>(row) * width + column] - 16;
            int u = 0;
            int v = 0;
            if (picture.hasColour && row / 2 < height / 2 && column / 2 < chromaWidth) {
                const std::size_t at = static_cast<std::size_t>(row / 2) * chromaWidth + column / 2;
                u = picture.u[at] - 128;
                v = picture.v[at] - 128;
            }
            // Fixed-point BT.601 with factors scaled by 256.
            const int c = 298 * luma;
            std::uint8_t* pixel = &rgb[(static_cast<std::size_t>(row) * width + column) * 3];
            pixel[0] = clampByte((c + 409 * v + 128) >> 8);
            pixel[1] = clampByte((c - 100 * u - 208 * v + 128) >> 8);
            pixel[2] = clampByte((c + 516 * u + 128) >> 8);
        }
    }
    return rgb;
}

bool writePng(const std::string& path, const Picture& picture) {
    const std::vector<std::uint8_t> rgb = pictureToRgb(picture);
    return stbi_write_png(path.c_str(), picture.width, picture.height, 3, rgb.data(),
                          picture.width * 3) != 0;
}

bool canWriteFile(const std::string& path) {
    std::FILE* existing = std::fopen(path.c_str(), "rb");
    const bool wasThere = existing != nullptr;
    if (existing != nullptr) std::fclose(existing);
    // Appending changes nothing in a file that is there.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return false;
    std::fclose(file);
    if (!wasThere) std::remove(path.c_str());
    return true;
}

bool looksLikeJpeg(const std::string& path, long& size) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    unsigned char start[3] = {};
    const bool jpeg = std::fread(start, 1, 3, file) == 3 && start[0] == 0xFF && start[1] == 0xD8 &&
                      start[2] == 0xFF;
    std::fseek(file, 0, SEEK_END);
    size = std::ftell(file);
    std::fclose(file);
    return jpeg;
}

}  // namespace zvhost
