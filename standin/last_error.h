#pragma once
// The network library's last error of the calling thread, in both modes: a
// refusal of the simulated device or a failure of the fault mode notes it.
// It belongs to the run it was noted in: after a zvsim_startScript or
// zvsim_simulate the thread has none.
#include <cstdint>

namespace zvsim {

void noteError(std::uint32_t code);
std::uint32_t lastErrorCode();  // 0 when none is noted
// The noted code, which is then forgotten: script mode gives a failure's
// code once, before the script's own answer.
std::uint32_t takeErrorCode();

}  // namespace zvsim
