// Stand-in network library: live streams and camera control. Each open
// stream delivers its packets on a thread of its own (standin/live_streams.h).
// The fault mode fails opens and camera commands that the script lets
// succeed.
#include "core/sdk/hcnetsdk.h"
#include "standin/live_streams.h"
#include "standin/logins.h"
#include "standin/sim/sim.h"
#include "standin/standin_call.h"

using namespace zv::sdk;
using namespace zvsim;

namespace {

// A camera command on a live stream: the script's result, failed by the
// fault mode when it is a success.
Bool streamCommand(const StandinCall& call, std::int32_t playHandle) {
    const auto ok = call.result<Bool>(1);
    return ok != 0 && streamCommandFault(playHandle) ? 0 : ok;
}

// A camera command through a login, likewise.
Bool loginCommand(const StandinCall& call, std::int32_t userId, std::int64_t key = 0) {
    const auto ok = call.result<Bool>(1, key);
    return ok != 0 && loginFault(userId, ZVSIM_FAULT_COMMAND) ? 0 : ok;
}

}  // namespace

extern "C" {

std::int32_t ZV_VENDOR_CALL NET_DVR_RealPlay_V40(std::int32_t userId, PreviewRequest* request,
                                                 RealDataCallback callback, void* user) {
    const StandinCall call(
        __func__,
        {{"userId", userId}, {"request", request}, {"callback", callback}, {"user", user}},
        {bytes(request, sizeof(PreviewRequest))});
    if (!call.scripted()) return sim::realPlay(userId, request, callback, user);
    LiveStreamTable& streams = liveStreams();
    const auto handle = call.result<std::int32_t>(streams.nextNumber());
    if (handle >= 0 && loginFault(userId, ZVSIM_FAULT_LIVE_OPEN)) return -1;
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
    const StandinCall call(__func__,
                           {{"playHandle", playHandle}, {"callback", callback}, {"user", user}});
    if (!call.scripted()) return sim::setRealDataCallback(playHandle, callback, user);
    const auto stream = liveStreams().find(playHandle);
    if (stream) stream->setCallback(callback, user);
    return call.result<Bool>(stream ? 1 : 0);
}

// Returns only when no raw-data callback of the stream runs or will start.
Bool ZV_VENDOR_CALL NET_DVR_StopRealPlay(std::int32_t playHandle) {
    const StandinCall call(__func__, {{"playHandle", playHandle}});
    if (!call.scripted()) return sim::stopRealPlay(playHandle);
    const bool stopped = liveStreams().remove(playHandle, stopStream);
    return call.result<Bool>(stopped ? 1 : 0);
}

Bool ZV_VENDOR_CALL NET_DVR_PTZControl(std::int32_t playHandle, std::uint32_t command,
                                       std::uint32_t value) {
    const StandinCall call(__func__,
                           {{"playHandle", playHandle}, {"command", command}, {"value", value}});
    if (!call.scripted()) return sim::ptzControl(playHandle, command, value);
    return streamCommand(call, playHandle);
}

Bool ZV_VENDOR_CALL NET_DVR_PTZPreset(std::int32_t playHandle, std::uint32_t command,
                                      std::uint32_t value) {
    const StandinCall call(__func__,
                           {{"playHandle", playHandle}, {"command", command}, {"value", value}});
    if (!call.scripted()) return sim::ptzPreset(playHandle, command, value);
    return streamCommand(call, playHandle);
}

Bool ZV_VENDOR_CALL NET_DVR_PTZCruise(std::int32_t playHandle, std::uint32_t command,
                                      std::uint32_t route, std::uint32_t point,
                                      std::uint32_t value) {
    const StandinCall call(__func__, {{"playHandle", playHandle},
                                      {"command", command},
                                      {"route", route},
                                      {"point", point},
                                      {"value", value}});
    if (!call.scripted()) return sim::ptzCruise(playHandle, command, route, point, value);
    return streamCommand(call, playHandle);
}

Bool ZV_VENDOR_CALL NET_DVR_ClientSetVideoEffect(std::int32_t playHandle, std::uint32_t brightness,
                                                 std::uint32_t contrast, std::uint32_t saturation,
                                                 std::uint32_t hue) {
    const StandinCall call(__func__, {{"playHandle", playHandle},
                                      {"brightness", brightness},
                                      {"contrast", contrast},
                                      {"saturation", saturation},
                                      {"hue", hue}});
    if (!call.scripted())
        return sim::clientSetVideoEffect(playHandle, brightness, contrast, saturation, hue);
    return streamCommand(call, playHandle);
}

Bool ZV_VENDOR_CALL NET_DVR_RemoteControl(std::int32_t userId, std::uint32_t command, void* input,
                                          std::uint32_t inputSize) {
    const StandinCall call(
        __func__,
        {{"userId", userId}, {"command", command}, {"input", input}, {"inputSize", inputSize}},
        {bytes(input, inputSize)});
    if (!call.scripted()) return sim::remoteControl(userId, command, input, inputSize);
    return loginCommand(call, userId, command);
}

Bool ZV_VENDOR_CALL NET_DVR_CaptureJPEGPicture(std::int32_t userId, std::int32_t channel,
                                               JpegRequest* request, char* fileName) {
    const StandinCall call(
        __func__,
        {{"userId", userId}, {"channel", channel}, {"request", request}, {"fileName", fileName}},
        {bytes(request, sizeof(JpegRequest)), text(fileName)});
    if (!call.scripted()) return sim::captureJpeg(userId, channel, request, fileName);
    return loginCommand(call, userId);
}

Bool ZV_VENDOR_CALL NET_DVR_RigisterDrawFun(std::int32_t playHandle, DrawCallback callback,
                                            void* user) {
    const StandinCall call(__func__,
                           {{"playHandle", playHandle}, {"callback", callback}, {"user", user}});
    if (!call.scripted()) return sim::registerDrawCallback(playHandle, callback, user);
    return call.result<Bool>(1);
}

}  // extern "C"
