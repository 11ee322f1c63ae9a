#include "standin/live_streams.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

#include "standin/network_faults.h"

namespace zvsim {

LiveStream::LiveStream(std::int32_t handle)
    : playHandle(handle), thread([this](Work& work) { take(work); }) {}

LiveStream::LiveStream(std::int32_t handle, std::int32_t channel)
    : playHandle(handle),
      feed(std::make_unique<sim::LiveFeed>(channel)),
      thread([this](Work& work) { take(work); }) {
    lastHeader = feed->header();  // before the first tick: the thread waits for work
    // One endless run of ticks, ended by stop().
    thread.post(Work{true, {}}, std::numeric_limits<std::uint64_t>::max());
}

void LiveStream::replay(std::vector<sim::RecordedPacket> recorded) {
    std::lock_guard<std::mutex> lock(mutex);
    replayWaiting = std::move(recorded);
    if (callback != nullptr) startReplay();
}

void LiveStream::startReplay() {
    replayStart = std::chrono::steady_clock::now();
    for (sim::RecordedPacket& p : replayWaiting)
        thread.post(Work{false, std::move(p.packet), static_cast<std::int64_t>(p.sinceOpenUs)});
    replayWaiting.clear();
}

void LiveStream::setCallback(zv::sdk::RealDataCallback target, void* targetUser) {
    std::lock_guard<std::mutex> lock(mutex);
    callback = target;
    user = targetUser;
    headerDue = feed != nullptr;
    if (callback != nullptr && !replayWaiting.empty()) startReplay();
}

bool LiveStream::post(Packet packet, std::uint64_t times) {
    return feed == nullptr && thread.post(Work{false, std::move(packet)}, times);
}

bool LiveStream::waitDelivered() {
    if (feed != nullptr) return false;
    thread.waitIdle();
    return true;
}

void LiveStream::stop() {
    stopping.store(true);
    thread.stop();
}

bool LiveStream::waitUntilDue(std::int64_t dueUs) {
    using namespace std::chrono;
    const auto due = replayStart + microseconds(dueUs);
    // In short naps, so that a stop never waits for a long recorded silence.
    for (auto now = steady_clock::now(); now < due; now = steady_clock::now()) {
        if (stopping.load()) return false;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(due - now, milliseconds(10)));
    }
    return !stopping.load();
}

bool LiveStream::commandFault() {
    std::lock_guard<std::mutex> lock(mutex);
    return failsCall(commandFaults, ZVSIM_FAULT_COMMAND);
}

void LiveStream::take(Work& work) {
    if (work.tick) return tick();
    if (work.dueUs > 0 && !waitUntilDue(work.dueUs)) return;
    Target target;
    {
        std::lock_guard<std::mutex> lock(mutex);
        target = {callback, user};
    }
    deliverScripted(target, work.packet);
}

void LiveStream::deliverScripted(const Target& target, Packet& packet) {
    if (target.callback == nullptr) return;
    const bool isHeader = packet.dataType == zv::sdk::headerDataType;
    if (!admit(target, true, isHeader)) return;
    if (isHeader) lastHeader = packet;
    handOver(target, packet);
}

void LiveStream::tick() {
    feed->waitForFrame();
    Target target;
    bool sendHeader;
    {
        std::lock_guard<std::mutex> lock(mutex);
        target = {callback, user};
        sendHeader = headerDue && callback != nullptr;
        if (sendHeader) headerDue = false;
    }
    if (sendHeader) handOver(target, lastHeader);
    for (std::uint32_t due = feed->framesDue(target.callback != nullptr); due > 0; --due) {
        const std::uint32_t frame = feed->nextFrame();
        if (!admit(target, sim::LiveFeed::startsSecond(frame), false)) continue;
        handOver(target, feed->video(frame));
        handOver(target, feed->audio(frame));
    }
}

bool LiveStream::admit(const Target& target, bool decisionPoint, bool isHeader) {
    if (quiet.skips(deliveryFaults, decisionPoint)) return false;
    if (decisionPoint && !isHeader && !lastHeader.bytes.empty() &&
        deliveryFaults.fires(ZVSIM_FAULT_HEADER))
        handOver(target, lastHeader);
    return true;
}

void LiveStream::handOver(const Target& target, Packet& packet) {
    if (target.callback == nullptr) return;
    PluginScope plugin;
    target.callback(playHandle, packet.dataType, packet.bytes.data(),
                    static_cast<std::uint32_t>(packet.bytes.size()), target.user);
}

LiveStreamTable& liveStreams() {
    static auto* streams = new LiveStreamTable("live");  // lives until the process ends
    return *streams;
}

bool streamCommandFault(std::int32_t playHandle) {
    const auto stream = liveStreams().find(playHandle);
    return stream ? stream->commandFault() : failsCall(ZVSIM_FAULT_COMMAND);
}

}  // namespace zvsim

using namespace zvsim;

extern "C" {

ZVSIM_API int zvsim_deliverPackets(int32_t playHandle, uint32_t dataType, const void* bytes,
                                   int size, int64_t count) {
    StandinScope scope;
    const auto stream = liveStreams().find(playHandle);
    if (!stream || size < 0 || count < 1) return 0;
    Packet packet;
    packet.dataType = dataType;
    packet.bytes.resize(static_cast<std::size_t>(size));
    if (bytes != nullptr && size > 0) std::memcpy(packet.bytes.data(), bytes, packet.bytes.size());
    return stream->post(std::move(packet), static_cast<std::uint64_t>(count)) ? 1 : 0;
}

ZVSIM_API int zvsim_deliverPacket(int32_t playHandle, uint32_t dataType, const void* bytes,
                                  int size) {
    return zvsim_deliverPackets(playHandle, dataType, bytes, size, 1);
}

ZVSIM_API int zvsim_waitPackets(int32_t playHandle) {
    StandinScope scope;
    const auto stream = liveStreams().find(playHandle);
    return stream && stream->waitDelivered() ? 1 : 0;
}

}  // extern "C"
