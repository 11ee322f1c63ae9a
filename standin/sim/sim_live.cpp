// The simulated device's network library: live streams, camera control and
// live snapshots. The fault mode fails opens and camera commands that would
// otherwise succeed, with the login's generator or the stream's.
#include <memory>

#include "standin/live_streams.h"
#include "standin/logins.h"
#include "standin/sim/device_state.h"
#include "standin/sim/jpeg_file.h"
#include "standin/sim/replay_answers.h"
#include "standin/sim/settings.h"
#include "standin/sim/sim.h"

namespace zvsim::sim {

namespace {

// A camera command on an open stream succeeds unless the fault mode fails it.
Bool acceptedOnStream(std::int32_t playHandle) {
    if (!liveStreams().contains(playHandle)) return refuse(errorNotOpen);
    return streamCommandFault(playHandle) ? 0 : 1;
}

// A live stream's own requests that the camera does not act on.
Bool knownStream(std::int32_t playHandle) {
    return liveStreams().contains(playHandle) ? 1 : refuse(errorNotOpen);
}

// The recorded stream's header and packets, at their recorded pace.
std::int32_t replayedRealPlay(Replay& replay, RealDataCallback callback, void* user) {
    RecordedCall call;
    if (!replayedCall(replay, "NET_DVR_RealPlay_V40", call)) return -1;
    const auto handle = static_cast<std::int32_t>(call.result);
    if (handle < 0) return handle;
    auto stream = std::make_shared<LiveStream>(handle);
    if (callback != nullptr) stream->setCallback(callback, user);
    stream->replay(replay.stream(handle));
    liveStreams().remove(handle, stopStream);  // a recorded handle given out again
    liveStreams().add(handle, std::move(stream));
    return handle;
}

}  // namespace

std::int32_t realPlay(std::int32_t userId, PreviewRequest* request, RealDataCallback callback,
                      void* user) {
    if (Replay* replay = Replay::active()) return replayedRealPlay(*replay, callback, user);
    if (request == nullptr || !loginIsOpen(userId)) return refuseOpen(errorNotOpen);
    if (!settings().hasChannel(request->channel)) return refuseOpen(errorNoSuchChannel);
    if (loginFault(userId, ZVSIM_FAULT_LIVE_OPEN)) return -1;
    const std::int32_t handle = liveStreams().nextNumber();
    auto stream = std::make_shared<LiveStream>(handle, request->channel);
    if (callback != nullptr) stream->setCallback(callback, user);
    liveStreams().add(handle, std::move(stream));
    return handle;
}

Bool setRealDataCallback(std::int32_t playHandle, RealDataCallback callback, void* user) {
    if (Replay* replay = Replay::active()) {
        if (const auto stream = liveStreams().find(playHandle)) stream->setCallback(callback, user);
        return replayedResult<Bool>(*replay, "NET_DVR_SetRealDataCallBack", 0);
    }
    const auto stream = liveStreams().find(playHandle);
    if (!stream) return refuse(errorNotOpen);
    stream->setCallback(callback, user);
    return 1;
}

Bool stopRealPlay(std::int32_t playHandle) {
    if (Replay* replay = Replay::active()) {
        liveStreams().remove(playHandle, stopStream);
        return replayedResult<Bool>(*replay, "NET_DVR_StopRealPlay", 0);
    }
    // Joined outside the table's lock: the delivery thread may be inside a
    // callback that calls back into this library.
    return liveStreams().remove(playHandle, stopStream) ? 1 : refuse(errorNotOpen);
}

Bool ptzControl(std::int32_t playHandle, std::uint32_t, std::uint32_t) {
    if (Replay* replay = Replay::active())
        return replayedResult<Bool>(*replay, "NET_DVR_PTZControl", 0);
    return acceptedOnStream(playHandle);
}

Bool ptzPreset(std::int32_t playHandle, std::uint32_t, std::uint32_t) {
    if (Replay* replay = Replay::active())
        return replayedResult<Bool>(*replay, "NET_DVR_PTZPreset", 0);
    return acceptedOnStream(playHandle);
}

Bool ptzCruise(std::int32_t playHandle, std::uint32_t, std::uint32_t, std::uint32_t,
               std::uint32_t) {
    if (Replay* replay = Replay::active())
        return replayedResult<Bool>(*replay, "NET_DVR_PTZCruise", 0);
    return acceptedOnStream(playHandle);
}

Bool clientSetVideoEffect(std::int32_t playHandle, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t) {
    if (Replay* replay = Replay::active())
        return replayedResult<Bool>(*replay, "NET_DVR_ClientSetVideoEffect", 0);
    return acceptedOnStream(playHandle);
}

Bool remoteControl(std::int32_t userId, std::uint32_t command, void* input,
                   std::uint32_t inputSize) {
    if (Replay* replay = Replay::active())
        return replayedResult<Bool>(*replay, "NET_DVR_RemoteControl", 0);
    if (!loginIsOpen(userId) || command != zv::sdk::imageAdjustCommand || input == nullptr ||
        inputSize != sizeof(zv::sdk::ImageAdjustRequest))
        return refuse(errorNotOpen);
    return loginFault(userId, ZVSIM_FAULT_COMMAND) ? 0 : 1;
}

Bool captureJpeg(std::int32_t userId, std::int32_t channel, JpegRequest* request, char* fileName) {
    if (Replay* replay = Replay::active()) {
        const Bool taken = replayedResult<Bool>(*replay, "NET_DVR_CaptureJPEGPicture", 0);
        if (taken != 0) writeJpeg(fileName, liveFrameNow());
        return taken;
    }
    if (!loginIsOpen(userId) || request == nullptr) return refuse(errorNotOpen);
    if (!settings().hasChannel(channel)) return refuse(errorNoSuchChannel);
    if (loginFault(userId, ZVSIM_FAULT_COMMAND)) return 0;
    return writeJpeg(fileName, liveFrameNow()) ? 1 : refuse(errorFileNotWritten);
}

Bool registerDrawCallback(std::int32_t playHandle, DrawCallback, void*) {
    if (Replay* replay = Replay::active())
        return replayedResult<Bool>(*replay, "NET_DVR_RigisterDrawFun", 0);
    // The callback is kept by a real library; the simulated one draws nothing.
    return knownStream(playHandle);
}

}  // namespace zvsim::sim
