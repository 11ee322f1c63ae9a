#pragma once
// What a soak's field recording holds: read to its end, every record checked.
#include <cstdint>
#include <string>

namespace soak {

struct RecordingFigures {
    bool readToEnd = false;  // read whole, ending with its end record
    std::string problem;     // otherwise, why not
    std::uint64_t bytes = 0;
    std::uint64_t packets = 0;
    std::uint64_t headers = 0;
    std::uint64_t frames = 0;
    std::uint64_t vendorCalls = 0;
    std::uint64_t exportCalls = 0;
    std::uint64_t packetsLeftOut = 0;  // as the end record says
    std::uint64_t recordsLeftOut = 0;
    bool endedAtCap = false;
    double seconds = 0;  // from its first record to its last
};

RecordingFigures readRecordingFigures(const std::string& path);

}  // namespace soak
