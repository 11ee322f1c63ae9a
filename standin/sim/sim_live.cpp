// The simulated device's network library: live streams, camera control and
// live snapshots.
#include <map>
#include <memory>
#include <mutex>

#include "standin/sim/device_state.h"
#include "standin/sim/jpeg_file.h"
#include "standin/sim/live_feed.h"
#include "standin/sim/settings.h"
#include "standin/sim/sim.h"
#include "standin/standin_call.h"

namespace zvsim::sim {

namespace {

struct LiveStreams {
    std::mutex mutex;
    std::map<std::int32_t, std::unique_ptr<LiveFeed>> open;
    std::int32_t next = 0;
};

LiveStreams& streams() {
    static auto* instance = new LiveStreams;  // lives until the process ends
    return *instance;
}

bool streamIsOpen(std::int32_t playHandle) {
    LiveStreams& s = streams();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.open.count(playHandle) != 0;
}

Bool acceptedOnStream(std::int32_t playHandle) {
    return streamIsOpen(playHandle) ? 1 : refuse(errorNotOpen);
}

}  // namespace

std::int32_t realPlay(std::int32_t userId, PreviewRequest* request, RealDataCallback callback,
                      void* user) {
    StandinScope scope;
    if (request == nullptr || !loginIsOpen(userId)) return refuseOpen(errorNotOpen);
    if (!settings().hasChannel(request->channel)) return refuseOpen(errorNoSuchChannel);
    LiveStreams& s = streams();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::int32_t handle = s.next++;
    auto feed = std::make_unique<LiveFeed>(handle, request->channel);
    if (callback != nullptr) feed->setCallback(callback, user);
    s.open.emplace(handle, std::move(feed));
    zvsim_resourceChanged("live", 1);
    return handle;
}

Bool setRealDataCallback(std::int32_t playHandle, RealDataCallback callback, void* user) {
    StandinScope scope;
    LiveStreams& s = streams();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto found = s.open.find(playHandle);
    if (found == s.open.end()) return refuse(errorNotOpen);
    found->second->setCallback(callback, user);
    return 1;
}

Bool stopRealPlay(std::int32_t playHandle) {
    StandinScope scope;
    std::unique_ptr<LiveFeed> feed;
    {
        LiveStreams& s = streams();
        std::lock_guard<std::mutex> lock(s.mutex);
        const auto found = s.open.find(playHandle);
        if (found == s.open.end()) return refuse(errorNotOpen);
        feed = std::move(found->second);
        s.open.erase(found);
    }
    // Joined outside the lock: the delivery thread may be inside a callback
    // that calls back into this library.
    feed->stop();
    zvsim_resourceChanged("live", -1);
    return 1;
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
