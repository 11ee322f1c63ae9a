#pragma once
// The stand-ins' fault mode and their counts of the frames they delivered, as
// the soak uses them.
#include <cstdint>
#include <string>
#include <vector>

namespace soak {

// Rate 0 turns faults off.
void setFaults(std::uint32_t seed, std::uint32_t ratePerMillion);

// The kinds of fault the soak checks against what the host saw.
enum class Fault {
    input,
    port,
    streamOpen,
    liveOpen,
    playbackOpen,
    command,
    header,
    quiet,
    noInfo,
    login,
    workState,
    config,
    cleanup,
    transport
};
std::uint64_t faultCount(Fault kind);
// What NET_DVR_GetLastError gives after an injected failure.
std::uint32_t faultErrorCode();

struct FaultCount {
    std::string kind;
    std::uint64_t count = 0;
};
std::vector<FaultCount> faultCounts();  // every kind, by its name

struct FrameCounts {
    std::uint64_t pictures = 0;
    std::uint64_t audioBlocks = 0;
    std::uint64_t others = 0;
    std::uint64_t withoutInfo = 0;  // handed over without frame information
};
// The frames the stand-in decoder handed over for one stream record (the
// user value of its decode callbacks) on the ports freed so far; they are
// forgotten then, so a record address used again starts at zero.
FrameCounts takeStreamFrames(std::uint64_t stream);
// Every frame handed over since the start.
FrameCounts framesDelivered();

}  // namespace soak
