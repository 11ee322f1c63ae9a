#pragma once
// One live stream of the simulated device. Its delivery thread (a
// DeliveryThread that ticks with the device's frames) sends, once a raw-data
// callback is registered, the stream header and then a video packet and an
// audio packet for every frame, 25 a second. stop() joins the thread, so no callback runs once
// it has returned.
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "standin/delivery_thread.h"

namespace zvsim::sim {

class LiveFeed {
public:
    LiveFeed(std::int32_t playHandle, std::int32_t channel);
    LiveFeed(const LiveFeed&) = delete;
    LiveFeed& operator=(const LiveFeed&) = delete;

    // Takes a new callback; the next packet it gets is the stream header.
    void setCallback(zv::sdk::RealDataCallback callback, void* user);
    void stop() { thread_.stop(); }

private:
    struct Tick {};

    void tick();
    void deliver(zv::sdk::RealDataCallback callback, void* user, std::uint32_t type,
                 std::vector<std::uint8_t>& packet);

    const std::int32_t playHandle_;
    std::mutex mutex_;
    zv::sdk::RealDataCallback callback_ = nullptr;
    void* user_ = nullptr;
    bool newCallback_ = false;
    // Used on the delivery thread only.
    std::vector<std::uint8_t> header_;
    std::vector<std::uint8_t> video_;
    std::vector<std::uint8_t> audio_;
    std::uint32_t lastFrame_;
    DeliveryThread<Tick> thread_;  // last: it may tick as soon as it exists
};

}  // namespace zvsim::sim
