#include "core/lifecycle.h"

#include "core/log/field_log.h"
#include "core/sdk/network_calls.h"

namespace zv {

void startSdk() {
    sdk::init("the calls that reach the device will fail");
    sdk::setConnectTime(connectWaitMs, connectAttempts);
}

int stopSdk() {
    log::flushRepeats();
    return sdk::cleanup();
}

}  // namespace zv
