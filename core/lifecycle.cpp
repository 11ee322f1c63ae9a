#include "core/lifecycle.h"

#include "core/log/field_log.h"
#include "core/log/vendor_call.h"
#include "core/sdk/hcnetsdk.h"

namespace zv {

void startSdk() {
    const sdk::Bool started = NET_DVR_Init();
    log::sdkCall("NET_DVR_Init", {}, started, started == 0,
                 "the calls that reach the device will fail");
    const sdk::Bool set = NET_DVR_SetConnectTime(connectWaitMs, connectAttempts);
    log::sdkCall("NET_DVR_SetConnectTime",
                 {{"waitMs", connectWaitMs}, {"attempts", connectAttempts}}, set, set == 0);
}

int stopSdk() {
    log::flushRepeats();
    const sdk::Bool stopped = NET_DVR_Cleanup();
    log::sdkCall("NET_DVR_Cleanup", {}, stopped, stopped == 0);
    return stopped;
}

}  // namespace zv
