#include "standin/logins.h"

#include "standin/network_faults.h"

namespace zvsim {

HandleTable<FaultSource>& logins() {
    static auto* ids = new HandleTable<FaultSource>("login");  // lives until the process ends
    return *ids;
}

bool loginIsOpen(std::int32_t userId) { return logins().contains(userId); }

bool loginFault(std::int32_t userId, ZvsimFaultKind kind) {
    bool fails = false;
    if (!logins().with(userId, [&](FaultSource& faults) { fails = failsCall(faults, kind); }))
        fails = failsCall(kind);
    return fails;
}

}  // namespace zvsim
