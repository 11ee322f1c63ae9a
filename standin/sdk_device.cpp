// Stand-in network library: start, stop, login and device queries.
#include "core/sdk/hcnetsdk.h"
#include "standin/faults.h"
#include "standin/handle_table.h"
#include "standin/sim/sim.h"
#include "standin/standin_call.h"

using namespace zv::sdk;
using namespace zvsim;

namespace {

// A script may hand out the same id to several logins; each is held.
HandleTable<FaultDice>& logins() {
    static auto* ids = new HandleTable<FaultDice>("login");  // lives until the process ends
    return *ids;
}

}  // namespace

bool zvsim::scriptedLoginFault(std::int32_t userId, ZvsimFaultKind kind) {
    bool fires = false;
    if (!logins().with(userId, [&](FaultDice& dice) { fires = dice.fires(kind); }))
        fires = networkDice().fires(kind);
    if (fires) noteFaultError();
    return fires;
}

extern "C" {

Bool ZV_VENDOR_CALL NET_DVR_Init() {
    if (!zvsim_scripted()) return sim::init();
    StandinScope scope;
    record("NET_DVR_Init", {});
    return static_cast<Bool>(result("NET_DVR_Init", 1));
}

Bool ZV_VENDOR_CALL NET_DVR_SetConnectTime(std::uint32_t waitMs, std::uint32_t attempts) {
    if (!zvsim_scripted()) return sim::setConnectTime(waitMs, attempts);
    StandinScope scope;
    record("NET_DVR_SetConnectTime", {{"waitMs", waitMs}, {"attempts", attempts}});
    return static_cast<Bool>(result("NET_DVR_SetConnectTime", 1));
}

Bool ZV_VENDOR_CALL NET_DVR_Cleanup() {
    if (!zvsim_scripted()) return sim::cleanup();
    StandinScope scope;
    record("NET_DVR_Cleanup", {});
    return static_cast<Bool>(result("NET_DVR_Cleanup", 1));
}

std::int32_t ZV_VENDOR_CALL NET_DVR_Login_V40(LoginRequest* request, DeviceInfo* info) {
    if (!zvsim_scripted()) return sim::login(request, info);
    StandinScope scope;
    record("NET_DVR_Login_V40", {{"request", request}, {"info", info}},
           {bytes(request, sizeof(LoginRequest)), bytes(info, sizeof(DeviceInfo))});
    const auto id = static_cast<std::int32_t>(result("NET_DVR_Login_V40", logins().nextNumber()));
    if (id >= 0) {
        output("NET_DVR_Login_V40", info);
        logins().add(id, FaultDice(DiceRole::login));
    }
    return id;
}

Bool ZV_VENDOR_CALL NET_DVR_Logout(std::int32_t userId) {
    if (!zvsim_scripted()) return sim::logout(userId);
    StandinScope scope;
    record("NET_DVR_Logout", {{"userId", userId}});
    logins().remove(userId);  // only a logout of an id that is held releases a login
    return static_cast<Bool>(result("NET_DVR_Logout", 1));
}

Bool ZV_VENDOR_CALL NET_DVR_GetDVRWorkState_V30(std::int32_t userId, void* workState) {
    if (!zvsim_scripted()) return sim::workState(userId, workState);
    StandinScope scope;
    record("NET_DVR_GetDVRWorkState_V30", {{"userId", userId}, {"workState", workState}});
    return static_cast<Bool>(result("NET_DVR_GetDVRWorkState_V30", 1));
}

std::uint32_t ZV_VENDOR_CALL NET_DVR_GetLastError() {
    if (!zvsim_scripted()) return sim::lastError();
    StandinScope scope;
    record("NET_DVR_GetLastError", {});
    const std::uint32_t fault = takeFaultError();
    return fault != 0 ? fault : static_cast<std::uint32_t>(result("NET_DVR_GetLastError", 0));
}

Bool ZV_VENDOR_CALL NET_DVR_GetDVRConfig(std::int32_t userId, std::uint32_t command,
                                         std::int32_t channel, void* buffer,
                                         std::uint32_t bufferSize, std::uint32_t* bytesReturned) {
    if (!zvsim_scripted())
        return sim::getConfig(userId, command, channel, buffer, bufferSize, bytesReturned);
    StandinScope scope;
    record("NET_DVR_GetDVRConfig",
           {{"userId", userId},
            {"command", command},
            {"channel", channel},
            {"buffer", buffer},
            {"bufferSize", bufferSize},
            {"bytesReturned", bytesReturned}},
           {bytes(buffer, bufferSize)});
    const auto ok = static_cast<Bool>(result("NET_DVR_GetDVRConfig", 1, command));
    if (ok != 0 && buffer != nullptr) {
        const int written =
            zvsim_output("NET_DVR_GetDVRConfig", buffer, static_cast<int>(bufferSize));
        if (bytesReturned != nullptr) *bytesReturned = static_cast<std::uint32_t>(written);
    }
    return ok;
}

}  // extern "C"
