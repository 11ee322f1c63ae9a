#pragma once
// One live stream of the simulated device: a thread of its own that, once a
// raw-data callback is registered, sends the stream header and then, 25
// times a second, a video packet and an audio packet. stop() joins the
// thread, so no callback runs once it has returned.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "plugin/sdk/hcnetsdk.h"

namespace zvsim::sim {

class LiveFeed {
public:
    LiveFeed(std::int32_t playHandle, std::int32_t channel);
    ~LiveFeed();
    LiveFeed(const LiveFeed&) = delete;
    LiveFeed& operator=(const LiveFeed&) = delete;

    // Takes a new callback; the next packet it gets is the stream header.
    void setCallback(zv::sdk::RealDataCallback callback, void* user);
    void stop();

private:
    void run();
    void deliver(zv::sdk::RealDataCallback callback, void* user, std::uint32_t type,
                 std::vector<std::uint8_t>& packet);

    const std::int32_t playHandle_;
    const std::int32_t channel_;
    std::mutex mutex_;
    std::condition_variable wake_;
    zv::sdk::RealDataCallback callback_ = nullptr;
    void* user_ = nullptr;
    bool newCallback_ = false;
    bool stopping_ = false;
    std::mutex joinMutex_;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace zvsim::sim
