#include "core/device_login.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <exception>

#include "core/device_address.h"
#include "core/platform.h"
#include "core/sdk/hcnetsdk.h"
#include "zvplugin.h"

namespace zv {

namespace {

// Copies at most limit bytes of text, stopping at its terminator.
void copyLimited(char* target, const char* text, std::size_t limit) {
    const char* end = static_cast<const char*>(std::memchr(text, '\0', limit));
    std::memcpy(target, text, end != nullptr ? static_cast<std::size_t>(end - text) : limit);
}

// Clears the password from memory even where the compiler sees no later read.
void wipe(void* data, std::size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size-- > 0) *p++ = 0;
}

std::int32_t channelTotal(const sdk::DeviceInfo& info) {
    return info.channelCount + info.extraChannelCountLow + 256 * info.extraChannelCountHigh;
}

}  // namespace

DeviceLogin* login(const char* address, const char* userName, const char* password) {
    char host[hostBufferSize] = {};
    std::uint16_t port = 0;
    if (!parseDeviceAddress(address, host, port)) return nullptr;

    sdk::LoginRequest request{};
    sdk::DeviceInfo info{};
    std::memcpy(request.host, host, sizeof(host));
    request.port = port;
    copyLimited(request.userName, userName, sdk::loginUserNameLimit);
    copyLimited(request.password, password, sdk::loginPasswordLimit);
    request.asyncLogin = 0;

    const std::int32_t userId = NET_DVR_Login_V40(&request, &info);
    wipe(&request, sizeof(request));
    if (userId < 0) {
        const std::uint32_t code = NET_DVR_GetLastError();
        char message[loginMessageSize] = {};
        std::snprintf(message, sizeof(message), "login err=%d", static_cast<int>(code));
        debugOutput(message);
        return nullptr;
    }

    try {
        DeviceLogin* record = new DeviceLogin;
        record->sdkUserId = userId;
        record->channelCount = channelTotal(info);
        return record;
    } catch (const std::exception& error) {
        debugOutput(error.what());
        // A login the host never learns of would hold a device session forever.
        NET_DVR_Logout(userId);
        return nullptr;
    }
}

void logout(DeviceLogin& login) {
    if (login.sdkUserId >= 0) {
        NET_DVR_Logout(login.sdkUserId);
        login.sdkUserId = noSdkUser;
    }
    delete &login;
}

int hello(const DeviceLogin& login) {
    if (login.sdkUserId < 0) return ZV_FAILED;
    std::array<unsigned char, sdk::workStateSize> workState;
    const bool answered = NET_DVR_GetDVRWorkState_V30(login.sdkUserId, workState.data()) != 0;
    return answered ? ZV_DONE : ZV_FAILED;
}

}  // namespace zv
