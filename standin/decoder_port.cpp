// What the decoder ports of both modes share: the port limit, the input and
// frame counts, and the decoding library's generator of fault decisions.
#include "standin/decoder_port.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

namespace zvsim {

namespace {

struct PortCounts {
    PortCounts();
    std::atomic<int> limit{defaultPortLimit};
    std::atomic<std::int64_t> accepted{0};
    std::atomic<std::int64_t> taken{0};
    std::atomic<std::uint64_t> pictures{0};
    std::atomic<std::uint64_t> audioBlocks{0};
    std::atomic<std::uint64_t> others{0};
    std::atomic<std::uint64_t> withoutInfo{0};
    std::mutex mutex;
    // The counts of freed ports by user value, until zvsim_takeFrameCounts
    // takes them: a stream that moved to another port keeps its entry until
    // it is closed. Reserved once, for as many entries as the default port
    // limit, so that the entries' coming and going does not allocate.
    std::vector<std::pair<const void*, ZvsimFrameCounts>> settled;
};

void restoreDefaults();

PortCounts::PortCounts() {
    settled.reserve(defaultPortLimit);
    zvsim_onClear(restoreDefaults);
}

std::vector<std::pair<const void*, ZvsimFrameCounts>>::iterator settledOf(PortCounts& c,
                                                                          const void* user) {
    return std::find_if(c.settled.begin(), c.settled.end(),
                        [user](const auto& entry) { return entry.first == user; });
}

PortCounts& counts() {
    static PortCounts* instance = new PortCounts;  // lives until the process ends
    return *instance;
}

void restoreDefaults() {
    PortCounts& c = counts();
    c.limit.store(defaultPortLimit);
    c.accepted.store(0);
    c.taken.store(0);
    c.pictures.store(0);
    c.audioBlocks.store(0);
    c.others.store(0);
    c.withoutInfo.store(0);
    std::lock_guard<std::mutex> lock(c.mutex);
    c.settled.clear();
}

void add(ZvsimFrameCounts& to, const ZvsimFrameCounts& from) {
    to.pictures += from.pictures;
    to.audioBlocks += from.audioBlocks;
    to.others += from.others;
    to.withoutInfo += from.withoutInfo;
}

}  // namespace

zv::decoder::DecodedFrameInfo* FrameTally::count(const void* user,
                                                 zv::decoder::DecodedFrameInfo* info) {
    if (user != countedUser) {
        settle();
        countedUser = user;
    }
    PortCounts& c = counts();
    if (info != nullptr && faults.fires(ZVSIM_FAULT_NO_INFO)) info = nullptr;
    if (info == nullptr) {
        ++frames.withoutInfo;
        ++c.withoutInfo;
        return info;
    }
    switch (info->frameType) {
    case zv::decoder::pictureFrame:
    case zv::decoder::planarPictureFrame:
    case zv::decoder::otherPictureFrame:
        ++frames.pictures;
        ++c.pictures;
        break;
    case zv::decoder::audioFrame:
    case zv::decoder::otherAudioFrame:
        ++frames.audioBlocks;
        ++c.audioBlocks;
        break;
    default:
        ++frames.others;
        ++c.others;
        break;
    }
    return info;
}

void FrameTally::settle() {
    const ZvsimFrameCounts none{};
    if (std::memcmp(&frames, &none, sizeof none) == 0) return;
    PortCounts& c = counts();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        auto found = settledOf(c, countedUser);
        if (found == c.settled.end()) {
            c.settled.emplace_back(countedUser, ZvsimFrameCounts{});
            found = c.settled.end() - 1;
        }
        add(found->second, frames);
    }
    frames = none;
}

SharedFaultSource& decoderFaultSource() {
    static auto* shared = new SharedFaultSource(FaultPurpose::decoderLibrary);  // never freed
    return *shared;
}

int portLimit() { return counts().limit.load(); }
void setPortLimit(int limit) { counts().limit.store(limit); }

void countInputAccepted() { ++counts().accepted; }
void countInputTaken() { ++counts().taken; }
std::int64_t inputAccepted() { return counts().accepted.load(); }
std::int64_t inputTaken() { return counts().taken.load(); }

}  // namespace zvsim

extern "C" {

ZVSIM_DECODER_API void zvsim_setPortLimit(int ports) { zvsim::setPortLimit(ports); }

ZVSIM_DECODER_API int64_t zvsim_inputAccepted(void) { return zvsim::inputAccepted(); }

ZVSIM_DECODER_API int64_t zvsim_inputDecoded(void) { return zvsim::inputTaken(); }

ZVSIM_DECODER_API void zvsim_frameCounts(ZvsimFrameCounts* counts) {
    if (counts == nullptr) return;
    const zvsim::PortCounts& c = zvsim::counts();
    counts->pictures = c.pictures.load();
    counts->audioBlocks = c.audioBlocks.load();
    counts->others = c.others.load();
    counts->withoutInfo = c.withoutInfo.load();
}

// The two figures the host's documents name, read from the counts above.
ZVSIM_DECODER_API uint64_t zvsim_framesDelivered(void) {
    ZvsimFrameCounts all{};
    zvsim_frameCounts(&all);
    return all.pictures + all.audioBlocks + all.others + all.withoutInfo;
}

ZVSIM_DECODER_API uint64_t zvsim_nullInfoFramesDelivered(void) {
    ZvsimFrameCounts all{};
    zvsim_frameCounts(&all);
    return all.withoutInfo;
}

ZVSIM_DECODER_API int zvsim_takeFrameCounts(const void* user, ZvsimFrameCounts* counts) {
    zvsim::StandinScope scope;
    zvsim::PortCounts& c = zvsim::counts();
    ZvsimFrameCounts taken{};
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        const auto found = settledOf(c, user);
        if (found != c.settled.end()) {
            taken = found->second;
            *found = c.settled.back();
            c.settled.pop_back();
        }
    }
    if (counts != nullptr) *counts = taken;
    const ZvsimFrameCounts none{};
    return std::memcmp(&taken, &none, sizeof none) != 0 ? 1 : 0;
}

}  // extern "C"
