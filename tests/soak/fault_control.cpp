// The stand-ins' fault mode and frame counts (standin/zvsim.h).
#include "tests/soak/fault_control.h"

#include "standin/zvsim.h"

namespace soak {

namespace {

int kindOf(Fault kind) {
    switch (kind) {
    case Fault::input: return ZVSIM_FAULT_INPUT;
    case Fault::port: return ZVSIM_FAULT_PORT;
    case Fault::streamOpen: return ZVSIM_FAULT_STREAM_OPEN;
    case Fault::liveOpen: return ZVSIM_FAULT_LIVE_OPEN;
    case Fault::playbackOpen: return ZVSIM_FAULT_PLAYBACK_OPEN;
    case Fault::command: return ZVSIM_FAULT_COMMAND;
    case Fault::header: return ZVSIM_FAULT_HEADER;
    case Fault::quiet: return ZVSIM_FAULT_QUIET;
    case Fault::noInfo: return ZVSIM_FAULT_NO_INFO;
    case Fault::login: return ZVSIM_FAULT_LOGIN;
    case Fault::workState: return ZVSIM_FAULT_WORK_STATE;
    case Fault::config: return ZVSIM_FAULT_CONFIG;
    case Fault::cleanup: return ZVSIM_FAULT_CLEANUP;
    case Fault::transport: return ZVSIM_FAULT_TRANSPORT;
    }
    return ZVSIM_FAULT_KINDS;
}

FrameCounts counts(const ZvsimFrameCounts& from) {
    FrameCounts to;
    to.pictures = from.pictures;
    to.audioBlocks = from.audioBlocks;
    to.others = from.others;
    to.withoutInfo = from.withoutInfo;
    return to;
}

}  // namespace

void setFaults(std::uint32_t seed, std::uint32_t ratePerMillion) {
    zvsim_setFaultKinds(ZVSIM_FAULT_ALL_KINDS);
    zvsim_setFaults(seed, ratePerMillion);
}

std::uint64_t faultCount(Fault kind) { return zvsim_faultCount(kindOf(kind)); }

std::uint32_t faultErrorCode() { return ZVSIM_FAULT_ERROR; }

std::vector<FaultCount> faultCounts() {
    std::vector<FaultCount> all;
    for (int kind = 0; kind < ZVSIM_FAULT_KINDS; ++kind) {
        const char* name = zvsim_faultName(kind);
        all.push_back({name != nullptr ? name : "?", zvsim_faultCount(kind)});
    }
    return all;
}

FrameCounts takeStreamFrames(std::uint64_t stream) {
    ZvsimFrameCounts taken{};
    zvsim_takeFrameCounts(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(stream)),
                          &taken);
    return counts(taken);
}

FrameCounts framesDelivered() {
    ZvsimFrameCounts all{};
    zvsim_frameCounts(&all);
    return counts(all);
}

}  // namespace soak
