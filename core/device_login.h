#pragma once
#include <cstdint>

namespace zv {

// The login record handed to the host.
struct DeviceLogin {
    std::int32_t sdkUserId = -1;   // -1 when not logged in
    std::int32_t channelCount = 0; // all channels the device reported at login
};

// Size of the debugger text buffer for a refused login.
constexpr unsigned loginMessageSize = 32;

DeviceLogin* login(const char* address, const char* userName, const char* password);
void logout(DeviceLogin* login);
// ZV_DONE when the device answers its work-state query, ZV_FAILED otherwise.
int hello(const DeviceLogin& login);

}  // namespace zv
