#include "standin/network_faults.h"

#include "standin/last_error.h"

namespace zvsim {

namespace {

bool failed(bool fires) {
    if (fires) noteError(ZVSIM_FAULT_ERROR);
    return fires;
}

}  // namespace

bool failsCall(FaultDice& dice, ZvsimFaultKind kind) { return failed(dice.fires(kind)); }

bool failsCall(ZvsimFaultKind kind) { return failed(networkDice().fires(kind)); }

}  // namespace zvsim
