#pragma once
// One packet of a live stream as the raw-data callback receives it.
#include <cstdint>
#include <vector>

namespace zvsim {

struct Packet {
    std::uint32_t dataType = 0;
    std::vector<std::uint8_t> bytes;
};

}  // namespace zvsim
