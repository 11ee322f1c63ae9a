/*
 * zvplugin.h - the interface of zvPlugin.dll, a 32-bit Windows plug-in that
 * gives a video-surveillance host the network cameras and recorders of one
 * vendor.
 *
 * The plug-in exports 27 plain C functions under their undecorated names
 * (net_...), caller-cleans (__cdecl). Link against the import library, or
 * load the DLL and resolve each export with GetProcAddress into the
 * function-pointer type declared beside it (ZvNet...Fn).
 *
 * This header stands alone: it includes only <stddef.h> and <stdint.h> and
 * compiles as C89, C99, C11, C++98, C++11 and later. Because it needs
 * <stdint.h>, the supported compilers are Visual C++ 2010 and later, GCC,
 * Clang and mingw-w64.
 *
 * Widths: on the 32-bit product every argument, result, handle, address and
 * callback argument is 32 bits wide. On a 64-bit build (the project's own
 * native tests) handles, addresses and user values are pointer-sized.
 */
#ifndef ZVPLUGIN_H
#define ZVPLUGIN_H

#include <stddef.h>
#include <stdint.h>

/* The version of the plug-in this header belongs to; the DLL's version
 * resource carries the same numbers. ZVPLUGIN_VERSION_NUMBER is one
 * comparable number, 0xMMmmpp (1.2.0 is 0x010200); ZVPLUGIN_AT_LEAST tests it,
 * also in #if: #if ZVPLUGIN_AT_LEAST(1, 2, 0) ... #endif */
#define ZVPLUGIN_VERSION_MAJOR 1
#define ZVPLUGIN_VERSION_MINOR 2
#define ZVPLUGIN_VERSION_PATCH 0
#define ZVPLUGIN_VERSION_STRING "1.2.0"
#define ZVPLUGIN_VERSION_NUMBER 0x010200L
#define ZVPLUGIN_AT_LEAST(major, minor, patch) \
    (ZVPLUGIN_VERSION_NUMBER >= ((major)*0x10000L + (minor)*0x100L + (patch)))

/* Calling conventions: the exports are caller-cleans, the host's frame
 * callback is callee-cleans like the vendor library's callbacks. Other
 * targets have a single convention. */
#if defined(_WIN32) && !defined(_WIN64)
#define ZV_CDECL __cdecl
#define ZV_STDCALL __stdcall
#else
#define ZV_CDECL
#define ZV_STDCALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Results -------------------------------------------------------------
 * Every export reports failure by its result, in one of these families. The
 * exports are declared to return int; the constants name its values. */

/* 0 / -1: net_hello, net_realPtzControl, net_rigisterDrawFun; with the
 * additions below for net_deviceQuery, net_remoteControl and net_realCapture.
 * net_realCapture also answers a positive number: the vendor library's own
 * error code for a refused snapshot. */
enum ZvResult {
    ZV_DONE = 0,
    ZV_FAILED = -1,
    ZV_BUFFER_TOO_SMALL = 1,   /* net_deviceQuery: grow the buffer, ask again */
    ZV_LEVEL_OUT_OF_RANGE = -2 /* net_remoteControl: level step not 1 to 10 */
};

/* The seven playback transport exports (net_archivePlay, Pause, PlayFast,
 * PlaySlow, Step, Seek, CapPic). */
enum ZvTransportResult {
    ZV_TRANSPORT_ACCEPTED = 0,
    ZV_TRANSPORT_REFUSED = 1,  /* the vendor library refused the command */
    ZV_TRANSPORT_NOT_SENT = -1 /* no usable handle (or argument): not sent */
};

/* The vendor library's truth value, passed on by net_uninit and
 * net_realPtzPresetAndCruise: 0 is refusal, ANY non-zero value is success.
 * Unlike every other family, success is not 0. */
enum ZvTruthResult { ZV_TRUTH_REFUSED = 0 };

/* net_archiveGetCurPlayTime: seconds since 1970, or this for no position. */
enum ZvPositionResult { ZV_POSITION_UNKNOWN = 0 };

/* net_init, net_archiveClose, net_archiveGetState, net_archiveSetState. */
enum ZvAlwaysZeroResult { ZV_ALWAYS_ZERO = 0 };

/* The open status that net_realOpen writes through its status argument. */
enum ZvOpenStatus {
    ZV_OPEN_DONE = 0,     /* opened: the export returns the stream handle */
    ZV_OPEN_NOTHING = -1, /* nothing opened: null login, or no memory */
    ZV_OPEN_REFUSED = 2   /* the vendor library refused the live stream */
};

/* ---- Handles ---------------------------------------------------------------
 * Opaque 32-bit values, never null, that name the plug-in's records; the host
 * only holds them. A handle that is closed, never opened or of the other kind
 * gets the result of a null handle (an error line in the field log names it),
 * also when a later open has been given the same memory. */
typedef struct ZvDeviceLogin ZvDeviceLogin;   /* net_login .. net_logout */
typedef struct ZvStreamHandle ZvStreamHandle; /* an opening export .. its close */

/* ---- Frames ----------------------------------------------------------------
 * The values of FrameDescriptor.mediaKind. */
enum ZvMediaKind {
    ZV_MEDIA_OTHER = 0, /* a frame type the plug-in does not know */
    ZV_MEDIA_AUDIO = 1,
    ZV_MEDIA_PICTURE = 100
};

/* One decoded picture or audio block. It and the data it points to are valid
 * only while the frame callback runs: copy what you keep. Twelve 32-bit
 * words (48 bytes) on the 32-bit product; on a 64-bit build the four address
 * words are pointer-sized. */
typedef struct FrameDescriptor {
    uint32_t timeStamp;  /* the decoder's time stamp */
    uint32_t reserved;   /* always 0 */
    uint32_t frameRate;  /* the decoder's frame rate */
    uint32_t mediaKind;  /* ZV_MEDIA_PICTURE, ZV_MEDIA_AUDIO or ZV_MEDIA_OTHER */
    int32_t width;       /* pictures: width in pixels; otherwise 0 */
    int32_t height;      /* pictures: height in pixels; otherwise 0 */
    int32_t pitchY;      /* pictures: bytes per row of the Y plane (= width) */
    int32_t pitchUV;     /* pictures: bytes per row of each chroma plane (= width / 2) */
    uintptr_t planeY;    /* the decoded bytes, for every kind; pictures: the Y plane */
    uintptr_t planeU;    /* planar pictures: the U plane; otherwise 0 */
    uintptr_t planeV;    /* planar pictures: the V plane; audio: the BYTE COUNT */
    uintptr_t audioData; /* audio: the decoded bytes; otherwise 0 */
} FrameDescriptor;

/* The layout of the 32-bit product, checked where the language can. */
#if defined(__cplusplus)
#if __cplusplus >= 201103L || (defined(_MSC_VER) && _MSC_VER >= 1600)
#define ZVPLUGIN_LAYOUT_CHECK_(condition) \
    static_assert(condition, "zvplugin.h: frame descriptor layout")
#endif
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define ZVPLUGIN_LAYOUT_CHECK_(condition) \
    _Static_assert(condition, "zvplugin.h: frame descriptor layout")
#endif
#ifdef ZVPLUGIN_LAYOUT_CHECK_
ZVPLUGIN_LAYOUT_CHECK_(sizeof(void*) != 4 || sizeof(FrameDescriptor) == 48);
ZVPLUGIN_LAYOUT_CHECK_(sizeof(void*) != 4 || offsetof(FrameDescriptor, reserved) == 4);
ZVPLUGIN_LAYOUT_CHECK_(sizeof(void*) != 4 || offsetof(FrameDescriptor, frameRate) == 8);
ZVPLUGIN_LAYOUT_CHECK_(sizeof(void*) != 4 || offsetof(FrameDescriptor, mediaKind) == 12);
ZVPLUGIN_LAYOUT_CHECK_(sizeof(void*) != 4 || offsetof(FrameDescriptor, width) == 16);
ZVPLUGIN_LAYOUT_CHECK_(sizeof(void*) != 4 || offsetof(FrameDescriptor, height) == 20);
ZVPLUGIN_LAYOUT_CHECK_(sizeof(void*) != 4 || offsetof(FrameDescriptor, pitchY) == 24);
ZVPLUGIN_LAYOUT_CHECK_(sizeof(void*) != 4 || offsetof(FrameDescriptor, pitchUV) == 28);
ZVPLUGIN_LAYOUT_CHECK_(sizeof(void*) != 4 || offsetof(FrameDescriptor, planeY) == 32);
ZVPLUGIN_LAYOUT_CHECK_(sizeof(void*) != 4 || offsetof(FrameDescriptor, planeU) == 36);
ZVPLUGIN_LAYOUT_CHECK_(sizeof(void*) != 4 || offsetof(FrameDescriptor, planeV) == 40);
ZVPLUGIN_LAYOUT_CHECK_(sizeof(void*) != 4 || offsetof(FrameDescriptor, audioData) == 44);
#undef ZVPLUGIN_LAYOUT_CHECK_
#endif

/* The host's decoded-frame callback (callee-cleans). Threads: it runs on the
 * decoding library's thread of the stream, never on the host's own, once per
 * decoded frame, with the userData given at open; its result is ignored. A
 * frame the decoding library hands over without frame information is not
 * delivered (the stream's statistics in the field log count it).
 * While it runs, that stream's decoding waits. When net_realClose returns, no
 * callback of that stream is running and none will start. Called from inside
 * the stream's own frame callback, net_realClose returns at once: no frame
 * callback of that stream starts after the running one returns, and the
 * plug-in stops the stream on a thread of its own. It must not throw a C++
 * exception or raise an SEH exception: neither is caught. */
typedef void(ZV_STDCALL* ZvFrameCallback)(const FrameDescriptor* frame, void* userData);

/* ---- Frame: start, stop, name ----------------------------------------------
 * net_init comes before every export that reaches the vendor library;
 * net_uninit ends its use and closes nothing still open. net_vendorGet returns
 * the constant text "zv", the same pointer every time, owned by the plug-in:
 * never free or change it. */
int ZV_CDECL net_init(void);   /* ZV_ALWAYS_ZERO */
int ZV_CDECL net_uninit(void); /* truth value */
const char* ZV_CDECL net_vendorGet(void);
typedef int(ZV_CDECL* ZvNetInitFn)(void);
typedef int(ZV_CDECL* ZvNetUninitFn)(void);
typedef const char*(ZV_CDECL* ZvNetVendorGetFn)(void);

/* ---- Device: login, probe, catalogue ----------------------------------------
 * Ownership: net_login returns a new login handle (null on failure); hand it
 * back exactly once to net_logout, which frees it - after closing the streams
 * opened through it. Texts are read during the call only.
 * Threads: every export runs on the calling thread and blocks as long as its
 * vendor call does (a login until the device answers).
 *
 * The catalogue (net_deviceQuery): XML text in the XML-RPC value encoding,
 * copied into the host's buffer WITHOUT a terminator, its byte count stored
 * through length (when not null). Result ZV_DONE, ZV_BUFFER_TOO_SMALL (buffer
 * and length untouched: grow the buffer and ask again) or ZV_FAILED. The text
 * has no XML declaration, and channel names are GBK bytes (code page 936),
 * not UTF-8: decode them as GBK, or put a declaration naming GBK in front of
 * the text for a parser that knows that encoding. */
ZvDeviceLogin* ZV_CDECL net_login(const char* address, const char* userName, const char* password);
void ZV_CDECL net_logout(ZvDeviceLogin* login);
int ZV_CDECL net_hello(ZvDeviceLogin* login); /* ZV_DONE / ZV_FAILED */
int ZV_CDECL net_deviceQuery(ZvDeviceLogin* login, int32_t unused2, int32_t unused3,
                             int32_t unused4, char* buffer, uint32_t capacity, uint32_t* length);
typedef ZvDeviceLogin*(ZV_CDECL* ZvNetLoginFn)(const char* address, const char* userName,
                                               const char* password);
typedef void(ZV_CDECL* ZvNetLogoutFn)(ZvDeviceLogin* login);
typedef int(ZV_CDECL* ZvNetHelloFn)(ZvDeviceLogin* login);
typedef int(ZV_CDECL* ZvNetDeviceQueryFn)(ZvDeviceLogin* login, int32_t unused2, int32_t unused3,
                                          int32_t unused4, char* buffer, uint32_t capacity,
                                          uint32_t* length);

/* ---- Live view and camera control -----------------------------------------
 * Ownership: net_realOpen and net_realOpenXlate return a new stream handle
 * (null on failure); hand it to the camera-control exports and finally, once,
 * to net_realClose - never to net_archiveClose. The window, userData and the
 * callbacks stay the host's.
 * Threads: the exports run on the calling thread. With a frame callback,
 * frames arrive on the decoding library's thread (see ZvFrameCallback); the
 * drawing callback given to net_rigisterDrawFun is called by the vendor
 * library on a thread of its own, in the form its own documentation gives.
 * No callback of a stream runs after net_realClose has returned.
 * Results: open status ZvOpenStatus; net_realPtzControl and
 * net_rigisterDrawFun ZV_DONE / ZV_FAILED; net_realPtzPresetAndCruise a truth
 * value; net_remoteControl ZV_DONE / ZV_FAILED / ZV_LEVEL_OUT_OF_RANGE;
 * net_realCapture ZV_DONE / ZV_FAILED / the vendor's error code. */
ZvStreamHandle* ZV_CDECL net_realOpen(ZvDeviceLogin* login, int32_t channel, int32_t unused3,
                                      void* window, ZvFrameCallback frameCallback, int32_t unused6,
                                      int32_t* status, void* userData);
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
typedef ZvStreamHandle*(ZV_CDECL* ZvNetRealOpenFn)(ZvDeviceLogin* login, int32_t channel,
                                                   int32_t unused3, void* window,
                                                   ZvFrameCallback frameCallback, int32_t unused6,
                                                   int32_t* status, void* userData);
typedef ZvStreamHandle*(ZV_CDECL* ZvNetRealOpenXlateFn)(
    ZvDeviceLogin* login, int32_t channel, int32_t unused3, void* window, int32_t unused5,
    int32_t unused6, int32_t unused7, int32_t unused8, int32_t unused9, int32_t unused10,
    int32_t unused11, int32_t unused12, int32_t unused13, int32_t unused14, void* userData);
typedef void(ZV_CDECL* ZvNetRealCloseFn)(ZvStreamHandle* stream);
typedef int(ZV_CDECL* ZvNetRealPtzControlFn)(ZvStreamHandle* stream, int32_t code, int32_t value);
typedef int(ZV_CDECL* ZvNetRealPtzPresetAndCruiseFn)(int32_t unused1, ZvStreamHandle* stream,
                                                     int32_t selector, int32_t code, int32_t value,
                                                     int32_t cruiseRoute, int32_t cruisePoint);
typedef int(ZV_CDECL* ZvNetRemoteControlFn)(ZvDeviceLogin* login, ZvStreamHandle* stream,
                                            int32_t type, int32_t target, int32_t unused5,
                                            int32_t levelStep);
typedef int(ZV_CDECL* ZvNetRealCaptureFn)(ZvDeviceLogin* login, ZvStreamHandle* stream,
                                          const char* fileName, int32_t channel);
typedef int(ZV_CDECL* ZvNetRigisterDrawFunFn)(ZvStreamHandle* stream, void* drawCallback,
                                              void* drawUser);

/* ---- Playback ----------------------------------------------------------------
 * Ownership: net_archiveOpen returns a new stream handle (null on failure);
 * hand it to the transport exports and finally, once, to net_archiveClose -
 * never to net_realClose. The vendor library draws into the window; the
 * frame callback and userData are accepted but never called or read.
 * Threads: the exports run on the calling thread; playback calls nothing
 * back. Do not use a handle in another call while or after it is closed.
 * Results: the transport exports ZvTransportResult; net_archiveClose,
 * net_archiveGetState and net_archiveSetState ZV_ALWAYS_ZERO;
 * net_archiveGetCurPlayTime seconds since 1970 or ZV_POSITION_UNKNOWN. */
ZvStreamHandle* ZV_CDECL net_archiveOpen(ZvDeviceLogin* login, const char* channel, int32_t unused3,
                                         uint32_t startTime, uint32_t endTime, void* window,
                                         ZvFrameCallback frameCallback, int32_t unused8,
                                         void* userData);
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
typedef ZvStreamHandle*(ZV_CDECL* ZvNetArchiveOpenFn)(ZvDeviceLogin* login, const char* channel,
                                                      int32_t unused3, uint32_t startTime,
                                                      uint32_t endTime, void* window,
                                                      ZvFrameCallback frameCallback,
                                                      int32_t unused8, void* userData);
typedef int(ZV_CDECL* ZvNetArchiveCloseFn)(ZvStreamHandle* stream);
typedef int(ZV_CDECL* ZvNetArchiveSeekFn)(ZvStreamHandle* stream, int32_t seekTime);
typedef int(ZV_CDECL* ZvNetArchiveGetStateFn)(void);
typedef int(ZV_CDECL* ZvNetArchiveSetStateFn)(void);
typedef int(ZV_CDECL* ZvNetArchivePlayFn)(ZvStreamHandle* stream);
typedef int(ZV_CDECL* ZvNetArchivePauseFn)(ZvStreamHandle* stream);
typedef int(ZV_CDECL* ZvNetArchivePlayFastFn)(ZvStreamHandle* stream);
typedef int(ZV_CDECL* ZvNetArchivePlaySlowFn)(ZvStreamHandle* stream);
typedef int(ZV_CDECL* ZvNetArchiveStepFn)(ZvStreamHandle* stream);
typedef int(ZV_CDECL* ZvNetArchiveCapPicFn)(ZvStreamHandle* stream, const char* fileName);
typedef int(ZV_CDECL* ZvNetArchiveGetCurPlayTimeFn)(ZvStreamHandle* stream);

#ifdef __cplusplus
}
#endif

#endif /* ZVPLUGIN_H */
