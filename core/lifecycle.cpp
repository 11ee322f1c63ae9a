#include "core/lifecycle.h"

#include "core/sdk/hcnetsdk.h"

namespace zv {

void startSdk() {
    NET_DVR_Init();
    NET_DVR_SetConnectTime(connectWaitMs, connectAttempts);
}

int stopSdk() { return NET_DVR_Cleanup(); }

}  // namespace zv
