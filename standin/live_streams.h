#pragma once
// The live streams the stand-in network library holds: one per play handle,
// each with the raw-data callback the plug-in registered and its own delivery
// thread. NET_DVR_StopRealPlay removes a stream and joins its thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "standin/delivery_thread.h"
#include "standin/handle_table.h"

namespace zvsim {

struct Packet {
    std::uint32_t dataType = 0;
    std::vector<std::uint8_t> bytes;
};

class LiveStream {
public:
    explicit LiveStream(std::int32_t handle);
    void setCallback(zv::sdk::RealDataCallback target, void* targetUser);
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

// The open streams. A stream found here stays usable while the caller holds
// it, even if it is removed meanwhile.
using LiveStreamTable = HandleTable<std::shared_ptr<LiveStream>>;
LiveStreamTable& liveStreams();

// Stops a stream: NET_DVR_StopRealPlay's way of taking one out of the table.
inline void stopStream(std::shared_ptr<LiveStream>& stream) { stream->stop(); }

}  // namespace zvsim
