#pragma once
// The live streams the stand-in network library holds, in both modes: one
// per play handle, each with the raw-data callback the plug-in registered and
// its own delivery thread. A stream is fed either by the script (the packets
// of zvsim_deliverPacket) or by the simulated device (standin/sim/live_feed.h).
// NET_DVR_StopRealPlay removes a stream and joins its thread.
//
// In fault mode a stream sends its last header again before a packet, or
// goes quiet (its packets are lost), by the generator of its delivery: before
// each scripted packet, and once a second of the simulated device's frames.
// Camera commands on it fail by the generator of its commands.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "standin/delivery_thread.h"
#include "standin/faults.h"
#include "standin/handle_table.h"
#include "standin/packet.h"
#include "standin/sim/live_feed.h"
#include "standin/sim/replay.h"

namespace zvsim {

class LiveStream {
public:
    // A stream fed by the script.
    explicit LiveStream(std::int32_t handle);
    // A stream of the simulated device's channel; a new callback gets the
    // stream header first.
    LiveStream(std::int32_t handle, std::int32_t channel);
    // Replays a recording's header and packets at their recorded pace,
    // counted from the moment a callback takes them (now, or when one is
    // set), so that the header reaches it; it falls silent after the last.
    void replay(std::vector<sim::RecordedPacket> recorded);
    LiveStream(const LiveStream&) = delete;
    LiveStream& operator=(const LiveStream&) = delete;

    void setCallback(zv::sdk::RealDataCallback target, void* targetUser);
    // Queues a scripted packet for the callback (packets handed over while no
    // callback is registered are discarded); false for a stream of the
    // simulated device and once stopped.
    bool post(Packet packet, std::uint64_t times = 1);
    // Waits until every scripted packet so far was handed over; false for a
    // stream of the simulated device, whose delivery never ends.
    bool waitDelivered();
    void stop();

private:
    struct Work {
        bool tick;  // the simulated device's frames due, or the scripted packet
        Packet packet;
        std::int64_t dueUs = 0;  // a replayed packet's time after the stream's opening
    };
    struct Target {
        zv::sdk::RealDataCallback callback;
        void* user;
    };

    friend bool streamCommandFault(std::int32_t playHandle);
    bool commandFault();

    void take(Work& work);
    // Sleeps until a replayed packet is due; false when the stream stops meanwhile.
    bool waitUntilDue(std::int64_t dueUs);
    // Posts the waiting replayed packets; under the mutex.
    void startReplay();
    void deliverScripted(const Target& target, Packet& packet);
    void tick();
    // The fault mode's decisions before a packet (or a frame's packets):
    // false when they are lost; a resent header is handed over here.
    bool admit(const Target& target, bool decisionPoint, bool isHeader);
    void handOver(const Target& target, Packet& packet);

    const std::int32_t playHandle;
    std::mutex mutex;
    zv::sdk::RealDataCallback callback = nullptr;
    void* user = nullptr;
    bool headerDue = false;                                   // the simulated device's
    FaultSource commandFaults{FaultPurpose::streamCommands};  // under the mutex
    // Used on the delivery thread only.
    FaultSource deliveryFaults{FaultPurpose::streamDelivery};
    QuietSpell quiet;
    Packet lastHeader;
    const std::unique_ptr<sim::LiveFeed> feed;          // null for a scripted stream
    std::vector<sim::RecordedPacket> replayWaiting;     // under the mutex, until a callback
    std::chrono::steady_clock::time_point replayStart;  // set before the first is posted
    std::atomic<bool> stopping{false};
    DeliveryThread<Work> thread;  // last: it may deliver as soon as it exists
};

// The open streams. A stream found here stays usable while the caller holds
// it, even if it is removed meanwhile.
using LiveStreamTable = HandleTable<std::shared_ptr<LiveStream>>;
LiveStreamTable& liveStreams();

// Stops a stream: NET_DVR_StopRealPlay's way of taking one out of the table.
inline void stopStream(std::shared_ptr<LiveStream>& stream) { stream->stop(); }

// The fault decision of a camera command on a stream (standin/network_faults.h):
// by the stream's command generator, or the shared one for a stream the
// library does not hold.
bool streamCommandFault(std::int32_t playHandle);

}  // namespace zvsim
