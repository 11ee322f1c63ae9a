#pragma once
// The plug-in's declarations of the vendor's network library (HCNetSDK).
// Only the functions and records the plug-in uses are declared. All functions
// and callbacks use the callee-cleans convention; every value is 32 bits wide
// on the product's target. Truth results: non-zero is success.
#include <cstddef>
#include <cstdint>

#include "core/sdk/vendor_api.h"

namespace zv::sdk {

using Bool = std::int32_t;

// Login request handed to NET_DVR_Login_V40. Filled fresh for every login.
struct LoginRequest {
    char host[129];  // NUL-terminated host text
    std::uint8_t reserved0;
    std::uint16_t port;
    char userName[64];  // at most 32 bytes are used
    char password[64];  // at most 16 bytes are used
    std::uint8_t reserved1[8];
    std::uint32_t asyncLogin;  // 0: the call completes the login itself
    std::uint8_t reserved2[128];
};
static_assert(sizeof(LoginRequest) == 400);
static_assert(offsetof(LoginRequest, host) == 0);
static_assert(offsetof(LoginRequest, port) == 130);
static_assert(offsetof(LoginRequest, userName) == 132);
static_assert(offsetof(LoginRequest, password) == 196);
static_assert(offsetof(LoginRequest, asyncLogin) == 268);

constexpr std::size_t loginUserNameLimit = 32;
constexpr std::size_t loginPasswordLimit = 16;

// Device description filled by NET_DVR_Login_V40. Only the channel counts are read.
struct DeviceInfo {
    std::uint8_t reserved0[52];
    std::uint8_t channelCount;  // offset 52
    std::uint8_t reserved1[2];
    std::uint8_t extraChannelCountLow;  // offset 55
    std::uint8_t reserved2[12];
    std::uint8_t extraChannelCountHigh;  // offset 68
    std::uint8_t reserved3[275];
};
static_assert(sizeof(DeviceInfo) == 344);
static_assert(offsetof(DeviceInfo, channelCount) == 52);
static_assert(offsetof(DeviceInfo, extraChannelCountLow) == 55);
static_assert(offsetof(DeviceInfo, extraChannelCountHigh) == 68);

// Scratch record NET_DVR_GetDVRWorkState_V30 fills; its contents are not read.
constexpr std::size_t workStateSize = 57764;

// Channel configuration read with NET_DVR_GetDVRConfig.
constexpr std::uint32_t channelConfigCommand = 1062;
constexpr std::size_t channelConfigSize = 50792;
constexpr std::size_t channelConfigBaseOffset = 16;    // 32-bit channel-number base
constexpr std::size_t channelConfigTableOffset = 200;  // first device-table entry
constexpr std::size_t channelConfigEntrySize = 296;

// Live preview request handed to NET_DVR_RealPlay_V40.
struct PreviewRequest {
    std::int32_t channel;
    std::uint32_t streamType;
    std::uint32_t linkMode;
    void* window;  // the host's window handle (may be null)
    std::uint32_t blocked;
    std::uint32_t passbackRecord;
    std::uint8_t previewMode;
    std::uint8_t reserved0[32];
    std::uint8_t protoType;  // offset 57
    std::uint8_t reserved1[2];
    std::uint32_t displayBufferMode;  // offset 60
    std::uint8_t reserved2[216];
};
// The layout is the 32-bit product's; a 64-bit build widens the window field.
constexpr bool is32BitTarget = sizeof(void*) == 4;
static_assert(!is32BitTarget || sizeof(PreviewRequest) == 280);
static_assert(!is32BitTarget || offsetof(PreviewRequest, window) == 12);
static_assert(!is32BitTarget || offsetof(PreviewRequest, blocked) == 16);
static_assert(!is32BitTarget || offsetof(PreviewRequest, previewMode) == 24);
static_assert(!is32BitTarget || offsetof(PreviewRequest, protoType) == 57);
static_assert(!is32BitTarget || offsetof(PreviewRequest, displayBufferMode) == 60);

// Image adjustment sent with NET_DVR_RemoteControl.
constexpr std::uint32_t imageAdjustCommand = 6106;
struct ImageAdjustRequest {
    std::uint32_t target;
    std::uint32_t parameter;
    std::uint32_t level;
    std::uint8_t reserved[12];
};
static_assert(sizeof(ImageAdjustRequest) == 24);
static_assert(offsetof(ImageAdjustRequest, parameter) == 4);
static_assert(offsetof(ImageAdjustRequest, level) == 8);

// Picture parameters of NET_DVR_CaptureJPEGPicture, and the values every
// snapshot asks for.
struct JpegRequest {
    std::uint16_t size;
    std::uint16_t quality;
};
static_assert(sizeof(JpegRequest) == 4);
static_assert(offsetof(JpegRequest, quality) == 2);
constexpr std::uint16_t jpegSize = 255;
constexpr std::uint16_t jpegQuality = 2;

// The value of each of the four client-side picture settings of
// NET_DVR_ClientSetVideoEffect that resets the live stream's picture.
constexpr std::uint32_t videoEffectReset = 6;

// Calendar time of the playback calls, local time, full year, month from 1.
struct DeviceTime {
    std::uint32_t year;
    std::uint32_t month;
    std::uint32_t day;
    std::uint32_t hour;
    std::uint32_t minute;
    std::uint32_t second;
};
static_assert(sizeof(DeviceTime) == 24);
static_assert(offsetof(DeviceTime, month) == 4);
static_assert(offsetof(DeviceTime, day) == 8);
static_assert(offsetof(DeviceTime, hour) == 12);
static_assert(offsetof(DeviceTime, minute) == 16);
static_assert(offsetof(DeviceTime, second) == 20);

// Control codes of NET_DVR_PlayBackControl (input value 0 for all of them)
// and of NET_DVR_PlayBackControl_V40.
constexpr std::uint32_t playbackStart = 1;
constexpr std::uint32_t playbackPause = 3;
constexpr std::uint32_t playbackResume = 4;
constexpr std::uint32_t playbackFaster = 5;
constexpr std::uint32_t playbackSlower = 6;
constexpr std::uint32_t playbackNormalSpeed = 7;
constexpr std::uint32_t playbackStep = 8;
constexpr std::uint32_t playbackProgress = 13;  // output: a progress figure
constexpr std::uint32_t playbackSeekTime = 26;  // input: a DeviceTime (V40 form)
// A progress figure of this much or more means the range has been played.
constexpr std::uint32_t playbackProgressAtEnd = 100;

// Raw stream data: play handle, data type, bytes, byte count, user value.
// Every stream's first packet is its header.
constexpr std::uint32_t headerDataType = 1;
using RealDataCallback = void(ZV_VENDOR_CALL*)(std::int32_t playHandle, std::uint32_t dataType,
                                               std::uint8_t* buffer, std::uint32_t size,
                                               void* user);

// The host's overlay drawing callback; the plug-in passes it through untouched.
using DrawCallback = void*;

}  // namespace zv::sdk

extern "C" {
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_Init();
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_SetConnectTime(std::uint32_t waitMs,
                                                                  std::uint32_t attempts);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_Cleanup();
ZV_VENDOR_API std::int32_t ZV_VENDOR_CALL NET_DVR_Login_V40(zv::sdk::LoginRequest* request,
                                                            zv::sdk::DeviceInfo* info);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_Logout(std::int32_t userId);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_GetDVRWorkState_V30(std::int32_t userId,
                                                                       void* workState);
ZV_VENDOR_API std::uint32_t ZV_VENDOR_CALL NET_DVR_GetLastError();
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_GetDVRConfig(std::int32_t userId,
                                                                std::uint32_t command,
                                                                std::int32_t channel, void* buffer,
                                                                std::uint32_t bufferSize,
                                                                std::uint32_t* bytesReturned);
ZV_VENDOR_API std::int32_t ZV_VENDOR_CALL NET_DVR_RealPlay_V40(std::int32_t userId,
                                                               zv::sdk::PreviewRequest* request,
                                                               zv::sdk::RealDataCallback callback,
                                                               void* user);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_SetRealDataCallBack(
    std::int32_t playHandle, zv::sdk::RealDataCallback callback, void* user);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_StopRealPlay(std::int32_t playHandle);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_PTZControl(std::int32_t playHandle,
                                                              std::uint32_t command,
                                                              std::uint32_t value);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_PTZPreset(std::int32_t playHandle,
                                                             std::uint32_t command,
                                                             std::uint32_t value);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_PTZCruise(std::int32_t playHandle,
                                                             std::uint32_t command,
                                                             std::uint32_t route,
                                                             std::uint32_t point,
                                                             std::uint32_t value);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_ClientSetVideoEffect(std::int32_t playHandle,
                                                                        std::uint32_t brightness,
                                                                        std::uint32_t contrast,
                                                                        std::uint32_t saturation,
                                                                        std::uint32_t hue);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_RemoteControl(std::int32_t userId,
                                                                 std::uint32_t command, void* input,
                                                                 std::uint32_t inputSize);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_CaptureJPEGPicture(std::int32_t userId,
                                                                      std::int32_t channel,
                                                                      zv::sdk::JpegRequest* request,
                                                                      char* fileName);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_RigisterDrawFun(std::int32_t playHandle,
                                                                   zv::sdk::DrawCallback callback,
                                                                   void* user);
ZV_VENDOR_API std::int32_t ZV_VENDOR_CALL NET_DVR_PlayBackByTime(std::int32_t userId,
                                                                 std::int32_t channel,
                                                                 zv::sdk::DeviceTime* start,
                                                                 zv::sdk::DeviceTime* end,
                                                                 void* window);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_StopPlayBack(std::int32_t playHandle);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_PlayBackControl(std::int32_t playHandle,
                                                                   std::uint32_t code,
                                                                   std::uint32_t inValue,
                                                                   std::uint32_t* outValue);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL
NET_DVR_PlayBackControl_V40(std::int32_t playHandle, std::uint32_t code, void* input,
                            std::uint32_t inputSize, void* output, std::uint32_t* outputSize);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_PlayBackCaptureFile(std::int32_t playHandle,
                                                                       char* fileName);
ZV_VENDOR_API zv::sdk::Bool ZV_VENDOR_CALL NET_DVR_GetPlayBackOsdTime(std::int32_t playHandle,
                                                                      zv::sdk::DeviceTime* time);
}
