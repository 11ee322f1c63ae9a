#pragma once
// The live streams the stand-in network library holds: one per play handle,
// each with the raw-data callback the plug-in registered and its own delivery
// thread. NET_DVR_StopRealPlay removes a stream and joins its thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "standin/delivery_thread.h"

namespace zvsim {

struct Packet {
    std::uint32_t dataType = 0;
    std::vector<std::uint8_t> bytes;
};

class LiveStream {
public:
    explicit LiveStream(std::int32_t playHandle);
    void setCallback(zv::sdk::RealDataCallback callback, void* user);
    // Queues a packet for the callback; packets handed over while no
    // callback is registered are discarded.
    bool post(Packet packet, std::uint64_t times = 1);
    void waitDelivered();
    void stop();

private:
    void deliver(Packet& packet);

    const std::int32_t playHandle;
    std::mutex mutex;
    zv::sdk::RealDataCallback callback = nullptr;
    void* user = nullptr;
    DeliveryThread<Packet> thread;  // last: it may deliver as soon as it exists
};

// The table of open streams. A stream found here stays usable while the
// caller holds it, even if it is removed meanwhile.
// False when a stream of that handle was open already: it is stopped and replaced.
bool addLiveStream(std::int32_t playHandle);
std::shared_ptr<LiveStream> findLiveStream(std::int32_t playHandle);
std::shared_ptr<LiveStream> removeLiveStream(std::int32_t playHandle);

}  // namespace zvsim
