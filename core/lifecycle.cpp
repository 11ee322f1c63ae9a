#include "core/lifecycle.h"

#include "core/handle_registry.h"
#include "core/log/field_log.h"
#include "core/log/vendor_call.h"
#include "core/sdk/hcnetsdk.h"

namespace zv {

std::atomic<bool> detail::sdkStarted{false};

void detail::reportSdkNotStarted() noexcept {
    log::error() << "the vendor library is not started (called before net_init or after "
                    "net_uninit): the call goes on";
}

void startSdk() {
    if (detail::sdkStarted.exchange(true))
        log::info() << "net_init again without net_uninit: the vendor library is started again";
    const sdk::Bool started = NET_DVR_Init();
    log::sdkCall("NET_DVR_Init", {}, started, started == 0,
                 "the calls that reach the device will fail");
    const sdk::Bool set = NET_DVR_SetConnectTime(connectWaitMs, connectAttempts);
    log::sdkCall("NET_DVR_SetConnectTime",
                 {{"waitMs", connectWaitMs}, {"attempts", connectAttempts}}, set, set == 0);
}

int stopSdk() {
    log::flushRepeats();
    if (!detail::sdkStarted.exchange(false))
        log::info() << "net_uninit without net_init before it: the vendor library is stopped "
                       "again";
    if (log::enabled(log::LogLevel::error)) {
        const OpenRecords open = openRecords();
        if (open.logins + open.liveStreams + open.playbacks != 0)
            log::error() << "records still open: logins " << open.logins << ", live streams "
                         << open.liveStreams << ", playbacks " << open.playbacks
                         << "; none is closed";
    }
    const sdk::Bool stopped = NET_DVR_Cleanup();
    log::sdkCall("NET_DVR_Cleanup", {}, stopped, stopped == 0);
    return stopped;
}

}  // namespace zv
