#pragma once
// The live streams the stand-in network library holds: one per play handle,
// each with the raw-data callback the plug-in registered and its own delivery
// thread. NET_DVR_StopRealPlay removes a stream and joins its thread.
//
// In fault mode a stream sends its last header again before a packet, or
// goes quiet (its packets are discarded), by the generator of its delivery;
// camera commands on it fail by the generator of its commands.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "standin/delivery_thread.h"
#include "standin/faults.h"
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
    // True when the fault mode fails a camera command on the stream.
    bool commandFault();

private:
    void deliver(Packet& packet);
    void handOver(zv::sdk::RealDataCallback target, void* targetUser, Packet& packet);

    const std::int32_t playHandle;
    std::mutex mutex;
    zv::sdk::RealDataCallback callback = nullptr;
    void* user = nullptr;
    FaultDice commandDice{DiceRole::streamCommands};  // under the mutex
    // Used on the delivery thread only.
    FaultDice deliveryDice{DiceRole::streamDelivery};
    QuietSpell quiet;
    Packet lastHeader;
    DeliveryThread<Packet> thread;  // last: it may deliver as soon as it exists
};

// The open streams. A stream found here stays usable while the caller holds
// it, even if it is removed meanwhile.
using LiveStreamTable = HandleTable<std::shared_ptr<LiveStream>>;
LiveStreamTable& liveStreams();

// Stops a stream: NET_DVR_StopRealPlay's way of taking one out of the table.
inline void stopStream(std::shared_ptr<LiveStream>& stream) { stream->stop(); }

}  // namespace zvsim
