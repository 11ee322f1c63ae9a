// The simulated device's network library: start, logins and device queries.
#include <chrono>
#include <cstring>

#include "standin/faults.h"
#include "standin/handle_table.h"
#include "standin/sim/device_state.h"
#include "standin/sim/settings.h"
#include "standin/sim/sim.h"
#include "standin/standin_call.h"

namespace zvsim::sim {

namespace {

HandleTable<FaultDice>& logins() {
    static auto* instance = new HandleTable<FaultDice>("login");  // lives until the process ends
    return *instance;
}

thread_local std::uint32_t lastErrorCode = 0;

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

bool loginIsOpen(std::int32_t userId) { return logins().contains(userId); }

bool loginFault(std::int32_t userId, ZvsimFaultKind kind) {
    bool fires = false;
    logins().with(userId, [&](FaultDice& dice) { fires = dice.fires(kind); });
    return fires;
}

int refuse(ErrorCode code) {
    lastErrorCode = code;
    return 0;
}

std::int32_t refuseOpen(ErrorCode code) {
    lastErrorCode = code;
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
    StandinScope scope;
    deviceStart();
    return 1;
}

Bool setConnectTime(std::uint32_t, std::uint32_t) { return 1; }

Bool cleanup() {
    StandinScope scope;
    return networkDice().fires(ZVSIM_FAULT_CLEANUP) ? refuse(errorInjectedFault) : 1;
}

std::int32_t login(LoginRequest* request, DeviceInfo* info) {
    StandinScope scope;
    if (request == nullptr || info == nullptr) return refuseOpen(errorNotOpen);
    const Settings& s = settings();
    if (field(request->host, sizeof(request->host)) != s.host || request->port != s.port)
        return refuseOpen(errorNoDevice);
    const std::string password = s.password.substr(0, zv::sdk::loginPasswordLimit);
    if (field(request->userName, zv::sdk::loginUserNameLimit) != s.user ||
        field(request->password, zv::sdk::loginPasswordLimit) != password)
        return refuseOpen(errorWrongUserOrPassword);

    if (networkDice().fires(ZVSIM_FAULT_LOGIN)) return refuseOpen(errorInjectedFault);

    std::memset(info, 0, sizeof(*info));
    info->extraChannelCountLow = static_cast<std::uint8_t>(s.channels & 0xFF);
    info->extraChannelCountHigh = static_cast<std::uint8_t>(s.channels >> 8);
    const std::int32_t id = logins().nextNumber();
    logins().add(id, FaultDice(DiceRole::login));
    return id;
}

Bool logout(std::int32_t userId) {
    StandinScope scope;
    return logins().remove(userId) ? 1 : refuse(errorNotOpen);
}

Bool workState(std::int32_t userId, void* state) {
    StandinScope scope;
    if (state == nullptr || !loginIsOpen(userId)) return refuse(errorNotOpen);
    if (loginFault(userId, ZVSIM_FAULT_WORK_STATE)) return refuse(errorInjectedFault);
    std::memset(state, 0, zv::sdk::workStateSize);
    return 1;
}

std::uint32_t lastError() { return lastErrorCode; }

Bool getConfig(std::int32_t userId, std::uint32_t command, std::int32_t, void* buffer,
               std::uint32_t bufferSize, std::uint32_t* bytesReturned) {
    StandinScope scope;
    if (!loginIsOpen(userId) || command != zv::sdk::channelConfigCommand || buffer == nullptr ||
        bufferSize < zv::sdk::channelConfigSize)
        return refuse(errorNotOpen);
    if (loginFault(userId, ZVSIM_FAULT_CONFIG)) return refuse(errorInjectedFault);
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
