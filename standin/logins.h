#pragma once
// The logins the stand-in network library holds, in both modes, each with
// the generator of the fault decisions for the calls made through it (opens
// and commands). A script may hand out one id to several logins; each is
// held until a logout of it.
#include <cstdint>

#include "standin/faults.h"
#include "standin/handle_table.h"

namespace zvsim {

HandleTable<FaultSource>& logins();

bool loginIsOpen(std::int32_t userId);

// The fault decision of a call through a login (standin/network_faults.h): by
// the login's generator, or the shared one for a login the library does not
// hold (a script may pass any id).
bool loginFault(std::int32_t userId, ZvsimFaultKind kind);

}  // namespace zvsim
