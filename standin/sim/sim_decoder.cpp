// The simulated decoding library: ports, stream input and decoding.
#include <map>
#include <memory>
#include <mutex>

#include "standin/sim/decoder_port.h"
#include "standin/sim/sim.h"
#include "standin/standin_call.h"

namespace zvsim::sim {

namespace {

constexpr std::size_t portLimit = 64;

struct Ports {
    std::mutex mutex;
    std::map<std::int32_t, std::shared_ptr<DecoderPort>> open;
};

Ports& ports() {
    static auto* instance = new Ports;  // lives until the process ends
    return *instance;
}

std::shared_ptr<DecoderPort> findPort(std::int32_t number) {
    Ports& p = ports();
    std::lock_guard<std::mutex> lock(p.mutex);
    const auto found = p.open.find(number);
    return found != p.open.end() ? found->second : nullptr;
}

}  // namespace

Bool getPort(std::int32_t* port) {
    StandinScope scope;
    if (port == nullptr) return 0;
    Ports& p = ports();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.open.size() >= portLimit) return 0;
    std::int32_t number = 0;  // the lowest free number, as the library hands them out
    while (p.open.count(number) != 0) ++number;
    p.open.emplace(number, std::make_shared<DecoderPort>(number));
    *port = number;
    zvsim_resourceChanged("port", 1);
    return 1;
}

Bool setStreamOpenMode(std::int32_t port, std::uint32_t) {
    StandinScope scope;
    return findPort(port) ? 1 : 0;
}

Bool openStream(std::int32_t port, std::uint8_t* header, std::uint32_t headerSize,
                std::uint32_t bufferSize) {
    StandinScope scope;
    const auto target = findPort(port);
    return target && target->open(header, headerSize, bufferSize) ? 1 : 0;
}

Bool setDecodeStreams(std::int32_t port, std::uint32_t streams) {
    StandinScope scope;
    const auto target = findPort(port);
    if (!target) return 0;
    target->setStreams(streams);
    return 1;
}

Bool setDecodeCallback(std::int32_t port, DecodeCallback callback, void* user) {
    StandinScope scope;
    const auto target = findPort(port);
    if (!target) return 0;
    target->setCallback(callback, user);
    return 1;
}

Bool play(std::int32_t port, void*) {
    StandinScope scope;
    const auto target = findPort(port);
    return target && target->play() ? 1 : 0;
}

Bool inputData(std::int32_t port, std::uint8_t* data, std::uint32_t size) {
    StandinScope scope;
    const auto target = findPort(port);
    return target && target->input(data, size) ? 1 : 0;
}

Bool stop(std::int32_t port) {
    StandinScope scope;
    const auto target = findPort(port);
    if (!target) return 0;
    target->pause();
    return 1;
}

Bool closeStream(std::int32_t port) {
    StandinScope scope;
    const auto target = findPort(port);
    if (!target) return 0;
    target->close();
    return 1;
}

Bool freePort(std::int32_t port) {
    StandinScope scope;
    std::shared_ptr<DecoderPort> target;
    {
        Ports& p = ports();
        std::lock_guard<std::mutex> lock(p.mutex);
        const auto found = p.open.find(port);
        if (found == p.open.end()) return 0;
        target = std::move(found->second);
        p.open.erase(found);
    }
    // Joined outside the lock; when this returns no decode callback runs.
    target->stop();
    zvsim_resourceChanged("port", -1);
    return 1;
}

}  // namespace zvsim::sim
