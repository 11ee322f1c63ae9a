#pragma once
// State the simulated device's parts share: its logins (each with its
// generator of fault decisions), the last error of each thread, and the
// clock that numbers its live frames.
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
    errorInjectedFault = ZVSIM_FAULT_ERROR,  // the fault mode failed the call
};

bool loginIsOpen(std::int32_t userId);

// True when the fault mode fails this call through an open login (an open
// or a command), by the login's own generator.
bool loginFault(std::int32_t userId, ZvsimFaultKind kind);

// Records a refusal for the calling thread and returns the failure truth
// value (refuse) or the failure handle -1 (refuseOpen).
int refuse(ErrorCode code);
std::int32_t refuseOpen(ErrorCode code);

// The number of the live frame the device shows now: 25 a second since the
// device was first used; and the moment a frame begins.
std::uint32_t liveFrameNow();
std::chrono::steady_clock::time_point liveFrameStart(std::uint32_t frame);

}  // namespace zvsim::sim
