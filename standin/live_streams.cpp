#include "standin/live_streams.h"

#include <cstring>
#include <map>

namespace zvsim {

namespace {

struct Table {
    std::mutex mutex;
    std::map<std::int32_t, std::shared_ptr<LiveStream>> streams;
};

Table& table() {
    static Table* instance = new Table;  // lives until the process ends
    return *instance;
}

}  // namespace

LiveStream::LiveStream(std::int32_t playHandle)
    : playHandle(playHandle), thread([this](Packet& packet) { deliver(packet); }) {}

void LiveStream::setCallback(zv::sdk::RealDataCallback newCallback, void* newUser) {
    std::lock_guard<std::mutex> lock(mutex);
    callback = newCallback;
    user = newUser;
}

bool LiveStream::post(Packet packet, std::uint64_t times) {
    return thread.post(std::move(packet), times);
}

void LiveStream::waitDelivered() { thread.waitIdle(); }

void LiveStream::stop() { thread.stop(); }

void LiveStream::deliver(Packet& packet) {
    zv::sdk::RealDataCallback target;
    void* targetUser;
    {
        std::lock_guard<std::mutex> lock(mutex);
        target = callback;
        targetUser = user;
    }
    if (target == nullptr) return;
    PluginScope plugin;
    target(playHandle, packet.dataType, packet.bytes.data(),
           static_cast<std::uint32_t>(packet.bytes.size()), targetUser);
}

bool addLiveStream(std::int32_t playHandle) {
    auto stream = std::make_shared<LiveStream>(playHandle);
    std::shared_ptr<LiveStream> replaced;
    {
        Table& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        std::swap(t.streams[playHandle], stream);
        replaced = std::move(stream);
    }
    if (!replaced) return true;
    replaced->stop();  // a scripted handle given out twice
    return false;
}

std::shared_ptr<LiveStream> findLiveStream(std::int32_t playHandle) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto found = t.streams.find(playHandle);
    return found != t.streams.end() ? found->second : nullptr;
}

std::shared_ptr<LiveStream> removeLiveStream(std::int32_t playHandle) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto found = t.streams.find(playHandle);
    if (found == t.streams.end()) return nullptr;
    auto stream = std::move(found->second);
    t.streams.erase(found);
    return stream;
}

}  // namespace zvsim

using namespace zvsim;

extern "C" {

ZVSIM_API int zvsim_deliverPackets(int32_t playHandle, uint32_t dataType, const void* bytes,
                                   int size, int64_t count) {
    StandinScope scope;
    const auto stream = findLiveStream(playHandle);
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
    const auto stream = findLiveStream(playHandle);
    if (!stream) return 0;
    stream->waitDelivered();
    return 1;
}

}  // extern "C"
