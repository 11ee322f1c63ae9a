// Stand-in network library: start, stop, login and device queries.
#include "core/sdk/hcnetsdk.h"
#include "standin/last_error.h"
#include "standin/logins.h"
#include "standin/sim/sim.h"
#include "standin/standin_call.h"

using namespace zv::sdk;
using namespace zvsim;

extern "C" {

Bool ZV_VENDOR_CALL NET_DVR_Init() {
    const StandinCall call(__func__);
    if (!call.scripted()) return sim::init();
    return call.result<Bool>(1);
}

Bool ZV_VENDOR_CALL NET_DVR_SetConnectTime(std::uint32_t waitMs, std::uint32_t attempts) {
    const StandinCall call(__func__, {{"waitMs", waitMs}, {"attempts", attempts}});
    if (!call.scripted()) return sim::setConnectTime(waitMs, attempts);
    return call.result<Bool>(1);
}

Bool ZV_VENDOR_CALL NET_DVR_Cleanup() {
    const StandinCall call(__func__);
    if (!call.scripted()) return sim::cleanup();
    return call.result<Bool>(1);
}

std::int32_t ZV_VENDOR_CALL NET_DVR_Login_V40(LoginRequest* request, DeviceInfo* info) {
    const StandinCall call(__func__, {{"request", request}, {"info", info}},
                           {bytes(request, sizeof(LoginRequest)), bytes(info, sizeof(DeviceInfo))});
    if (!call.scripted()) return sim::login(request, info);
    const auto id = call.result<std::int32_t>(logins().nextNumber());
    if (id >= 0) {
        call.output(info);
        logins().add(id, FaultDice(DiceRole::login));
    }
    return id;
}

Bool ZV_VENDOR_CALL NET_DVR_Logout(std::int32_t userId) {
    const StandinCall call(__func__, {{"userId", userId}});
    if (!call.scripted()) return sim::logout(userId);
    logins().remove(userId);  // only a logout of an id that is held releases a login
    return call.result<Bool>(1);
}

Bool ZV_VENDOR_CALL NET_DVR_GetDVRWorkState_V30(std::int32_t userId, void* workState) {
    const StandinCall call(__func__, {{"userId", userId}, {"workState", workState}});
    if (!call.scripted()) return sim::workState(userId, workState);
    const auto ok = call.result<Bool>(1);
    // The library fills a whole record, whatever the caller's buffer holds.
    if (ok != 0 && workState != nullptr)
        call.output(workState, static_cast<int>(zv::sdk::workStateSize));
    return ok;
}

std::uint32_t ZV_VENDOR_CALL NET_DVR_GetLastError() {
    const StandinCall call(__func__);
    if (!call.scripted()) return sim::lastError();
    const std::uint32_t fault = takeErrorCode();
    return fault != 0 ? fault : call.result<std::uint32_t>(0);
}

Bool ZV_VENDOR_CALL NET_DVR_GetDVRConfig(std::int32_t userId, std::uint32_t command,
                                         std::int32_t channel, void* buffer,
                                         std::uint32_t bufferSize, std::uint32_t* bytesReturned) {
    const StandinCall call(__func__,
                           {{"userId", userId},
                            {"command", command},
                            {"channel", channel},
                            {"buffer", buffer},
                            {"bufferSize", bufferSize},
                            {"bytesReturned", bytesReturned}},
                           {bytes(buffer, bufferSize)});
    if (!call.scripted())
        return sim::getConfig(userId, command, channel, buffer, bufferSize, bytesReturned);
    const auto ok = call.result<Bool>(1, command);
    if (ok != 0 && buffer != nullptr) {
        const int written = call.output(buffer, static_cast<int>(bufferSize));
        if (bytesReturned != nullptr) *bytesReturned = static_cast<std::uint32_t>(written);
    }
    return ok;
}

}  // extern "C"
