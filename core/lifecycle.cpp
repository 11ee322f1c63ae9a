#include "core/lifecycle.h"

#include "core/handle_registry.h"
#include "core/log/field_log.h"
#include "core/sdk/library_identity.h"
#include "core/sdk/network_calls.h"
#include "core/sdk/simulated_device.h"

namespace zv {

std::atomic<bool> detail::sdkStarted{false};

void detail::reportSdkNotStarted() noexcept {
    log::error() << "the vendor library is not started (called before net_init or after "
                    "net_uninit): the call goes on";
}

void startSdk() {
    if (detail::sdkStarted.exchange(true))
        log::info() << "net_init again without net_uninit: the vendor library is started again";
    // The stand-ins under the vendor's names must never reach a site
    // unnoticed: the field log says so whenever it is on.
    if (log::enabled(log::LogLevel::error) && sdk::networkLibraryIsSimulated())
        log::error() << "the network library " << sdk::networkLibraryFile
                     << " is the " ZV_SIMULATED_DEVICE_PRODUCT
                        ", for tests only: install the vendor's libraries";
    sdk::init("the calls that reach the device will fail");
    sdk::setConnectTime(connectWaitMs, connectAttempts);
}

int stopSdk() {
    log::flushRepeats();
    if (!detail::sdkStarted.exchange(false))
        log::info() << "net_uninit without net_init before it: the vendor library is stopped "
                       "again";
    // Open handles stay the host's, as in 1.0: a host may close them after
    // this, and closing them here would free records it still holds.
    if (log::enabled(log::LogLevel::error)) {
        const OpenRecords open = openRecords();
        if (open.logins + open.liveStreams + open.playbacks != 0)
            log::error() << "records still open: logins " << open.logins << ", live streams "
                         << open.liveStreams << ", playbacks " << open.playbacks
                         << "; none is closed";
    }
    return sdk::cleanup();
}

}  // namespace zv
