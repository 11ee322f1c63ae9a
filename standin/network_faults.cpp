#include "standin/network_faults.h"

#include "standin/last_error.h"

namespace zvsim {

namespace {

bool failed(bool fires) {
    if (fires) noteError(ZVSIM_FAULT_ERROR);
    return fires;
}

}  // namespace

bool failsCall(FaultSource& faults, ZvsimFaultKind kind) { return failed(faults.fires(kind)); }

bool failsCall(ZvsimFaultKind kind) { return failed(networkFaultSource().fires(kind)); }

}  // namespace zvsim
