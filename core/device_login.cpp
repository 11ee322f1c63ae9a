#include "core/device_login.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "core/device_address.h"
#include "core/log/field_log.h"
#include "core/platform.h"
#include "core/sdk/network_calls.h"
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
    if (!parseDeviceAddress(address, host, port)) {
        log::error() << "the address " << log::deviceAddress(address)
                     << " is not of the form zv://HOST:PORT: no vendor call";
        return nullptr;
    }

    sdk::LoginRequest request{};
    sdk::DeviceInfo info{};
    std::memcpy(request.host, host, sizeof(host));
    request.port = port;
    copyLimited(request.userName, userName, sdk::loginUserNameLimit);
    copyLimited(request.password, password, sdk::loginPasswordLimit);
    request.asyncLogin = 0;

    std::uint32_t code = 0;
    const std::int32_t userId = sdk::login(request, info, code, "no login");
    wipe(&request, sizeof(request));
    if (userId < 0) {
        // Written whether the field log is on or not, kept from 1.0: people
        // reading a host's debugger output look for this line.
        char message[loginMessageSize] = {};
        std::snprintf(message, sizeof(message), "login err=%d", static_cast<int>(code));
        debugOutput(message);
        return nullptr;
    }

    try {
        HandleReservation slot(RecordKind::login, noHandle);
        if (slot.handle() == noHandle) throw std::bad_alloc();
        DeviceLogin* record = new DeviceLogin;
        record->sdkUserId = userId;
        record->channelCount = channelTotal(info);
        record->handle = slot.handle();
        log::info() << "logged in to " << log::deviceHost(host) << " port " << port << " as "
                    << log::quoted(userName)
                    << ": login=" << log::address(shownHandle(record->handle)) << ", user id "
                    << userId << ", " << record->channelCount << " channels";
        slot.publish(record);
        return record;
    } catch (const std::exception& error) {
        debugOutput(error.what());
        log::error() << "no memory for the login record (" << log::quoted(error.what())
                     << "): the device session is ended again";
        // A login the host never learns of would hold a device session forever.
        sdk::logout(userId);
        return nullptr;
    }
}

void logout(DeviceLogin& login) {
    const std::int32_t userId = login.sdkUserId;
    if (userId >= 0) {
        sdk::logout(userId, "the record is freed all the same");
        login.sdkUserId = noSdkUser;
    }
    log::flushRepeats();
    log::info() << "logged out login=" << log::address(shownHandle(login.handle)) << ", user id "
                << userId;
    delete &login;
}

int hello(const DeviceLogin& login) {
    if (login.sdkUserId < 0) {
        log::error() << "login=" << log::address(shownHandle(login.handle))
                     << " holds no device session";
        return ZV_FAILED;
    }
    std::array<unsigned char, sdk::workStateSize> workState;
    const sdk::Bool answered = sdk::getWorkState(login.sdkUserId, workState.data(),
                                                 "the device does not answer: returns -1");
    return answered != 0 ? ZV_DONE : ZV_FAILED;
}

}  // namespace zv
