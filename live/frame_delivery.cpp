#include "live/frame_delivery.h"

#include "core/platform.h"
#include "core/recorder/field_recording.h"
#include "core/stream_handle.h"

namespace zv {

namespace {

// The plane area as the 32-bit product computes it: the product wraps
// around modulo 2^32 instead of overflowing.
std::int32_t wrappedArea(std::int32_t width, std::int32_t height) {
    const std::uint32_t product =
        static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height);
    return static_cast<std::int32_t>(product);
}

// data + offset with the address arithmetic of the target, wrapping instead
// of forming an out-of-range pointer.
std::uintptr_t offsetAddress(std::uintptr_t data, std::int32_t offset) {
    return data + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(offset));
}

void countFrame(FrameCounts& counts, std::uint32_t mediaKind) {
    switch (mediaKind) {
    case ZV_MEDIA_PICTURE: ++counts.pictures; break;
    case ZV_MEDIA_AUDIO: ++counts.audioBlocks; break;
    default: ++counts.others; break;
    }
}

void describePicture(FrameDescriptor& frame, const decoder::DecodedFrameInfo& info) {
    frame.mediaKind = ZV_MEDIA_PICTURE;
    frame.width = info.width;
    frame.height = info.height;
    frame.pitchY = info.width;
    frame.pitchUV = info.width / 2;
}

}  // namespace

FrameDescriptor describeFrame(const decoder::DecodedFrameInfo& info, char* data,
                              std::int32_t size) noexcept {
    FrameDescriptor frame{};
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    frame.planeY = address;
    switch (info.frameType) {
    case decoder::planarPictureFrame: {
        // Stored as Y, then two quarter planes; the host gets them as
        // first, third, second, the order 1.0 gave and hosts read.
        const std::int32_t area = wrappedArea(info.width, info.height);
        frame.planeV = offsetAddress(address, area);
        frame.planeU = offsetAddress(frame.planeV, area / 4);
        describePicture(frame, info);
        break;
    }
    case decoder::pictureFrame:
    case decoder::otherPictureFrame: describePicture(frame, info); break;
    case decoder::audioFrame:
    case decoder::otherAudioFrame:
        frame.mediaKind = ZV_MEDIA_AUDIO;
        frame.planeV = static_cast<std::uint32_t>(size);  // 1.0's place for the size
        frame.audioData = address;
        break;
    default: frame.mediaKind = ZV_MEDIA_OTHER; break;  // still delivered, as in 1.0
    }
    frame.timeStamp = static_cast<std::uint32_t>(info.timeStamp);
    frame.frameRate = static_cast<std::uint32_t>(info.frameRate);
    return frame;
}

void ZV_VENDOR_CALL onDecodedFrame(std::int32_t port, char* data, std::int32_t size,
                                   decoder::DecodedFrameInfo* info, void* user,
                                   std::int32_t) noexcept {
    // What the decoder said of the frame, never its picture.
    if (info != nullptr && record::recording())
        record::decodedFrame({port, info->width, info->height, info->timeStamp, info->frameType,
                              info->frameRate, static_cast<std::uint32_t>(size)});
    if (user == nullptr) return;
    StreamHandle& stream = *static_cast<StreamHandle*>(user);
    const ZvFrameCallback frameCallback = stream.frameCallback;
    if (frameCallback == nullptr || stream.framesEnded) return;
    FrameCounts& counts = stream.frameCounts;
    // Without frame information there is nothing to describe: the frame is
    // dropped, and the stream's statistics count it.
    if (info == nullptr) {
        ++counts.withoutInfo;
        return;
    }
    const FrameDescriptor frame = describeFrame(*info, data, size);
    countFrame(counts, frame.mediaKind);
    // A close of this stream from inside the callback sees where it runs.
    const void*& inCallback = threadState().frameCallbackStream;
    const void* const outer = inCallback;
    inCallback = &stream;
    frameCallback(&frame, stream.userData);
    inCallback = outer;
}

}  // namespace zv
