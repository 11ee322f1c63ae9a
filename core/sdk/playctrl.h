#pragma once
// The plug-in's declarations of the vendor's stream-decoding library (PlayCtrl).
// All functions and the decode callback use the callee-cleans convention.
#include <cstddef>
#include <cstdint>

#include "core/sdk/vendor_api.h"

namespace zv::decoder {

using Bool = std::int32_t;

// What the library tells about one decoded frame; only these fields are read.
struct DecodedFrameInfo {
    std::int32_t width;
    std::int32_t height;
    std::int32_t timeStamp;
    std::int32_t frameType;  // one of the frame types below, or another
    std::int32_t frameRate;
};
static_assert(sizeof(DecodedFrameInfo) == 20);
static_assert(offsetof(DecodedFrameInfo, height) == 4);
static_assert(offsetof(DecodedFrameInfo, timeStamp) == 8);
static_assert(offsetof(DecodedFrameInfo, frameType) == 12);
static_assert(offsetof(DecodedFrameInfo, frameRate) == 16);

// Frame types the plug-in tells apart; any other type is still delivered.
// Two types are pictures of a single plane and two are audio blocks; the
// plug-in treats each pair alike.
constexpr std::int32_t pictureFrame = 1;
constexpr std::int32_t planarPictureFrame = 3;  // Y, then two quarter planes
constexpr std::int32_t otherPictureFrame = 7;   // a single plane, like pictureFrame
constexpr std::int32_t audioFrame = 100;
constexpr std::int32_t otherAudioFrame = 101;  // like audioFrame

// What a port field holds while it holds no port: PlayM4_GetPort leaves the
// field alone when it has none to give.
constexpr std::int32_t noPort = -1;

// The stream mode of PlayM4_SetStreamOpenMode every stream is opened in, and
// the choice of PlayM4_SetDecCBStream that hands the decode callback both
// pictures and audio blocks.
constexpr std::uint32_t streamOpenMode = 0;
constexpr std::uint32_t picturesAndAudio = 3;

// Decoded frame: port, data, byte count, frame description, user value, reserved.
using DecodeCallback = void(ZV_VENDOR_CALL*)(std::int32_t port, char* data, std::int32_t size,
                                             DecodedFrameInfo* info, void* user,
                                             std::int32_t reserved);

}  // namespace zv::decoder

extern "C" {
ZV_VENDOR_API zv::decoder::Bool ZV_VENDOR_CALL PlayM4_GetPort(std::int32_t* port);
ZV_VENDOR_API zv::decoder::Bool ZV_VENDOR_CALL PlayM4_SetStreamOpenMode(std::int32_t port,
                                                                        std::uint32_t mode);
ZV_VENDOR_API zv::decoder::Bool ZV_VENDOR_CALL PlayM4_OpenStream(std::int32_t port,
                                                                 std::uint8_t* header,
                                                                 std::uint32_t headerSize,
                                                                 std::uint32_t bufferSize);
ZV_VENDOR_API zv::decoder::Bool ZV_VENDOR_CALL PlayM4_SetDecCBStream(std::int32_t port,
                                                                     std::uint32_t streams);
ZV_VENDOR_API zv::decoder::Bool ZV_VENDOR_CALL
PlayM4_SetDecCallBackMend(std::int32_t port, zv::decoder::DecodeCallback callback, void* user);
ZV_VENDOR_API zv::decoder::Bool ZV_VENDOR_CALL PlayM4_Play(std::int32_t port, void* window);
ZV_VENDOR_API zv::decoder::Bool ZV_VENDOR_CALL PlayM4_InputData(std::int32_t port,
                                                                std::uint8_t* data,
                                                                std::uint32_t size);
ZV_VENDOR_API zv::decoder::Bool ZV_VENDOR_CALL PlayM4_Stop(std::int32_t port);
ZV_VENDOR_API zv::decoder::Bool ZV_VENDOR_CALL PlayM4_CloseStream(std::int32_t port);
ZV_VENDOR_API zv::decoder::Bool ZV_VENDOR_CALL PlayM4_FreePort(std::int32_t port);
}
