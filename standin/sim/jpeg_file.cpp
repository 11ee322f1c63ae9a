#include "standin/sim/jpeg_file.h"

#include <vector>

#include "standin/sim/test_picture.h"
#include "stb_image_write.h"

namespace zvsim::sim {

bool writeJpeg(const char* fileName, std::uint32_t frame) {
    if (fileName == nullptr || *fileName == '\0') return false;
    std::vector<std::uint8_t> planes(picture::planarSize);
    std::vector<std::uint8_t> rgb(std::size_t{picture::width} * picture::height * 3);
    picture::renderPlanar(frame, planes.data());
    picture::planarToRgb(planes.data(), rgb.data());
    return stbi_write_jpg(fileName, picture::width, picture::height, 3, rgb.data(), 90) != 0;
}

}  // namespace zvsim::sim
