// Stand-ins whose control header declares no fault mode: the soak's fault
// runs are clean runs that say so, and the stand-in's frames are not
// compared.
#include "tests/soak/fault_control.h"

namespace soak {

bool faultModeAvailable() { return false; }
void setFaults(std::uint32_t, std::uint32_t) {}
std::uint64_t faultCount(Fault) { return 0; }
std::uint32_t faultErrorCode() { return 0; }
std::vector<FaultCount> faultCounts() { return {}; }
FrameCounts takeStreamFrames(std::uint64_t) { return {}; }
FrameCounts framesDelivered() { return {}; }

}  // namespace soak
