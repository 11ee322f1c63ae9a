#pragma once
// The network library's one way of failing a call in fault mode: a call
// fails when the fault mode decides so by the generator of the object it
// goes through (a login, a live stream, a playback) or, for a call through
// none that the library holds, by the library's shared generator. A failed
// call leaves ZVSIM_FAULT_ERROR as the calling thread's last error.
#include "standin/faults.h"

namespace zvsim {

// By an object's generator; the caller holds the lock it is drawn under.
bool failsCall(FaultSource& faults, ZvsimFaultKind kind);
// By the library's shared generator.
bool failsCall(ZvsimFaultKind kind);

}  // namespace zvsim
