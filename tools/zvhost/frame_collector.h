#pragma once
// The host's frame callback: counts what arrives and keeps a copy of the
// last decoded picture. It runs on the decoding library's thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "zvplugin.h"

namespace zvhost {

// A planar picture in 4:2:0 storage, rows packed (pitch = width).
struct Picture {
    int width = 0;
    int height = 0;
    std::uint32_t timeStamp = 0;
    bool hasColour = false;    // false: only the Y plane arrived
    std::vector<std::uint8_t> y;
    std::vector<std::uint8_t> u;
    std::vector<std::uint8_t> v;
};

class FrameCollector {
public:
    static void ZV_STDCALL onFrame(const FrameDescriptor* frame, void* userData);

    std::uint32_t frames() const { return frames_.load(); }
    std::uint32_t pictures() const { return pictures_.load(); }
    std::uint32_t audioBlocks() const { return audioBlocks_.load(); }
    std::uint32_t audioBytes() const { return audioBytes_.load(); }
    std::uint32_t unusable() const { return unusable_.load(); }

    // A copy of the last picture; false when none arrived.
    bool lastPicture(Picture& out) const;

private:
    void take(const FrameDescriptor& frame);
    void keepPicture(const FrameDescriptor& frame);

    std::atomic<std::uint32_t> frames_{0};
    std::atomic<std::uint32_t> pictures_{0};
    std::atomic<std::uint32_t> audioBlocks_{0};
    std::atomic<std::uint32_t> audioBytes_{0};
    std::atomic<std::uint32_t> unusable_{0};  // pictures whose geometry made no sense
    mutable std::mutex mutex_;
    Picture last_;
    bool havePicture_ = false;
};

}  // namespace zvhost
