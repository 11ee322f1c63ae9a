// Stand-in network library: live streams and camera control. Each open
// stream delivers its packets on a thread of its own (standin/live_streams.h).
// The fault mode fails opens and camera commands that the script lets
// succeed.
#include "core/sdk/hcnetsdk.h"
#include "standin/faults.h"
#include "standin/live_streams.h"
#include "standin/sim/sim.h"
#include "standin/standin_call.h"

using namespace zv::sdk;
using namespace zvsim;

namespace {

// A camera command on a live stream: the script's result, failed by the
// fault mode when it is a success.
Bool streamCommand(const char* function, std::int32_t playHandle, std::int64_t key = 0) {
    const auto ok = static_cast<Bool>(result(function, 1, key));
    if (ok == 0) return ok;
    const auto stream = liveStreams().find(playHandle);
    if (!(stream ? stream->commandFault() : networkDice().fires(ZVSIM_FAULT_COMMAND))) return ok;
    noteFaultError();
    return 0;
}

// A camera command through a login, likewise.
Bool loginCommand(const char* function, std::int32_t userId, std::int64_t key = 0) {
    const auto ok = static_cast<Bool>(result(function, 1, key));
    return ok != 0 && scriptedLoginFault(userId, ZVSIM_FAULT_COMMAND) ? 0 : ok;
}

}  // namespace

extern "C" {

std::int32_t ZV_VENDOR_CALL NET_DVR_RealPlay_V40(std::int32_t userId, PreviewRequest* request,
                                                 RealDataCallback callback, void* user) {
    if (!zvsim_scripted()) return sim::realPlay(userId, request, callback, user);
    StandinScope scope;
    record("NET_DVR_RealPlay_V40",
           {{"userId", userId}, {"request", request}, {"callback", callback}, {"user", user}},
           {bytes(request, sizeof(PreviewRequest))});
    LiveStreamTable& streams = liveStreams();
    const auto handle =
        static_cast<std::int32_t>(result("NET_DVR_RealPlay_V40", streams.nextNumber()));
    if (handle >= 0 && scriptedLoginFault(userId, ZVSIM_FAULT_LIVE_OPEN)) return -1;
    if (handle >= 0) {
        auto stream = std::make_shared<LiveStream>(handle);
        if (callback != nullptr) stream->setCallback(callback, user);
        streams.remove(handle, stopStream);  // a scripted handle given out twice
        streams.add(handle, std::move(stream));
    }
    return handle;
}

Bool ZV_VENDOR_CALL NET_DVR_SetRealDataCallBack(std::int32_t playHandle, RealDataCallback callback,
                                                void* user) {
    if (!zvsim_scripted()) return sim::setRealDataCallback(playHandle, callback, user);
    StandinScope scope;
    record("NET_DVR_SetRealDataCallBack",
           {{"playHandle", playHandle}, {"callback", callback}, {"user", user}});
    const auto stream = liveStreams().find(playHandle);
    if (stream) stream->setCallback(callback, user);
    return static_cast<Bool>(result("NET_DVR_SetRealDataCallBack", stream ? 1 : 0));
}

// Returns only when no raw-data callback of the stream runs or will start.
Bool ZV_VENDOR_CALL NET_DVR_StopRealPlay(std::int32_t playHandle) {
    if (!zvsim_scripted()) return sim::stopRealPlay(playHandle);
    StandinScope scope;
    record("NET_DVR_StopRealPlay", {{"playHandle", playHandle}});
    const bool stopped = liveStreams().remove(playHandle, stopStream);
    return static_cast<Bool>(result("NET_DVR_StopRealPlay", stopped ? 1 : 0));
}

Bool ZV_VENDOR_CALL NET_DVR_PTZControl(std::int32_t playHandle, std::uint32_t command,
                                       std::uint32_t value) {
    if (!zvsim_scripted()) return sim::ptzControl(playHandle, command, value);
    StandinScope scope;
    record("NET_DVR_PTZControl",
           {{"playHandle", playHandle}, {"command", command}, {"value", value}});
    return streamCommand("NET_DVR_PTZControl", playHandle);
}

Bool ZV_VENDOR_CALL NET_DVR_PTZPreset(std::int32_t playHandle, std::uint32_t command,
                                      std::uint32_t value) {
    if (!zvsim_scripted()) return sim::ptzPreset(playHandle, command, value);
    StandinScope scope;
    record("NET_DVR_PTZPreset",
           {{"playHandle", playHandle}, {"command", command}, {"value", value}});
    return streamCommand("NET_DVR_PTZPreset", playHandle);
}

Bool ZV_VENDOR_CALL NET_DVR_PTZCruise(std::int32_t playHandle, std::uint32_t command,
                                      std::uint32_t route, std::uint32_t point,
                                      std::uint32_t value) {
    if (!zvsim_scripted()) return sim::ptzCruise(playHandle, command, route, point, value);
    StandinScope scope;
    record("NET_DVR_PTZCruise", {{"playHandle", playHandle},
                                 {"command", command},
                                 {"route", route},
                                 {"point", point},
                                 {"value", value}});
    return streamCommand("NET_DVR_PTZCruise", playHandle);
}

Bool ZV_VENDOR_CALL NET_DVR_ClientSetVideoEffect(std::int32_t playHandle, std::uint32_t brightness,
                                                 std::uint32_t contrast, std::uint32_t saturation,
                                                 std::uint32_t hue) {
    if (!zvsim_scripted())
        return sim::clientSetVideoEffect(playHandle, brightness, contrast, saturation, hue);
    StandinScope scope;
    record("NET_DVR_ClientSetVideoEffect", {{"playHandle", playHandle},
                                            {"brightness", brightness},
                                            {"contrast", contrast},
                                            {"saturation", saturation},
                                            {"hue", hue}});
    return streamCommand("NET_DVR_ClientSetVideoEffect", playHandle);
}

Bool ZV_VENDOR_CALL NET_DVR_RemoteControl(std::int32_t userId, std::uint32_t command, void* input,
                                          std::uint32_t inputSize) {
    if (!zvsim_scripted()) return sim::remoteControl(userId, command, input, inputSize);
    StandinScope scope;
    record("NET_DVR_RemoteControl",
           {{"userId", userId}, {"command", command}, {"input", input}, {"inputSize", inputSize}},
           {bytes(input, inputSize)});
    return loginCommand("NET_DVR_RemoteControl", userId, command);
}

Bool ZV_VENDOR_CALL NET_DVR_CaptureJPEGPicture(std::int32_t userId, std::int32_t channel,
                                               JpegRequest* request, char* fileName) {
    if (!zvsim_scripted()) return sim::captureJpeg(userId, channel, request, fileName);
    StandinScope scope;
    record("NET_DVR_CaptureJPEGPicture",
           {{"userId", userId}, {"channel", channel}, {"request", request}, {"fileName", fileName}},
           {bytes(request, sizeof(JpegRequest)), text(fileName)});
    return loginCommand("NET_DVR_CaptureJPEGPicture", userId);
}

Bool ZV_VENDOR_CALL NET_DVR_RigisterDrawFun(std::int32_t playHandle, DrawCallback callback,
                                            void* user) {
    if (!zvsim_scripted()) return sim::registerDrawCallback(playHandle, callback, user);
    StandinScope scope;
    record("NET_DVR_RigisterDrawFun",
           {{"playHandle", playHandle}, {"callback", callback}, {"user", user}});
    return static_cast<Bool>(result("NET_DVR_RigisterDrawFun", 1));
}

}  // extern "C"
