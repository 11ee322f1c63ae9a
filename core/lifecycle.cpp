#include "core/lifecycle.h"

#include "core/log/field_log.h"
#include "core/sdk/library_identity.h"
#include "core/sdk/network_calls.h"
#include "core/sdk/simulated_device.h"

namespace zv {

void startSdk() {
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
    return sdk::cleanup();
}

}  // namespace zv
