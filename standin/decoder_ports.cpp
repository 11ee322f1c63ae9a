#include "standin/decoder_ports.h"

#include <cstring>
#include <utility>

namespace zvsim {

PortTable<PortFeed>& decoderPorts() {
    static auto* ports = new PortTable<PortFeed>;  // lives until the process ends
    return *ports;
}

namespace {

// A port the script feeds with frames; null for the simulated device's.
std::shared_ptr<Port> scriptedPort(std::int32_t port) {
    auto target = decoderPorts().find(port);
    return target && !target->source().simulated() ? target : nullptr;
}

}  // namespace

}  // namespace zvsim

using namespace zvsim;

extern "C" {

ZVSIM_DECODER_API int zvsim_deliverFrame(int32_t port, const void* info, const void* data,
                                         int size) {
    StandinScope scope;
    const auto target = scriptedPort(port);
    if (!target) return 0;
    auto frame = std::make_shared<DecodedFrame>();
    frame->hasInfo = info != nullptr;
    if (info != nullptr) std::memcpy(&frame->info, info, sizeof frame->info);
    frame->data = static_cast<char*>(const_cast<void*>(data));
    frame->size = size;
    return target->post(PortFeed::Input{std::move(frame), {}}) ? 1 : 0;
}

ZVSIM_DECODER_API int zvsim_waitFrames(int32_t port) {
    StandinScope scope;
    const auto target = scriptedPort(port);
    if (!target) return 0;
    target->waitIdle();
    return 1;
}

}  // extern "C"
