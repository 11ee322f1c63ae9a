#pragma once
#include <cstdint>

#include "core/handle_registry.h"

namespace zv {

// The SDK's user id of no login.
constexpr std::int32_t noSdkUser = -1;

// The login record handed to the host.
struct DeviceLogin {
    std::int32_t sdkUserId = noSdkUser;
    std::int32_t channelCount = 0;  // all channels the device reported at login
    HandleValue handle = noHandle;  // what the host holds
};

// Size of the debugger text buffer for a refused login.
constexpr unsigned loginMessageSize = 32;

// A new record for a login the device accepted, null otherwise; its handle
// is usable at once. The user name and password must be present; the
// address is checked here.
DeviceLogin* login(const char* address, const char* userName, const char* password);
// Ends the device session and frees the record.
void logout(DeviceLogin& login);
// ZV_DONE when the device answers its work-state query, ZV_FAILED otherwise.
int hello(const DeviceLogin& login);

}  // namespace zv
