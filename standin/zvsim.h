#pragma once
// Control interface of the stand-in vendor libraries, for tests and tools.
//
// The stand-ins start as a simulated device. zvsim_startScript() switches
// them to script mode with an empty log and script: every call is recorded
// with its arguments and a copy of each record or text passed by address (as
// it was at call time), and results and output records come from the script,
// with success as the default. Every entry point takes the same path in both
// modes: it records its call while logging is on, then answers from the
// script in script mode, else as the simulated device. All functions are
// plain C so that they work across module boundaries.
#include <stdint.h>

#if defined(_WIN32)
#if defined(ZVSIM_BUILDING)
#define ZVSIM_API __declspec(dllexport)
#else
#define ZVSIM_API __declspec(dllimport)
#endif
#else
#define ZVSIM_API __attribute__((visibility("default")))
#endif

// Control functions of the stand-in decoding library (PlayCtrl).
#if defined(_WIN32)
#if defined(ZVSIM_BUILDING_DECODER)
#define ZVSIM_DECODER_API __declspec(dllexport)
#else
#define ZVSIM_DECODER_API __declspec(dllimport)
#endif
#else
#define ZVSIM_DECODER_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Modes
ZVSIM_API void zvsim_startScript(void);  // script mode, empty log, empty script
ZVSIM_API void zvsim_simulate(void);     // the simulated device, empty log (not logging) and script

// The call log, in call order across both libraries.
ZVSIM_API int zvsim_callCount(void);
ZVSIM_API const char* zvsim_callName(int call);  // valid until the log is next emptied
ZVSIM_API int zvsim_callArgCount(int call);
// The argument's name as the vendor's declaration gives it ("" outside the call's arguments).
ZVSIM_API const char* zvsim_callArgName(int call, int arg);  // valid while the library is loaded
ZVSIM_API int64_t zvsim_callArg(int call, int arg);
ZVSIM_API int zvsim_callBlobCount(int call);
// Copies blob `blob` of call `call` into out; returns its size, -1 for a null pointer.
ZVSIM_API int zvsim_callBlob(int call, int blob, void* out, int capacity);

// The script. A queued result is used once, before any set result; a keyed
// result applies where the function's key argument matches (the control code
// of the playback controls, the command of the configuration read).
ZVSIM_API void zvsim_setResult(const char* function, int64_t result);
ZVSIM_API void zvsim_setResultFor(const char* function, int64_t key, int64_t result);
ZVSIM_API void zvsim_queueResult(const char* function, int64_t result);
// Bytes the function writes into its output record (the device information
// of a login, the configuration record, a progress figure, a device time).
ZVSIM_API void zvsim_setOutput(const char* function, const void* bytes, int size);
ZVSIM_API void zvsim_setLastError(uint32_t code);

// Resources the stand-ins hold: "login", "live", "playback", "port".
ZVSIM_API int zvsim_openCount(const char* resource);

// Debugger output written by the plug-in.
ZVSIM_API int zvsim_debugText(char* out, int capacity);
ZVSIM_API void zvsim_clearDebugText(void);

// Logging of calls: zvsim_startScript switches it on (bulk runs may switch
// it off), zvsim_simulate switches it off (a test of the simulated device may
// switch it on; the log then grows until the next zvsim_startScript or
// zvsim_simulate), so that long simulated runs keep no log.
ZVSIM_API void zvsim_setLogging(int enabled);

// Live streams. Every open stream of the network library has a delivery
// thread that hands queued packets to the registered raw-data callback
// (packets handed over while none is registered are discarded).
// NET_DVR_StopRealPlay discards what is still queued and joins the thread, so
// no callback runs after it returns. The bytes are copied; a null pointer
// gives `size` zero bytes. Each returns 0 for a play handle that is not open
// and for a stream of the simulated device, which sends its own packets.
ZVSIM_API int zvsim_deliverPacket(int32_t playHandle, uint32_t dataType, const void* bytes,
                                  int size);
// The same packet `count` times in a row (a stop ends the run).
ZVSIM_API int zvsim_deliverPackets(int32_t playHandle, uint32_t dataType, const void* bytes,
                                   int size, int64_t count);
// Blocks until every packet queued so far was handed over (or discarded).
ZVSIM_API int zvsim_waitPackets(int32_t playHandle);

// Decoder ports, in both modes. Ports are numbered from 0 and a freed number
// is given out again; PlayM4_GetPort writes a number only while fewer than
// the port limit are taken (500 after zvsim_startScript and zvsim_simulate).
// Each port's buffer takes input up to the size it was opened with, and its
// decoder thread takes the input from there and hands frames to the decode
// callback while the port plays.
// PlayM4_FreePort discards the port's queued work and joins the thread.
// `info` is read as the library's 20-byte frame information (null: the
// callback gets none). zvsim_deliverFrame hands `data` over as it is, not
// copied: keep it valid until zvsim_waitFrames returns or the port is freed.
// Each returns 0 for a port that is not taken or that the simulated device
// feeds.
ZVSIM_DECODER_API int zvsim_deliverFrame(int32_t port, const void* info, const void* data,
                                         int size);
ZVSIM_DECODER_API int zvsim_waitFrames(int32_t port);  // every frame so far handed over
ZVSIM_DECODER_API void zvsim_setPortLimit(int ports);
// Makes every accepted input decode to this frame (bytes copied); null info: none.
ZVSIM_DECODER_API void zvsim_decodeEachInput(const void* info, const void* data, int size);
// Inputs accepted by PlayM4_InputData, and those the decoder threads took,
// since zvsim_startScript or zvsim_simulate.
ZVSIM_DECODER_API int64_t zvsim_inputAccepted(void);
ZVSIM_DECODER_API int64_t zvsim_inputDecoded(void);

// Frames handed to decode callbacks, in both modes, since zvsim_startScript
// or zvsim_simulate: by the kind of their frame information (types 1, 3 and
// 7 pictures, 100 and 101 audio blocks), and those handed over without it.
typedef struct ZvsimFrameCounts {
    uint64_t pictures;
    uint64_t audioBlocks;
    uint64_t others;
    uint64_t withoutInfo;  // a null info in its place, whatever the frame
} ZvsimFrameCounts;
ZVSIM_DECODER_API void zvsim_frameCounts(ZvsimFrameCounts* counts);
// Two sums of zvsim_frameCounts: all frames, and those without information.
ZVSIM_DECODER_API uint64_t zvsim_framesDelivered(void);
ZVSIM_DECODER_API uint64_t zvsim_nullInfoFramesDelivered(void);
// The frames handed to decode callbacks registered with this user value, on
// the ports freed so far (a port's frames count once it is freed): written
// to counts and forgotten, so a record address used again starts at zero.
// Returns 1 when any were counted, 0 (and zero counts) otherwise.
ZVSIM_DECODER_API int zvsim_takeFrameCounts(const void* user, ZvsimFrameCounts* counts);

// Fault mode, in both modes: at ratePerMillion (0 to 1,000,000; 0, the
// default, is off) each decision point of a kind that is switched on fails
// at random. Decisions come from one generator per object and purpose (a
// login, a live stream's commands, its delivery, a port's calls, its
// frames), seeded from the seed and the object's place among those made
// since the setting, so the same calls in the same order give the same
// faults (across threads, as far as their order allows; the decoding
// library's port requests share one generator). The setting is kept until changed
// (zvsim_startScript and zvsim_simulate keep it); every zvsim_setFaults sets
// the counts to zero and reseeds every generator. The environment can set it
// before the first use: ZVSIM_FAULT_SEED (default 1), ZVSIM_FAULT_RATE and
// ZVSIM_FAULT_KINDS (names, comma-separated, or "all").
// A decision is drawn only for a call that would otherwise succeed.
typedef enum ZvsimFaultKind {
    ZVSIM_FAULT_INPUT = 0,          // "input": PlayM4_InputData refuses the bytes
    ZVSIM_FAULT_PORT = 1,           // "port": PlayM4_GetPort gives no port
    ZVSIM_FAULT_STREAM_OPEN = 2,    // "stream-open": PlayM4_OpenStream fails
    ZVSIM_FAULT_LIVE_OPEN = 3,      // "live-open": NET_DVR_RealPlay_V40 fails
    ZVSIM_FAULT_PLAYBACK_OPEN = 4,  // "playback-open": NET_DVR_PlayBackByTime fails
    // "command": a camera command fails (pan-tilt-zoom, preset, cruise, video
    // effect, remote control, snapshot); NET_DVR_GetLastError then gives
    // ZVSIM_FAULT_ERROR, as after the failed opens.
    ZVSIM_FAULT_COMMAND = 5,
    // "header": a live stream sends its header again, decided once a second
    // of the simulated device's stream (every 25th frame), and before each
    // packet in script mode (the stream's last header).
    ZVSIM_FAULT_HEADER = 6,
    // "quiet": a live stream goes quiet, decided as a header is: it delivers
    // nothing for 1 to 50 frames (or packets) or, one time in 16, for good.
    ZVSIM_FAULT_QUIET = 7,
    ZVSIM_FAULT_NO_INFO = 8,  // "no-info": a frame handed over with a null info
    // The device session's calls, decided by the simulated device alone (script
    // mode scripts their results): "login", NET_DVR_Login_V40 refuses a login
    // it would accept; "work-state", NET_DVR_GetDVRWorkState_V30 fails;
    // "config", NET_DVR_GetDVRConfig fails; "cleanup", NET_DVR_Cleanup fails;
    // "transport", a playback's transport command fails (NET_DVR_PlayBackControl
    // but for its start and progress codes, NET_DVR_PlayBackControl_V40,
    // NET_DVR_PlayBackCaptureFile). NET_DVR_GetLastError then gives
    // ZVSIM_FAULT_ERROR.
    ZVSIM_FAULT_LOGIN = 9,
    ZVSIM_FAULT_WORK_STATE = 10,
    ZVSIM_FAULT_CONFIG = 11,
    ZVSIM_FAULT_CLEANUP = 12,
    ZVSIM_FAULT_TRANSPORT = 13,
    ZVSIM_FAULT_KINDS = 14
} ZvsimFaultKind;
#define ZVSIM_FAULT_ERROR 90u          // the error code of an injected failure
#define ZVSIM_FAULT_ALL_KINDS 0x3FFFu  // one bit per kind: 1u << kind
// The kinds that script mode decides as well.
#define ZVSIM_FAULT_SCRIPTED_KINDS 0x1FFu
#define ZVSIM_FAULT_RATE_MAX 1000000u  // every decision fails
ZVSIM_API void zvsim_setFaults(uint32_t seed, uint32_t ratePerMillion);
ZVSIM_API void zvsim_setFaultKinds(uint32_t kinds);  // default all; kept until changed
ZVSIM_API uint32_t zvsim_faultSeed(void);
ZVSIM_API uint32_t zvsim_faultRate(void);
ZVSIM_API uint32_t zvsim_faultKinds(void);
// Faults of the kind injected since the last zvsim_setFaults; ZVSIM_FAULT_KINDS: all kinds.
ZVSIM_API uint64_t zvsim_faultCount(int kind);
ZVSIM_API const char* zvsim_faultName(int kind);  // null outside the kinds

// Non-zero while the calling thread runs stand-in code (not a callback into
// the plug-in), so that allocation counters can leave the stand-ins out.
ZVSIM_API int zvsim_inStandin(void);

#ifdef __cplusplus
}

#include <stdexcept>
#include <string>
#include <vector>

namespace zvsim {

// One call of the log, as the recorder keeps it and tests read it.
struct Call {
    std::string name;
    std::vector<std::string> argNames;  // beside args, one for each
    std::vector<int64_t> args;
    std::vector<std::vector<unsigned char>> blobs;
    std::vector<bool> blobIsNull;

    // The argument the vendor's declaration names so (addresses as numbers);
    // throws std::out_of_range, naming the call, when it has none of that name.
    int64_t arg(const std::string& argName) const {
        for (size_t k = 0; k < argNames.size(); ++k)
            if (argNames[k] == argName) return args[k];
        throw std::out_of_range(name + " has no argument " + argName);
    }
};

inline Call call(int index) {
    Call c;
    c.name = zvsim_callName(index);
    for (int k = 0; k < zvsim_callArgCount(index); ++k) {
        c.argNames.emplace_back(zvsim_callArgName(index, k));
        c.args.push_back(zvsim_callArg(index, k));
    }
    for (int k = 0; k < zvsim_callBlobCount(index); ++k) {
        const int size = zvsim_callBlob(index, k, nullptr, 0);
        std::vector<unsigned char> bytes(size > 0 ? static_cast<size_t>(size) : 0);
        if (size > 0) zvsim_callBlob(index, k, bytes.data(), size);
        c.blobs.push_back(std::move(bytes));
        c.blobIsNull.push_back(size < 0);
    }
    return c;
}

inline std::vector<Call> calls() {
    std::vector<Call> all;
    for (int i = 0; i < zvsim_callCount(); ++i) all.push_back(call(i));
    return all;
}

inline std::vector<Call> callsOf(const std::string& name) {
    std::vector<Call> some;
    for (int i = 0; i < zvsim_callCount(); ++i)
        if (name == zvsim_callName(i)) some.push_back(call(i));
    return some;
}

inline std::vector<std::string> callNames() {
    std::vector<std::string> names;
    for (int i = 0; i < zvsim_callCount(); ++i) names.emplace_back(zvsim_callName(i));
    return names;
}

inline std::string debugText() {
    const int size = zvsim_debugText(nullptr, 0);
    std::string text(static_cast<size_t>(size), '\0');
    zvsim_debugText(text.data(), size);
    return text;
}

template <typename Record>
void setOutput(const char* function, const Record& record) {
    zvsim_setOutput(function, &record, static_cast<int>(sizeof(record)));
}

}  // namespace zvsim
#endif
