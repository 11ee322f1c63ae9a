// The simulated device's network library: live streams, camera control and
// live snapshots.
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

Bool acceptedOnStream(std::int32_t playHandle) {
    return streams().contains(playHandle) ? 1 : refuse(errorNotOpen);
}

}  // namespace

std::int32_t realPlay(std::int32_t userId, PreviewRequest* request, RealDataCallback callback,
                      void* user) {
    StandinScope scope;
    if (request == nullptr || !loginIsOpen(userId)) return refuseOpen(errorNotOpen);
    if (!settings().hasChannel(request->channel)) return refuseOpen(errorNoSuchChannel);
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
    return 1;
}

Bool captureJpeg(std::int32_t userId, std::int32_t channel, JpegRequest* request, char* fileName) {
    StandinScope scope;
    if (!loginIsOpen(userId) || request == nullptr) return refuse(errorNotOpen);
    if (!settings().hasChannel(channel)) return refuse(errorNoSuchChannel);
    return writeJpeg(fileName, liveFrameNow()) ? 1 : refuse(errorFileNotWritten);
}

Bool registerDrawCallback(std::int32_t playHandle, DrawCallback, void*) {
    StandinScope scope;
    // The callback is kept by a real library; the simulated one draws nothing.
    return acceptedOnStream(playHandle);
}

}  // namespace zvsim::sim
