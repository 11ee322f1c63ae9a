#pragma once
// Snapshots of the simulated device: the test picture of one frame as a JPEG file.
#include <cstdint>

namespace zvsim::sim {

// False when the file could not be written.
bool writeJpeg(const char* fileName, std::uint32_t frame);

}  // namespace zvsim::sim
