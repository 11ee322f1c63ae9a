#pragma once
// What the simulated device's parts share: its refusals, which note the
// calling thread's last error (standin/last_error.h), and the clock that
// numbers its live frames. Its logins are the library's (standin/logins.h).
#include <chrono>
#include <cstdint>

#include "standin/zvsim.h"

namespace zvsim::sim {

// Error codes that NET_DVR_GetLastError gives after a refusal.
enum ErrorCode : std::uint32_t {
    errorWrongUserOrPassword = 1,
    errorNoDevice = 7,
    errorOutOfRange = 11,
    errorNotOpen = 17,  // a login, stream, port or command the device does not know
    errorNoSuchChannel = 23,
    errorFileNotWritten = 34,
    // A login to a host outside the loopback range: the simulated device is
    // never reachable on a network (ZVSIM_NOT_LOOPBACK_ERROR).
    errorNotLoopback = ZVSIM_NOT_LOOPBACK_ERROR,
};
// A failure of the fault mode gives ZVSIM_FAULT_ERROR (standin/logins.h).

// Records a refusal for the calling thread and returns the failure truth
// value (refuse) or the failure handle -1 (refuseOpen).
int refuse(ErrorCode code);
std::int32_t refuseOpen(ErrorCode code);

// The number of the live frame the device shows now: 25 a second since the
// device was first used; and the moment a frame begins.
std::uint32_t liveFrameNow();
std::chrono::steady_clock::time_point liveFrameStart(std::uint32_t frame);

}  // namespace zvsim::sim
