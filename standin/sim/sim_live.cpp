// The simulated device's network library: live streams, camera control and
// live snapshots. The fault mode fails opens and camera commands that would
// otherwise succeed, with the login's generator or the stream's.
#include <memory>

#include "standin/handle_table.h"
#include "standin/sim/device_state.h"
#include "standin/sim/jpeg_file.h"
#include "standin/sim/live_feed.h"
#include "standin/sim/settings.h"
#include "standin/sim/sim.h"
#include "standin/standin_call.h"

namespace zvsim::sim {

namespace {

using FeedTable = HandleTable<std::unique_ptr<LiveFeed>>;

FeedTable& streams() {
    static auto* instance = new FeedTable("live");  // lives until the process ends
    return *instance;
}

// A camera command on an open stream succeeds unless the fault mode fails it.
Bool acceptedOnStream(std::int32_t playHandle) {
    bool fault = false;
    const bool open = streams().with(
        playHandle, [&](std::unique_ptr<LiveFeed>& feed) { fault = feed->commandFault(); });
    if (!open) return refuse(errorNotOpen);
    return fault ? refuse(errorInjectedFault) : 1;
}

// A live stream's own requests that the camera does not act on.
Bool knownStream(std::int32_t playHandle) {
    return streams().contains(playHandle) ? 1 : refuse(errorNotOpen);
}

}  // namespace

std::int32_t realPlay(std::int32_t userId, PreviewRequest* request, RealDataCallback callback,
                      void* user) {
    StandinScope scope;
    if (request == nullptr || !loginIsOpen(userId)) return refuseOpen(errorNotOpen);
    if (!settings().hasChannel(request->channel)) return refuseOpen(errorNoSuchChannel);
    if (loginFault(userId, ZVSIM_FAULT_LIVE_OPEN)) return refuseOpen(errorInjectedFault);
    const std::int32_t handle = streams().nextNumber();
    auto feed = std::make_unique<LiveFeed>(handle, request->channel);
    if (callback != nullptr) feed->setCallback(callback, user);
    streams().add(handle, std::move(feed));
    return handle;
}

Bool setRealDataCallback(std::int32_t playHandle, RealDataCallback callback, void* user) {
    StandinScope scope;
    const bool open = streams().with(
        playHandle, [&](std::unique_ptr<LiveFeed>& feed) { feed->setCallback(callback, user); });
    return open ? 1 : refuse(errorNotOpen);
}

Bool stopRealPlay(std::int32_t playHandle) {
    StandinScope scope;
    // Joined outside the table's lock: the delivery thread may be inside a
    // callback that calls back into this library.
    const bool stopped =
        streams().remove(playHandle, [](std::unique_ptr<LiveFeed>& feed) { feed->stop(); });
    return stopped ? 1 : refuse(errorNotOpen);
}

Bool ptzControl(std::int32_t playHandle, std::uint32_t, std::uint32_t) {
    StandinScope scope;
    return acceptedOnStream(playHandle);
}

Bool ptzPreset(std::int32_t playHandle, std::uint32_t, std::uint32_t) {
    StandinScope scope;
    return acceptedOnStream(playHandle);
}

Bool ptzCruise(std::int32_t playHandle, std::uint32_t, std::uint32_t, std::uint32_t,
               std::uint32_t) {
    StandinScope scope;
    return acceptedOnStream(playHandle);
}

Bool clientSetVideoEffect(std::int32_t playHandle, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t) {
    StandinScope scope;
    return acceptedOnStream(playHandle);
}

Bool remoteControl(std::int32_t userId, std::uint32_t command, void* input,
                   std::uint32_t inputSize) {
    StandinScope scope;
    if (!loginIsOpen(userId) || command != zv::sdk::imageAdjustCommand || input == nullptr ||
        inputSize != sizeof(zv::sdk::ImageAdjustRequest))
        return refuse(errorNotOpen);
    return loginFault(userId, ZVSIM_FAULT_COMMAND) ? refuse(errorInjectedFault) : 1;
}

Bool captureJpeg(std::int32_t userId, std::int32_t channel, JpegRequest* request, char* fileName) {
    StandinScope scope;
    if (!loginIsOpen(userId) || request == nullptr) return refuse(errorNotOpen);
    if (!settings().hasChannel(channel)) return refuse(errorNoSuchChannel);
    if (loginFault(userId, ZVSIM_FAULT_COMMAND)) return refuse(errorInjectedFault);
    return writeJpeg(fileName, liveFrameNow()) ? 1 : refuse(errorFileNotWritten);
}

Bool registerDrawCallback(std::int32_t playHandle, DrawCallback, void*) {
    StandinScope scope;
    // The callback is kept by a real library; the simulated one draws nothing.
    return knownStream(playHandle);
}

}  // namespace zvsim::sim
