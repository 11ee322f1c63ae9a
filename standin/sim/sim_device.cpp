// The simulated device's network library: start, logins and device queries.
#include <chrono>
#include <cstring>

#include "standin/last_error.h"
#include "standin/logins.h"
#include "standin/network_faults.h"
#include "standin/sim/device_state.h"
#include "standin/sim/settings.h"
#include "standin/sim/sim.h"

namespace zvsim::sim {

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point& deviceStart() {
    static const Clock::time_point start = Clock::now();
    return start;
}

// A text field of the login request, read up to its terminator or its end.
std::string field(const char* text, std::size_t size) {
    const void* end = std::memchr(text, '\0', size);
    return std::string(text, end != nullptr
                                 ? static_cast<std::size_t>(static_cast<const char*>(end) - text)
                                 : size);
}

}  // namespace

int refuse(ErrorCode code) {
    noteError(code);
    return 0;
}

std::int32_t refuseOpen(ErrorCode code) {
    noteError(code);
    return -1;
}

std::uint32_t liveFrameNow() {
    const auto elapsed = Clock::now() - deviceStart();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 40);
}

Clock::time_point liveFrameStart(std::uint32_t frame) {
    return deviceStart() + std::chrono::milliseconds(std::int64_t{frame} * 40);
}

Bool init() {
    deviceStart();
    return 1;
}

Bool setConnectTime(std::uint32_t, std::uint32_t) { return 1; }

Bool cleanup() { return failsCall(ZVSIM_FAULT_CLEANUP) ? 0 : 1; }

std::int32_t login(LoginRequest* request, DeviceInfo* info) {
    if (request == nullptr || info == nullptr) return refuseOpen(errorNotOpen);
    const Settings& s = settings();
    if (field(request->host, sizeof(request->host)) != s.host || request->port != s.port)
        return refuseOpen(errorNoDevice);
    const std::string password = s.password.substr(0, zv::sdk::loginPasswordLimit);
    if (field(request->userName, zv::sdk::loginUserNameLimit) != s.user ||
        field(request->password, zv::sdk::loginPasswordLimit) != password)
        return refuseOpen(errorWrongUserOrPassword);

    if (failsCall(ZVSIM_FAULT_LOGIN)) return -1;  // no login is held yet

    std::memset(info, 0, sizeof(*info));
    info->extraChannelCountLow = static_cast<std::uint8_t>(s.channels & 0xFF);
    info->extraChannelCountHigh = static_cast<std::uint8_t>(s.channels >> 8);
    const std::int32_t id = logins().nextNumber();
    logins().add(id, FaultDice(DiceRole::login));
    return id;
}

Bool logout(std::int32_t userId) { return logins().remove(userId) ? 1 : refuse(errorNotOpen); }

Bool workState(std::int32_t userId, void* state) {
    if (state == nullptr || !loginIsOpen(userId)) return refuse(errorNotOpen);
    if (loginFault(userId, ZVSIM_FAULT_WORK_STATE)) return 0;
    std::memset(state, 0, zv::sdk::workStateSize);
    return 1;
}

std::uint32_t lastError() { return lastErrorCode(); }

Bool getConfig(std::int32_t userId, std::uint32_t command, std::int32_t, void* buffer,
               std::uint32_t bufferSize, std::uint32_t* bytesReturned) {
    if (!loginIsOpen(userId) || command != zv::sdk::channelConfigCommand || buffer == nullptr ||
        bufferSize < zv::sdk::channelConfigSize)
        return refuse(errorNotOpen);
    if (loginFault(userId, ZVSIM_FAULT_CONFIG)) return 0;
    const Settings& s = settings();
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::memset(bytes, 0, zv::sdk::channelConfigSize);
    std::memcpy(bytes + zv::sdk::channelConfigBaseOffset, &s.channelBase, sizeof(s.channelBase));
    for (int row = 0; row < s.channels; ++row) {
        const std::size_t at = zv::sdk::channelConfigTableOffset +
                               zv::sdk::channelConfigEntrySize * static_cast<std::size_t>(row);
        const std::string address = s.channelAddress(row);
        if (at + address.size() + 1 > zv::sdk::channelConfigSize) break;  // rows past the record
        std::memcpy(bytes + at, address.c_str(), address.size() + 1);
    }
    if (bytesReturned != nullptr)
        *bytesReturned = static_cast<std::uint32_t>(zv::sdk::channelConfigSize);
    return 1;
}

}  // namespace zvsim::sim
