// Fuzzes a live stream with the field log at trace: net_realOpen (decoded for
// a frame callback) or net_realOpenXlate, against refused opens, no decoder
// port, refused decoder streams and refused input, then a program of stream
// packets (headers and data of any type and bytes), decoded frames with any
// frame information or none, and camera commands with any codes, values,
// level steps and file names, and the close, with the field log at a level the
// input chooses. A model written here says what each camera command returns
// and what the vendor library receives. Every frame with information reaches
// the frame callback once, described by its kind, and none after the close;
// nothing stays open; every log line is one line of printable ASCII within the
// line limit and never holds the password, and with the log off there is none.
//
// The target links the plug-in's code itself rather than the shared library,
// so that each run can put its own log level in force: a run at trace costs
// about twice one with the log off.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/log/field_log.h"
#include "core/sdk/hcnetsdk.h"
#include "core/sdk/playctrl.h"
#include "fuzz/fuzz_input.h"
#include "standin/zvsim.h"
#include "zvplugin.h"

namespace {

using zvfuzz::CallWatch;
using zvfuzz::Input;

constexpr std::size_t lineLimit = 1024;  // bytes of a log line, its line feed included
const char* const password = "pw-7f3e-never-logged";

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "live fuzz: %s\n", what.c_str());
    std::abort();
}

// What the frame callback saw. It runs on the decoder's thread while the
// fuzzer's thread waits for that port's frames.
struct Seen {
    int frames = 0;
    FrameDescriptor last{};
    void* userData = nullptr;
};
Seen seen;

void ZV_STDCALL onFrame(const FrameDescriptor* frame, void* userData) {
    ++seen.frames;
    seen.last = *frame;
    seen.userData = userData;
}

void* const hostUser = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x5eed));

std::uint32_t mediaKindOf(std::int32_t frameType) {
    switch (frameType) {
    case zv::decoder::pictureFrame:
    case zv::decoder::planarPictureFrame:
    case zv::decoder::otherPictureFrame: return ZV_MEDIA_PICTURE;
    case zv::decoder::audioFrame:
    case zv::decoder::otherAudioFrame: return ZV_MEDIA_AUDIO;
    default: return ZV_MEDIA_OTHER;
    }
}

// The camera commands' vendor codes, as the host's documents list them.
constexpr std::uint32_t ptzCommands[] = {21, 22, 23, 24, 25, 25, 26, 27,
                                         28, 11, 12, 13, 14, 15, 16};
std::uint32_t presetCruiseCommand(std::int32_t code) {
    static const std::int32_t pairs[][2] = {{15, 8},  {16, 9},  {17, 39}, {19, 37}, {20, 38},
                                            {21, 33}, {22, 32}, {23, 31}, {24, 30}, {25, 43}};
    for (const auto& pair : pairs)
        if (pair[0] == code) return static_cast<std::uint32_t>(pair[1]);
    return static_cast<std::uint32_t>(code);
}
constexpr std::uint32_t imageLevels[] = {0, 25, 50, 75, 100, 128, 160, 192, 224, 255};

// The first call of the name must carry these arguments (by their names).
void expectCall(const std::vector<zvsim::Call>& calls, const char* name,
                const std::vector<std::pair<const char*, std::int64_t>>& args) {
    for (const zvsim::Call& call : calls) {
        if (call.name != name) continue;
        for (const auto& [argName, value] : args)
            if (call.arg(argName) != value)
                fault(std::string("a wrong ") + argName + " of " + name);
        return;
    }
    fault(std::string("no call of ") + name);
}

void expectNoCamera(const std::vector<zvsim::Call>& calls) {
    for (const zvsim::Call& call : calls)
        if (call.name.rfind("NET_DVR_", 0) == 0 && call.name != "NET_DVR_GetLastError")
            fault("a refused command reached the vendor: " + call.name);
}

// `inputHasPassword`: the fuzzer copied the password into the input, whose
// bytes the log may show.
void checkLog(const std::string& log, bool inputHasPassword) {
    std::size_t lineStart = 0;
    while (lineStart < log.size()) {
        const std::size_t end = log.find('\n', lineStart);
        if (end == std::string::npos) fault("a log line without its line feed");
        if (end - lineStart + 1 > lineLimit) fault("a log line past the limit");
        for (std::size_t i = lineStart; i < end; ++i)
            if (static_cast<unsigned char>(log[i]) < 0x20 ||
                static_cast<unsigned char>(log[i]) >= 0x7F)
                fault("a log line with a byte that is not printable ASCII");
        lineStart = end + 1;
    }
    if (!inputHasPassword && log.find(password) != std::string::npos)
        fault("the password in the log");
}

}  // namespace

namespace {
// One login for the whole run: live streams and camera commands only pass
// its vendor session on, and the login targets cover the login itself.
ZvDeviceLogin* login = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Read at the first export call; each run then puts its own level in force.
    setenv("ZV_LOG", "trace", 1);
    unsetenv("ZV_LOG_FILE");
    unsetenv("ZV_LOG_MAX_KB");
    zvsim_startScript();
    login = net_login("zv://192.0.2.10:8000", "u", password);
    if (login == nullptr) fault("no login");
    return 0;
}

// Input: [0] flags (bit 0 decoded for a frame callback, 1 a refused open, 2 no status output,
// 3 no decoder port, 4 refused decoder streams, 5 and 7 together the first input refused once,
// 6 the stream-data callback refused), [1..4] the channel, [5] vendor results of the camera
// commands (one bit each: motion, preset, cruise, image, capture, drawing), [6..9] the vendor's
// error code, [10] bits 0-3 the number of steps (up to 15; a program also ends with its input),
// bits 4-5 the log level (off, trace, error, info), then each step's code and operands (see below).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t flags = in.byte();
    const std::int32_t channel = in.signedWord();
    const std::uint8_t results = in.byte();
    const std::uint32_t errorCode = in.word();
    const std::uint8_t program = in.byte();
    const int steps = program % 16;
    static const char* const levels[] = {"off", "trace", "error", "info"};
    const char* const level = levels[(program >> 4) & 3];
    zv::log::apply(zv::log::settingsFrom(level, nullptr, nullptr));
    const bool decoded = (flags & 1) != 0;
    const bool openRefused = (flags & 2) != 0;
    const bool noStatus = (flags & 4) != 0;
    const bool noPort = (flags & 8) != 0;
    const bool streamRefused = (flags & 16) != 0;
    // A refused input is offered again after 10 ms: rare, so that it does not
    // set the pace of the whole run.
    const bool inputRefused = (flags & 0xA0) == 0xA0;
    auto vendorResult = [results](int bit) { return (results >> bit) & 1; };

    zvsim_startScript();
    zvsim_setPortLimit(noPort ? 0 : 500);
    constexpr std::int32_t playHandle = 7;
    zvsim_setResult("NET_DVR_RealPlay_V40", openRefused ? -1 : playHandle);
    if (streamRefused) zvsim_setResult("PlayM4_OpenStream", 0);
    if (inputRefused) zvsim_queueResult("PlayM4_InputData", 0);
    if ((flags & 64) != 0) zvsim_setResult("NET_DVR_SetRealDataCallBack", 0);
    zvsim_setResult("NET_DVR_PTZControl", vendorResult(0));
    zvsim_setResult("NET_DVR_PTZPreset", vendorResult(1));
    zvsim_setResult("NET_DVR_PTZCruise", vendorResult(2));
    zvsim_setResult("NET_DVR_RemoteControl", vendorResult(3));
    zvsim_setResult("NET_DVR_CaptureJPEGPicture", vendorResult(4));
    zvsim_setResult("NET_DVR_RigisterDrawFun", vendorResult(5));
    zvsim_setLastError(errorCode);

    seen = Seen{};
    std::int32_t status = 77;
    ZvStreamHandle* stream = decoded ? net_realOpen(login, channel, 0, nullptr, onFrame, 0,
                                                    noStatus ? nullptr : &status, hostUser)
                                     : net_realOpenXlate(login, channel, 0, nullptr, 0, 0, 0, 0, 0,
                                                         0, 0, 0, 0, 0, hostUser);
    if ((stream == nullptr) != openRefused) fault("wrong open result");
    if (decoded && !noStatus && status != (openRefused ? ZV_OPEN_REFUSED : ZV_OPEN_DONE))
        fault("wrong open status");
    CallWatch watch;
    for (const zvsim::Call& call : watch.fresh()) {
        if (call.name == "NET_DVR_RealPlay_V40") {
            zv::sdk::PreviewRequest request{};
            if (call.blobs.empty() || call.blobs[0].size() != sizeof request)
                fault("no preview request");
            std::memcpy(&request, call.blobs[0].data(), sizeof request);
            if (request.channel != channel)
                fault("the preview request's channel is not the host's");
        }
    }
    // The stand-in delivers packets to the callback the plug-in registered,
    // whatever its scripted answer.
    const bool feeds = stream != nullptr && decoded;

    std::int32_t port = -1;  // the decoder port open on the stream, if any
    char frameData[64] = {};
    for (int step = 0; step < steps && stream != nullptr && !in.empty(); ++step) {
        const std::uint8_t code = in.byte() % 8;
        switch (code) {
        case 0:    // a header: [n] bytes
        case 1: {  // a packet: [type word] [n] bytes
            const std::uint32_t type = code == 0 ? zv::sdk::headerDataType : in.word();
            const std::vector<unsigned char> bytes = in.bytes(in.byte() % 32);
            if (zvsim_deliverPacket(playHandle, type, bytes.data(),
                                    static_cast<int>(bytes.size())) != 1 ||
                zvsim_waitPackets(playHandle) != 1)
                fault("the stand-in did not take the packet");
            for (const zvsim::Call& call : watch.fresh()) {
                if (!feeds) fault("a packet reached the decoder without a feed: " + call.name);
                if (call.name == "PlayM4_FreePort") port = -1;
                if (call.name == "PlayM4_Play") port = static_cast<std::int32_t>(call.arg("port"));
            }
            break;
        }
        case 2: {  // a decoded frame: [0/1 information] [20 bytes] [size word]
            const bool withInfo = (in.byte() & 1) != 0;
            zv::decoder::DecodedFrameInfo info{};
            info.width = in.signedWord();
            info.height = in.signedWord();
            info.timeStamp = in.signedWord();
            info.frameType = in.signedWord();
            info.frameRate = in.signedWord();
            const std::int32_t frameSize = in.signedWord();
            if (port < 0) break;
            const int before = seen.frames;
            if (zvsim_deliverFrame(port, withInfo ? &info : nullptr, frameData, frameSize) != 1 ||
                zvsim_waitFrames(port) != 1)
                fault("the stand-in did not take the frame");
            if (seen.frames != before + (withInfo ? 1 : 0))
                fault("a frame reached the host not once");
            if (withInfo) {
                const FrameDescriptor& frame = seen.last;
                if (seen.userData != hostUser) fault("the frame callback without the host's data");
                if (frame.mediaKind != mediaKindOf(info.frameType)) fault("a wrong media kind");
                if (frame.timeStamp != static_cast<std::uint32_t>(info.timeStamp) ||
                    frame.frameRate != static_cast<std::uint32_t>(info.frameRate) ||
                    frame.reserved != 0 ||
                    frame.planeY != reinterpret_cast<std::uintptr_t>(frameData))
                    fault("a wrong frame descriptor");
                if (frame.mediaKind == ZV_MEDIA_PICTURE &&
                    (frame.width != info.width || frame.height != info.height ||
                     frame.pitchY != info.width || frame.pitchUV != info.width / 2))
                    fault("a wrong picture descriptor");
            }
            watch.fresh();
            break;
        }
        case 3: {  // pan-tilt-zoom motion: [code] [value]
            const std::int32_t motion = static_cast<std::int8_t>(in.byte());
            const std::int32_t value = in.signedWord();
            const int result = net_realPtzControl(stream, motion, value);
            const auto calls = watch.fresh();
            if (motion < 0 || motion > 14) {
                if (result != ZV_FAILED) fault("an unknown motion code not refused");
                expectNoCamera(calls);
                break;
            }
            if (result != (vendorResult(0) != 0 ? ZV_DONE : ZV_FAILED))
                fault("a wrong motion result");
            expectCall(calls, "NET_DVR_PTZControl",
                       {{"playHandle", playHandle},
                        {"command", ptzCommands[motion]},
                        {"value", static_cast<std::uint32_t>(value)}});
            break;
        }
        case 4: {  // preset or cruise: [selector] [code] [value] [route] [point]
            const std::int32_t selector = in.byte() & 1;
            const std::int32_t command = static_cast<std::int8_t>(in.byte());
            const std::int32_t value = in.signedWord();
            const std::int32_t route = in.signedWord();
            const std::int32_t point = in.signedWord();
            const int result =
                net_realPtzPresetAndCruise(0, stream, selector, command, value, route, point);
            const auto calls = watch.fresh();
            const std::uint32_t sent = presetCruiseCommand(command);
            const auto word = [](std::int32_t v) {
                return static_cast<std::int64_t>(static_cast<std::uint32_t>(v));
            };
            if (selector == 0) {
                if (result != vendorResult(1)) fault("a wrong preset result");
                expectCall(calls, "NET_DVR_PTZPreset",
                           {{"playHandle", playHandle}, {"command", sent}, {"value", word(value)}});
            } else {
                if (result != vendorResult(2)) fault("a wrong cruise result");
                expectCall(calls, "NET_DVR_PTZCruise",
                           {{"playHandle", playHandle},
                            {"command", sent},
                            {"route", word(route)},
                            {"point", word(point)},
                            {"value", word(value)}});
            }
            break;
        }
        case 5: {  // picture values: [type] [target word] [level step]
            const std::int32_t type = static_cast<std::int8_t>(in.byte());
            const std::int32_t target = in.signedWord();
            const std::int32_t levelStep = static_cast<std::int8_t>(in.byte());
            const int result = net_remoteControl(login, stream, type, target, 0, levelStep);
            const auto calls = watch.fresh();
            if (levelStep < 1 || levelStep > 10) {
                if (result != ZV_LEVEL_OUT_OF_RANGE) fault("a level step out of range not refused");
                expectNoCamera(calls);
            } else if (type == 0) {
                if (result != ZV_DONE) fault("a reset of the picture values not done");
                expectCall(calls, "NET_DVR_ClientSetVideoEffect", {{"playHandle", playHandle}});
            } else if (type < 0 || type > 6) {
                if (result != ZV_DONE) fault("a type without action not answered 0");
                expectNoCamera(calls);
            } else {
                if (result != (vendorResult(3) != 0 ? ZV_DONE : ZV_FAILED))
                    fault("a wrong picture-value result");
                bool found = false;
                for (const zvsim::Call& call : calls) {
                    if (call.name != "NET_DVR_RemoteControl") continue;
                    zv::sdk::ImageAdjustRequest request{};
                    if (call.blobs.empty() || call.blobs[0].size() != sizeof request)
                        fault("no picture-value request");
                    std::memcpy(&request, call.blobs[0].data(), sizeof request);
                    if (request.target != static_cast<std::uint32_t>(target) ||
                        request.parameter != static_cast<std::uint32_t>(type - 1) ||
                        request.level != imageLevels[levelStep - 1])
                        fault("a wrong picture-value request");
                    found = true;
                }
                if (!found) fault("no picture-value command");
            }
            break;
        }
        case 6: {  // a snapshot: [channel word] [file name, to a NUL]
            const std::int32_t shotChannel = in.signedWord();
            const std::string fileName = in.text();
            const int result = net_realCapture(login, stream, fileName.c_str(), shotChannel);
            watch.fresh();
            const int wanted = vendorResult(4) != 0 ? ZV_DONE
                               : errorCode != 0     ? static_cast<int>(errorCode)
                                                    : ZV_FAILED;
            if (result != wanted) fault("a wrong snapshot result");
            break;
        }
        case 7: {  // the drawing callback
            const int result =
                net_rigisterDrawFun(stream, reinterpret_cast<void*>(&onFrame), hostUser);
            watch.fresh();
            if (result != (vendorResult(5) != 0 ? ZV_DONE : ZV_FAILED))
                fault("a wrong drawing result");
            break;
        }
        }
    }

    const int framesBeforeClose = seen.frames;
    net_realClose(stream);
    if (stream != nullptr) {
        if (zvsim_deliverPacket(playHandle, 2, frameData, 4) != 0)
            fault("the stream still plays after the close");
        if (port >= 0 && zvsim_deliverFrame(port, nullptr, frameData, 4) != 0)
            fault("the decoder port is still taken after the close");
    }
    if (seen.frames != framesBeforeClose) fault("a frame after the close");
    if (zvsim_openCount("live") != 0 || zvsim_openCount("port") != 0)
        fault("a stream or decoder port left open");
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string log = zvsim::debugText();
    if (level == levels[0] && !log.empty()) fault("a log line with the log off");
    checkLog(log, input.find(password) != std::string::npos);
    // The run frees what it allocated: libFuzzer runs an input again, and
    // then looks for leaks, whenever a run leaves more blocks than it found.
    zvsim_startScript();
    return 0;
}
