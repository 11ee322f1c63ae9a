// Stand-in network library: playback by time range. The fault mode fails an
// open that the script lets succeed.
#include "core/sdk/hcnetsdk.h"
#include "standin/logins.h"
#include "standin/playbacks.h"
#include "standin/sim/sim.h"
#include "standin/standin_call.h"

using namespace zv::sdk;
using namespace zvsim;

extern "C" {

std::int32_t ZV_VENDOR_CALL NET_DVR_PlayBackByTime(std::int32_t userId, std::int32_t channel,
                                                   DeviceTime* start, DeviceTime* end,
                                                   void* window) {
    const StandinCall call(__func__,
                           {{"userId", userId},
                            {"channel", channel},
                            {"start", start},
                            {"end", end},
                            {"window", window}},
                           {bytes(start, sizeof(DeviceTime)), bytes(end, sizeof(DeviceTime))});
    if (!call.scripted()) return sim::playBackByTime(userId, channel, start, end, window);
    const auto handle = call.result<std::int32_t>(playbacks().nextNumber());
    if (handle < 0) return handle;
    if (loginFault(userId, ZVSIM_FAULT_PLAYBACK_OPEN)) return -1;
    playbacks().add(handle);
    return handle;
}

Bool ZV_VENDOR_CALL NET_DVR_StopPlayBack(std::int32_t playHandle) {
    const StandinCall call(__func__, {{"playHandle", playHandle}});
    if (!call.scripted()) return sim::stopPlayBack(playHandle);
    playbacks().remove(playHandle);  // only a stop of a handle that is open releases a playback
    return call.result<Bool>(1);
}

Bool ZV_VENDOR_CALL NET_DVR_PlayBackControl(std::int32_t playHandle, std::uint32_t code,
                                            std::uint32_t inValue, std::uint32_t* outValue) {
    // The output value is kept as the plug-in set it before the call.
    const StandinCall call(
        __func__,
        {{"playHandle", playHandle}, {"code", code}, {"inValue", inValue}, {"outValue", outValue}},
        {bytes(outValue, sizeof(*outValue))});
    if (!call.scripted()) return sim::playBackControl(playHandle, code, inValue, outValue);
    const auto ok = call.result<Bool>(1, code);
    call.output(outValue);
    return ok;
}

Bool ZV_VENDOR_CALL NET_DVR_PlayBackControl_V40(std::int32_t playHandle, std::uint32_t code,
                                                void* input, std::uint32_t inputSize, void* output,
                                                std::uint32_t* outputSize) {
    const StandinCall call(__func__,
                           {{"playHandle", playHandle},
                            {"code", code},
                            {"input", input},
                            {"inputSize", inputSize},
                            {"output", output},
                            {"outputSize", outputSize}},
                           {bytes(input, inputSize)});
    if (!call.scripted())
        return sim::playBackControlV40(playHandle, code, input, inputSize, output, outputSize);
    return call.result<Bool>(1, code);
}

Bool ZV_VENDOR_CALL NET_DVR_PlayBackCaptureFile(std::int32_t playHandle, char* fileName) {
    const StandinCall call(__func__, {{"playHandle", playHandle}, {"fileName", fileName}},
                           {text(fileName)});
    if (!call.scripted()) return sim::playBackCaptureFile(playHandle, fileName);
    return call.result<Bool>(1);
}

Bool ZV_VENDOR_CALL NET_DVR_GetPlayBackOsdTime(std::int32_t playHandle, DeviceTime* time) {
    const StandinCall call(__func__, {{"playHandle", playHandle}, {"time", time}});
    if (!call.scripted()) return sim::playBackOsdTime(playHandle, time);
    const auto ok = call.result<Bool>(1);
    call.output(time);
    return ok;
}

}  // extern "C"
