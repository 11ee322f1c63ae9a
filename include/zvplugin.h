#pragma once
// zvPlugin's interface as the host sees it: 27 caller-cleans C functions,
// exported by undecorated name. Every argument and result is 32 bits wide on
// the 32-bit Windows product; on a 64-bit build the handles, addresses and
// user values are pointer-sized.
#include <stddef.h>
#include <stdint.h>

#include "plugin/callconv.h"

// Opaque handles: the plug-in allocates, fills and frees both records.
typedef struct ZvDeviceLogin ZvDeviceLogin;
typedef struct ZvStreamHandle ZvStreamHandle;

// One decoded picture or audio block, valid only while the frame callback runs.
// Twelve 32-bit words (48 bytes) on the 32-bit product, whose layout this is;
// on a 64-bit build the four address words (planeY, planeU, planeV, audioData)
// and the callback's userData are pointer-sized.
typedef struct FrameDescriptor {
    uint32_t timeStamp;
    uint32_t reserved;   // always 0
    uint32_t frameRate;
    uint32_t mediaKind;  // 100 picture, 1 audio, 0 other
    int32_t width;
    int32_t height;
    int32_t pitchY;
    int32_t pitchUV;
    uintptr_t planeY;    // the decoded bytes, for every kind
    uintptr_t planeU;    // planar pictures: the third stored plane
    uintptr_t planeV;    // planar pictures: the second stored plane; audio: byte count
    uintptr_t audioData; // audio: the decoded bytes
} FrameDescriptor;

#ifdef __cplusplus
static_assert(sizeof(void*) != 4 || sizeof(FrameDescriptor) == 48, "frame descriptor layout");
static_assert(sizeof(void*) != 4 || offsetof(FrameDescriptor, reserved) == 4, "frame descriptor layout");
static_assert(sizeof(void*) != 4 || offsetof(FrameDescriptor, frameRate) == 8, "frame descriptor layout");
static_assert(sizeof(void*) != 4 || offsetof(FrameDescriptor, mediaKind) == 12, "frame descriptor layout");
static_assert(sizeof(void*) != 4 || offsetof(FrameDescriptor, width) == 16, "frame descriptor layout");
static_assert(sizeof(void*) != 4 || offsetof(FrameDescriptor, height) == 20, "frame descriptor layout");
static_assert(sizeof(void*) != 4 || offsetof(FrameDescriptor, pitchY) == 24, "frame descriptor layout");
static_assert(sizeof(void*) != 4 || offsetof(FrameDescriptor, pitchUV) == 28, "frame descriptor layout");
static_assert(sizeof(void*) != 4 || offsetof(FrameDescriptor, planeY) == 32, "frame descriptor layout");
static_assert(sizeof(void*) != 4 || offsetof(FrameDescriptor, planeU) == 36, "frame descriptor layout");
static_assert(sizeof(void*) != 4 || offsetof(FrameDescriptor, planeV) == 40, "frame descriptor layout");
static_assert(sizeof(void*) != 4 || offsetof(FrameDescriptor, audioData) == 44, "frame descriptor layout");
#endif

// The host's decoded-frame callback (callee-cleans, like the vendor's callbacks).
typedef void(ZV_STDCALL* ZvFrameCallback)(const FrameDescriptor* frame, void* userData);

#ifdef __cplusplus
extern "C" {
#endif

// Frame
int ZV_CDECL net_init(void);
int ZV_CDECL net_uninit(void);
const char* ZV_CDECL net_vendorGet(void);

// Device
ZvDeviceLogin* ZV_CDECL net_login(const char* address, const char* userName, const char* password);
void ZV_CDECL net_logout(ZvDeviceLogin* login);
int ZV_CDECL net_hello(ZvDeviceLogin* login);
int ZV_CDECL net_deviceQuery(ZvDeviceLogin* login, int32_t unused2, int32_t unused3,
                             int32_t unused4, char* buffer, uint32_t capacity, uint32_t* length);

// Live view
ZvStreamHandle* ZV_CDECL net_realOpen(ZvDeviceLogin* login, int32_t channel, int32_t unused3,
                                      void* window, ZvFrameCallback frameCallback,
                                      int32_t unused6, int32_t* status, void* userData);
ZvStreamHandle* ZV_CDECL net_realOpenXlate(ZvDeviceLogin* login, int32_t channel, int32_t unused3,
                                           void* window, int32_t unused5, int32_t unused6,
                                           int32_t unused7, int32_t unused8, int32_t unused9,
                                           int32_t unused10, int32_t unused11, int32_t unused12,
                                           int32_t unused13, int32_t unused14, void* userData);
void ZV_CDECL net_realClose(ZvStreamHandle* stream);
int ZV_CDECL net_realPtzControl(ZvStreamHandle* stream, int32_t code, int32_t value);
int ZV_CDECL net_realPtzPresetAndCruise(int32_t unused1, ZvStreamHandle* stream, int32_t selector,
                                        int32_t code, int32_t value, int32_t cruiseRoute,
                                        int32_t cruisePoint);
int ZV_CDECL net_remoteControl(ZvDeviceLogin* login, ZvStreamHandle* stream, int32_t type,
                               int32_t target, int32_t unused5, int32_t levelStep);
int ZV_CDECL net_realCapture(ZvDeviceLogin* login, ZvStreamHandle* stream, const char* fileName,
                             int32_t channel);
int ZV_CDECL net_rigisterDrawFun(ZvStreamHandle* stream, void* drawCallback, void* drawUser);

// Playback
ZvStreamHandle* ZV_CDECL net_archiveOpen(ZvDeviceLogin* login, const char* channel,
                                         int32_t unused3, uint32_t startTime, uint32_t endTime,
                                         void* window, ZvFrameCallback frameCallback,
                                         int32_t unused8, void* userData);
int ZV_CDECL net_archiveClose(ZvStreamHandle* stream);
int ZV_CDECL net_archiveSeek(ZvStreamHandle* stream, int32_t seekTime);
int ZV_CDECL net_archiveGetState(void);
int ZV_CDECL net_archiveSetState(void);
int ZV_CDECL net_archivePlay(ZvStreamHandle* stream);
int ZV_CDECL net_archivePause(ZvStreamHandle* stream);
int ZV_CDECL net_archivePlayFast(ZvStreamHandle* stream);
int ZV_CDECL net_archivePlaySlow(ZvStreamHandle* stream);
int ZV_CDECL net_archiveStep(ZvStreamHandle* stream);
int ZV_CDECL net_archiveCapPic(ZvStreamHandle* stream, const char* fileName);
int ZV_CDECL net_archiveGetCurPlayTime(ZvStreamHandle* stream);

#ifdef __cplusplus
}
#endif
