#include "tools/zvhost/frame_collector.h"

#include <cstring>

namespace zvhost {

namespace {

constexpr int largestSide = 8192;

// Copies rows of a plane into packed storage.
void copyPlane(std::vector<std::uint8_t>& target, std::uintptr_t source, int pitch, int width,
               int rows) {
    target.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    const auto* from = reinterpret_cast<const std::uint8_t*>(source);
    for (int row = 0; row < rows; ++row)
        std::memcpy(target.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width),
                    from + static_cast<std::size_t>(row) * static_cast<std::size_t>(pitch),
                    static_cast<std::size_t>(width));
}

}  // namespace

void ZV_STDCALL FrameCollector::onFrame(const FrameDescriptor* frame, void* userData) {
    if (frame == nullptr || userData == nullptr) return;
    // No exception may go back into the decoding library's thread.
    try {
        static_cast<FrameCollector*>(userData)->take(*frame);
    } catch (...) {}
}

void FrameCollector::take(const FrameDescriptor& frame) {
    ++frames;
    if (frame.mediaKind == ZV_MEDIA_AUDIO) {
        ++audioBlocks;
        audioBytes += static_cast<std::uint32_t>(frame.planeV);  // the byte count
    } else if (frame.mediaKind == ZV_MEDIA_PICTURE) {
        ++pictures;
        keepPicture(frame);
    }
}

void FrameCollector::keepPicture(const FrameDescriptor& frame) {
    const int width = frame.width;
    const int height = frame.height;
    const bool sane = width > 0 && height > 0 && width <= largestSide && height <= largestSide &&
                      frame.pitchY >= width && frame.planeY != 0;
    if (!sane) {
        ++unusable;
        return;
    }
    const bool colour = frame.planeU != 0 && frame.planeV != 0 && frame.pitchUV >= width / 2;
    // The descriptor is valid only during this call: the picture is copied now.
    std::lock_guard<std::mutex> lock(mutex);
    last.width = width;
    last.height = height;
    last.timeStamp = frame.timeStamp;
    last.hasColour = colour;
    copyPlane(last.y, frame.planeY, frame.pitchY, width, height);
    if (colour) {
        copyPlane(last.u, frame.planeU, frame.pitchUV, width / 2, height / 2);
        copyPlane(last.v, frame.planeV, frame.pitchUV, width / 2, height / 2);
    }
    havePicture = true;
}

bool FrameCollector::lastPicture(Picture& out) const {
    std::lock_guard<std::mutex> lock(mutex);
    if (!havePicture) return false;
    out = last;
    return true;
}

}  // namespace zvhost
