#include "standin/sim/jpeg_file.h"

#include <mutex>
#include <vector>

#include "standin/sim/test_picture.h"
#include "stb_image_write.h"

namespace zvsim::sim {

namespace {

// One picture and its colours for every snapshot, made once: blocks this
// large made and freed at each snapshot leave holes in the heap that the
// small blocks made meanwhile split.
struct SnapshotBuffers {
    std::mutex mutex;
    std::vector<std::uint8_t> planes = std::vector<std::uint8_t>(picture::planarSize);
    std::vector<std::uint8_t> rgb =
        std::vector<std::uint8_t>(std::size_t{picture::width} * picture::height * 3);
};

SnapshotBuffers& snapshotBuffers() {
    static auto* buffers = new SnapshotBuffers;  // lives until the process ends
    return *buffers;
}

}  // namespace

bool writeJpeg(const char* fileName, std::uint32_t frame) {
    if (fileName == nullptr || *fileName == '\0') return false;
    SnapshotBuffers& buffers = snapshotBuffers();
    std::lock_guard<std::mutex> lock(buffers.mutex);
    std::vector<std::uint8_t>& planes = buffers.planes;
    std::vector<std::uint8_t>& rgb = buffers.rgb;
    picture::renderPlanar(frame, planes.data());
    picture::planarToRgb(planes.data(), rgb.data());
    return stbi_write_jpg(fileName, picture::width, picture::height, 3, rgb.data(), 90) != 0;
}

}  // namespace zvsim::sim
