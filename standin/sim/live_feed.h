#pragma once
// One live stream of the simulated device. Its delivery thread (a
// DeliveryThread that ticks with the device's frames) sends, once a raw-data
// callback is registered, the stream header and then a video packet and an
// audio packet for every frame, 25 a second. stop() joins the thread, so no
// callback runs once it has returned.
//
// In fault mode the stream may, once a second, send its header again or go
// quiet (its frames are lost), by the generator of its delivery; camera
// commands on it fail by the generator of its commands.
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "standin/delivery_thread.h"
#include "standin/faults.h"

namespace zvsim::sim {

class LiveFeed {
public:
    LiveFeed(std::int32_t handle, std::int32_t channel);
    LiveFeed(const LiveFeed&) = delete;
    LiveFeed& operator=(const LiveFeed&) = delete;

    // Takes a new callback; the next packet it gets is the stream header.
    void setCallback(zv::sdk::RealDataCallback target, void* targetUser);
    void stop() { thread.stop(); }
    // True when the fault mode fails a camera command on the stream; the
    // caller holds the stream table's lock.
    bool commandFault() { return commandDice.fires(ZVSIM_FAULT_COMMAND); }

private:
    struct Tick {};

    void tick();
    void deliver(zv::sdk::RealDataCallback target, void* targetUser, std::uint32_t type,
                 std::vector<std::uint8_t>& packet);

    const std::int32_t playHandle;
    std::mutex mutex;
    zv::sdk::RealDataCallback callback = nullptr;
    void* user = nullptr;
    bool headerDue = false;  // a new callback gets the stream header first
    // Used on the delivery thread only.
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> video;
    std::vector<std::uint8_t> audio;
    std::uint32_t lastFrame;
    FaultDice deliveryDice{DiceRole::streamDelivery};
    QuietSpell quiet;
    FaultDice commandDice{DiceRole::streamCommands};  // under the stream table's lock
    DeliveryThread<Tick> thread;                      // last: it may tick as soon as it exists
};

}  // namespace zvsim::sim
