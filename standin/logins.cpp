#include "standin/logins.h"

#include "standin/last_error.h"

namespace zvsim {

HandleTable<FaultDice>& logins() {
    static auto* ids = new HandleTable<FaultDice>("login");  // lives until the process ends
    return *ids;
}

bool loginIsOpen(std::int32_t userId) { return logins().contains(userId); }

bool loginFault(std::int32_t userId, ZvsimFaultKind kind) {
    bool fires = false;
    if (!logins().with(userId, [&](FaultDice& dice) { fires = dice.fires(kind); }))
        fires = networkDice().fires(kind);
    if (fires) noteError(ZVSIM_FAULT_ERROR);
    return fires;
}

}  // namespace zvsim
