#pragma once
// The simulated device: what the stand-in libraries do when no test script
// is set. Each stand-in entry point hands its arguments here unchanged.
#include "core/sdk/hcnetsdk.h"
#include "core/sdk/playctrl.h"

namespace zvsim::sim {

using zv::decoder::DecodeCallback;
using zv::sdk::Bool;
using zv::sdk::DeviceInfo;
using zv::sdk::DeviceTime;
using zv::sdk::DrawCallback;
using zv::sdk::JpegRequest;
using zv::sdk::LoginRequest;
using zv::sdk::PreviewRequest;
using zv::sdk::RealDataCallback;

// Network library: start, login and device queries.
Bool init();
Bool setConnectTime(std::uint32_t waitMs, std::uint32_t attempts);
Bool cleanup();
std::int32_t login(LoginRequest* request, DeviceInfo* info);
Bool logout(std::int32_t userId);
Bool workState(std::int32_t userId, void* state);
std::uint32_t lastError();
Bool getConfig(std::int32_t userId, std::uint32_t command, std::int32_t channel, void* buffer,
               std::uint32_t bufferSize, std::uint32_t* bytesReturned);

// Network library: live streams and camera control.
std::int32_t realPlay(std::int32_t userId, PreviewRequest* request, RealDataCallback callback,
                      void* user);
Bool setRealDataCallback(std::int32_t playHandle, RealDataCallback callback, void* user);
Bool stopRealPlay(std::int32_t playHandle);
Bool ptzControl(std::int32_t playHandle, std::uint32_t command, std::uint32_t value);
Bool ptzPreset(std::int32_t playHandle, std::uint32_t command, std::uint32_t value);
Bool ptzCruise(std::int32_t playHandle, std::uint32_t command, std::uint32_t route,
               std::uint32_t point, std::uint32_t value);
Bool clientSetVideoEffect(std::int32_t playHandle, std::uint32_t brightness, std::uint32_t contrast,
                          std::uint32_t saturation, std::uint32_t hue);
Bool remoteControl(std::int32_t userId, std::uint32_t command, void* input,
                   std::uint32_t inputSize);
Bool captureJpeg(std::int32_t userId, std::int32_t channel, JpegRequest* request, char* fileName);
Bool registerDrawCallback(std::int32_t playHandle, DrawCallback callback, void* user);

// Network library: playback.
std::int32_t playBackByTime(std::int32_t userId, std::int32_t channel, DeviceTime* start,
                            DeviceTime* end, void* window);
Bool stopPlayBack(std::int32_t playHandle);
Bool playBackControl(std::int32_t playHandle, std::uint32_t code, std::uint32_t inValue,
                     std::uint32_t* outValue);
Bool playBackControlV40(std::int32_t playHandle, std::uint32_t code, void* input,
                        std::uint32_t inputSize, void* output, std::uint32_t* outputSize);
Bool playBackCaptureFile(std::int32_t playHandle, char* fileName);
Bool playBackOsdTime(std::int32_t playHandle, DeviceTime* time);

// Decoding library.
Bool getPort(std::int32_t* port);
Bool setStreamOpenMode(std::int32_t port, std::uint32_t mode);
Bool openStream(std::int32_t port, std::uint8_t* header, std::uint32_t headerSize,
                std::uint32_t bufferSize);
Bool setDecodeStreams(std::int32_t port, std::uint32_t streams);
Bool setDecodeCallback(std::int32_t port, DecodeCallback callback, void* user);
Bool play(std::int32_t port, void* window);
Bool inputData(std::int32_t port, std::uint8_t* data, std::uint32_t size);
Bool stop(std::int32_t port);
Bool closeStream(std::int32_t port);
Bool freePort(std::int32_t port);

}  // namespace zvsim::sim
