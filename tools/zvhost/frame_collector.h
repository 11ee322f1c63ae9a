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
    bool hasColour = false;  // false: only the Y plane arrived
    std::vector<std::uint8_t> y;
    std::vector<std::uint8_t> u;
    std::vector<std::uint8_t> v;
};

class FrameCollector {
public:
    static void ZV_STDCALL onFrame(const FrameDescriptor* frame, void* userData);

    std::uint32_t frameCount() const { return frames.load(); }
    std::uint32_t pictureCount() const { return pictures.load(); }
    std::uint32_t audioBlockCount() const { return audioBlocks.load(); }
    std::uint32_t audioByteCount() const { return audioBytes.load(); }
    std::uint32_t unusableCount() const { return unusable.load(); }

    // A copy of the last picture; false when none arrived.
    bool lastPicture(Picture& out) const;

private:
    void take(const FrameDescriptor& frame);
    void keepPicture(const FrameDescriptor& frame);

    std::atomic<std::uint32_t> frames{0};
    std::atomic<std::uint32_t> pictures{0};
    std::atomic<std::uint32_t> audioBlocks{0};
    std::atomic<std::uint32_t> audioBytes{0};
    std::atomic<std::uint32_t> unusable{0};  // pictures whose geometry made no sense
    mutable std::mutex mutex;
    Picture last;
    bool havePicture = false;
};

}  // namespace zvhost
