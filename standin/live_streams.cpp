#include "standin/live_streams.h"

#include <cstring>

namespace zvsim {

LiveStream::LiveStream(std::int32_t handle)
    : playHandle(handle), thread([this](Packet& packet) { deliver(packet); }) {}

void LiveStream::setCallback(zv::sdk::RealDataCallback target, void* targetUser) {
    std::lock_guard<std::mutex> lock(mutex);
    callback = target;
    user = targetUser;
}

bool LiveStream::post(Packet packet, std::uint64_t times) {
    return thread.post(std::move(packet), times);
}

void LiveStream::waitDelivered() { thread.waitIdle(); }

void LiveStream::stop() { thread.stop(); }

bool LiveStream::commandFault() {
    std::lock_guard<std::mutex> lock(mutex);
    return commandDice.fires(ZVSIM_FAULT_COMMAND);
}

void LiveStream::deliver(Packet& packet) {
    zv::sdk::RealDataCallback target;
    void* targetUser;
    {
        std::lock_guard<std::mutex> lock(mutex);
        target = callback;
        targetUser = user;
    }
    if (target == nullptr) return;
    if (quiet.skips(deliveryDice)) return;  // the packet is lost
    if (packet.dataType == zv::sdk::headerDataType) {
        lastHeader = packet;
    } else if (!lastHeader.bytes.empty() && deliveryDice.fires(ZVSIM_FAULT_HEADER)) {
        handOver(target, targetUser, lastHeader);
    }
    handOver(target, targetUser, packet);
}

void LiveStream::handOver(zv::sdk::RealDataCallback target, void* targetUser, Packet& packet) {
    PluginScope plugin;
    target(playHandle, packet.dataType, packet.bytes.data(),
           static_cast<std::uint32_t>(packet.bytes.size()), targetUser);
}

LiveStreamTable& liveStreams() {
    static auto* streams = new LiveStreamTable("live");  // lives until the process ends
    return *streams;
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
    if (!stream) return 0;
    stream->waitDelivered();
    return 1;
}

}  // extern "C"
