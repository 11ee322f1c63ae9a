#pragma once
// A PNG or JPEG file decoded to red, green and blue bytes, for tests that
// check what the stand-ins and the host tool write.
#include <cstdint>
#include <string>
#include <vector>

#include "stb_image.h"

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    bool load(const std::string& path) {
        int channels = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
        if (pixels == nullptr) return false;
        rgb.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 3);
        stbi_image_free(pixels);
        return true;
    }

    const std::uint8_t* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    }
};
