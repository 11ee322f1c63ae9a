// Stand-in network library: playback by time range. The fault mode fails an
// open that the script lets succeed.
#include "core/sdk/hcnetsdk.h"
#include "standin/faults.h"
#include "standin/handle_table.h"
#include "standin/sim/sim.h"
#include "standin/standin_call.h"

using namespace zv::sdk;
using namespace zvsim;

namespace {

HandleTable<>& playbacks() {
    static auto* handles = new HandleTable<>("playback");  // lives until the process ends
    return *handles;
}

}  // namespace

extern "C" {

std::int32_t ZV_VENDOR_CALL NET_DVR_PlayBackByTime(std::int32_t userId, std::int32_t channel,
                                                   DeviceTime* start, DeviceTime* end,
                                                   void* window) {
    if (!zvsim_scripted()) return sim::playBackByTime(userId, channel, start, end, window);
    StandinScope scope;
    record("NET_DVR_PlayBackByTime",
           {{"userId", userId},
            {"channel", channel},
            {"start", start},
            {"end", end},
            {"window", window}},
           {bytes(start, sizeof(DeviceTime)), bytes(end, sizeof(DeviceTime))});
    const auto handle =
        static_cast<std::int32_t>(result("NET_DVR_PlayBackByTime", playbacks().nextNumber()));
    if (handle < 0) return handle;
    if (scriptedLoginFault(userId, ZVSIM_FAULT_PLAYBACK_OPEN)) return -1;
    playbacks().add(handle);
    return handle;
}

Bool ZV_VENDOR_CALL NET_DVR_StopPlayBack(std::int32_t playHandle) {
    if (!zvsim_scripted()) return sim::stopPlayBack(playHandle);
    StandinScope scope;
    record("NET_DVR_StopPlayBack", {{"playHandle", playHandle}});
    playbacks().remove(playHandle);  // only a stop of a handle that is open releases a playback
    return static_cast<Bool>(result("NET_DVR_StopPlayBack", 1));
}

Bool ZV_VENDOR_CALL NET_DVR_PlayBackControl(std::int32_t playHandle, std::uint32_t code,
                                            std::uint32_t inValue, std::uint32_t* outValue) {
    if (!zvsim_scripted()) return sim::playBackControl(playHandle, code, inValue, outValue);
    StandinScope scope;
    // The output value is kept as the plug-in set it before the call.
    record(
        "NET_DVR_PlayBackControl",
        {{"playHandle", playHandle}, {"code", code}, {"inValue", inValue}, {"outValue", outValue}},
        {bytes(outValue, sizeof(*outValue))});
    const auto ok = static_cast<Bool>(result("NET_DVR_PlayBackControl", 1, code));
    if (outValue != nullptr) output("NET_DVR_PlayBackControl", outValue);
    return ok;
}

Bool ZV_VENDOR_CALL NET_DVR_PlayBackControl_V40(std::int32_t playHandle, std::uint32_t code,
                                                void* input, std::uint32_t inputSize, void* output,
                                                std::uint32_t* outputSize) {
    if (!zvsim_scripted())
        return sim::playBackControlV40(playHandle, code, input, inputSize, output, outputSize);
    StandinScope scope;
    record("NET_DVR_PlayBackControl_V40",
           {{"playHandle", playHandle},
            {"code", code},
            {"input", input},
            {"inputSize", inputSize},
            {"output", output},
            {"outputSize", outputSize}},
           {bytes(input, inputSize)});
    return static_cast<Bool>(result("NET_DVR_PlayBackControl_V40", 1, code));
}

Bool ZV_VENDOR_CALL NET_DVR_PlayBackCaptureFile(std::int32_t playHandle, char* fileName) {
    if (!zvsim_scripted()) return sim::playBackCaptureFile(playHandle, fileName);
    StandinScope scope;
    record("NET_DVR_PlayBackCaptureFile", {{"playHandle", playHandle}, {"fileName", fileName}},
           {text(fileName)});
    return static_cast<Bool>(result("NET_DVR_PlayBackCaptureFile", 1));
}

Bool ZV_VENDOR_CALL NET_DVR_GetPlayBackOsdTime(std::int32_t playHandle, DeviceTime* time) {
    if (!zvsim_scripted()) return sim::playBackOsdTime(playHandle, time);
    StandinScope scope;
    record("NET_DVR_GetPlayBackOsdTime", {{"playHandle", playHandle}, {"time", time}});
    const auto ok = static_cast<Bool>(result("NET_DVR_GetPlayBackOsdTime", 1));
    output("NET_DVR_GetPlayBackOsdTime", time);
    return ok;
}

}  // extern "C"
