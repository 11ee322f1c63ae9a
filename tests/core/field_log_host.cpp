// A host for the field log's tests, started by tests/core/field_log_test.cpp
// with the log's settings in its environment (they are read once per
// process). It drives the built plug-in against the stand-ins' script and
// writes what the test checks into a result file:
//
//   field_log_host sequence RESULT each export in turn, with refusals on
//                                  the way; RESULT: the stand-ins' call log,
//                                  pointers numbered by first appearance,
//                                  records as hashes of their bytes
//   field_log_host cases RESULT    one case after another; RESULT: a line
//                                  "NAME BEGIN END ERRORCALLS FRAMES" per
//                                  case, BEGIN and END the log file's size
//                                  around it (ZV_LOG_FILE), ERRORCALLS the
//                                  NET_DVR_GetLastError calls it made, FRAMES
//                                  the frames its host callback received
//   field_log_host reread RESULT   net_init, then ZV_LOG=error and
//                                  ZV_LOG_FILE=RESULT.log set in this
//                                  process, net_init and a refused login again
//   field_log_host threads RESULT  8 host threads, each with a login of its
//                                  own, probe a device that does not answer
//                                  at once
//   field_log_host unended RESULT  1000 refused probes, and the process ends
//                                  without net_uninit or net_logout
//
// Each way RESULT.debug receives the debugger output the plug-in wrote.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "core/sdk/playctrl.h"
#include "core/stream_handle.h"
#include "standin/zvsim.h"
#include "tests/support/channel_device.h"
#include "tests/support/child_process.h"
#include "tests/support/test_passwords.h"
#include "zvplugin.h"

namespace {

using zv::decoder::DecodedFrameInfo;

const char* const address = "zv://192.0.2.10:8000";
const unsigned char header[] = {0x49, 0x4d, 0x4b, 0x48, 0x01, 0x02, 0x00, 0x00};
const unsigned char packet[] = {0x00, 0x00, 0x01, 0xba, 0x44};
char frameBytes[64] = {};

std::atomic<int> framesSeen{0};
void ZV_STDCALL countFrame(const FrameDescriptor*, void*) { ++framesSeen; }

// The play handle of the decoded stream opened last, which every case hands
// its packets to: the vendor library got it with the raw-data callback.
std::int32_t lastPlayHandle() {
    const auto registered = zvsim::callsOf("NET_DVR_SetRealDataCallBack");
    return registered.empty() ? -1 : static_cast<std::int32_t>(registered.back().args[0]);
}

void deliverTo(std::int32_t playHandle, std::uint32_t type, const void* bytes, int size) {
    zvsim_deliverPacket(playHandle, type, bytes, size);
    zvsim_waitPackets(playHandle);
}

void deliver(ZvStreamHandle*, std::uint32_t type, const void* bytes, int size) {
    deliverTo(lastPlayHandle(), type, bytes, size);
}

// The port the decoder was last opened on.
std::int32_t openedPort() {
    const auto opens = zvsim::callsOf("PlayM4_OpenStream");
    return opens.empty() ? -1 : static_cast<std::int32_t>(opens.back().arg("port"));
}

void frame(std::int32_t port, const DecodedFrameInfo* info) {
    zvsim_deliverFrame(port, info, frameBytes, sizeof frameBytes);
    zvsim_waitFrames(port);
}

// ---- sequence --------------------------------------------------------------

// The arguments that the stand-ins record as addresses, by function and name.
const std::map<std::string, std::set<std::string>>& pointerArguments() {
    static const std::map<std::string, std::set<std::string>> table = {
        {"NET_DVR_Login_V40", {"request", "info"}},
        {"NET_DVR_GetDVRWorkState_V30", {"workState"}},
        {"NET_DVR_GetDVRConfig", {"buffer", "bytesReturned"}},
        {"NET_DVR_RealPlay_V40", {"request", "callback", "user"}},
        {"NET_DVR_SetRealDataCallBack", {"callback", "user"}},
        {"NET_DVR_RemoteControl", {"input"}},
        {"NET_DVR_CaptureJPEGPicture", {"request", "fileName"}},
        {"NET_DVR_RigisterDrawFun", {"callback", "user"}},
        {"NET_DVR_PlayBackByTime", {"start", "end", "window"}},
        {"NET_DVR_PlayBackControl", {"outValue"}},
        {"NET_DVR_PlayBackControl_V40", {"input", "output", "outputSize"}},
        {"NET_DVR_PlayBackCaptureFile", {"fileName"}},
        {"NET_DVR_GetPlayBackOsdTime", {"time"}},
        {"PlayM4_GetPort", {"port"}},
        {"PlayM4_OpenStream", {}},
        {"PlayM4_SetDecCallBackMend", {"callback", "user"}},
        {"PlayM4_Play", {"window"}},
        {"PlayM4_InputData", {}},
    };
    return table;
}

// Packet bytes that the plug-in hands on from the network library's delivery
// to the decoder: their address is the stand-in's own buffer, which the heap
// may or may not place where an earlier packet was, so only the bytes count.
const std::map<std::string, std::set<std::string>>& deliveredBuffers() {
    static const std::map<std::string, std::set<std::string>> table = {
        {"PlayM4_OpenStream", {"header"}},
        {"PlayM4_InputData", {"data"}},
    };
    return table;
}

bool listed(const std::map<std::string, std::set<std::string>>& table, const std::string& name,
            const std::string& argument) {
    const auto found = table.find(name);
    return found != table.end() && found->second.count(argument) != 0;
}

std::string hashOf(const std::vector<unsigned char>& bytes) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    char text[32];
    std::snprintf(text, sizeof text, "%zu:%016llx", bytes.size(),
                  static_cast<unsigned long long>(hash));
    return text;
}

// One line per call: the name, the arguments (addresses as p0, p1, ... by
// first appearance, so that the same record shows as the same name; delivered
// packet bytes as data) and the records' hashes.
std::string callLog() {
    std::map<std::int64_t, int> pointers;
    std::string text;
    for (const zvsim::Call& call : zvsim::calls()) {
        text += call.name;
        for (std::size_t i = 0; i < call.args.size(); ++i) {
            const std::int64_t value = call.args[i];
            const bool pointer = listed(pointerArguments(), call.name, call.argNames[i]);
            if (listed(deliveredBuffers(), call.name, call.argNames[i]))
                text += value == 0 ? " null" : " data";
            else if (pointer && value == 0)
                text += " null";
            else if (pointer)
                text +=
                    " p" + std::to_string(pointers.emplace(value, pointers.size()).first->second);
            else
                text += " " + std::to_string(value);
        }
        for (std::size_t i = 0; i < call.blobs.size(); ++i)
            text += call.blobIsNull[i] ? " [null]" : " [" + hashOf(call.blobs[i]) + "]";
        text += '\n';
    }
    return text;
}

void callSequence() {
    zvsim_startScript();
    scriptChannelCount(2);
    ChannelConfigRecord config(33);
    config.setEntry(0, "192.0.2.21");
    config.setEntry(1, "192.0.2.22");
    config.script();
    zvsim_setLastError(7);

    net_init();
    net_vendorGet();
    zvsim_queueResult("NET_DVR_Login_V40", -1);
    net_login(address, "admin", "wrong");
    ZvDeviceLogin* login = net_login(address, "admin", "secret");
    net_hello(login);
    zvsim_queueResult("NET_DVR_GetDVRWorkState_V30", 0);
    net_hello(login);
    std::vector<char> buffer(8192);
    std::uint32_t length = 0;
    net_deviceQuery(login, 0, 0, 0, buffer.data(), static_cast<std::uint32_t>(buffer.size()),
                    &length);
    net_deviceQuery(login, 0, 0, 0, buffer.data(), 10, &length);
    zvsim_queueResult("NET_DVR_GetDVRConfig", 0);
    net_deviceQuery(login, 0, 0, 0, buffer.data(), static_cast<std::uint32_t>(buffer.size()),
                    &length);

    std::int32_t status = 0;
    zvsim_queueResult("NET_DVR_RealPlay_V40", -1);
    net_realOpen(login, 3, 0, nullptr, countFrame, 0, &status, nullptr);
    ZvStreamHandle* decoded = net_realOpen(login, 1, 0, nullptr, countFrame, 0, &status, nullptr);
    deliver(decoded, 2, packet, sizeof packet);  // before any header: dropped
    deliver(decoded, 1, header, sizeof header);
    zvsim_queueResult("PlayM4_InputData", 0);
    deliver(decoded, 2, packet, sizeof packet);  // refused once, then taken
    const std::int32_t port = openedPort();
    const DecodedFrameInfo picture{16, 16, 1, 3, 25};
    frame(port, &picture);
    frame(port, nullptr);
    zvsim_setPortLimit(0);
    deliver(decoded, 1, header, sizeof header);  // no port for the new header
    zvsim_setPortLimit(500);
    net_realPtzControl(decoded, 3, 1);
    net_realPtzControl(decoded, 15, 1);
    zvsim_queueResult("NET_DVR_PTZControl", 0);
    net_realPtzControl(decoded, 4, 0);
    net_realPtzPresetAndCruise(0, decoded, 0, 15, 2, 0, 0);
    net_realPtzPresetAndCruise(0, decoded, 1, 21, 0, 1, 1);
    net_remoteControl(login, decoded, 0, 0, 0, 5);
    net_remoteControl(login, decoded, 2, 1, 0, 10);
    net_remoteControl(login, decoded, 2, 1, 0, 0);
    net_realCapture(login, decoded, "shot.jpg", 1);
    zvsim_queueResult("NET_DVR_CaptureJPEGPicture", 0);
    net_realCapture(login, decoded, "shot.jpg", 1);
    net_rigisterDrawFun(decoded, nullptr, nullptr);
    net_realClose(decoded);
    net_realClose(net_realOpenXlate(login, 2, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr));

    zvsim_queueResult("NET_DVR_PlayBackByTime", -1);
    net_archiveOpen(login, "2", 0, 1400000000u, 1400003600u, nullptr, nullptr, 0, nullptr);
    ZvStreamHandle* playback =
        net_archiveOpen(login, "1", 0, 1400000000u, 1400003600u, nullptr, nullptr, 0, nullptr);
    net_archivePlay(playback);
    zvsim_queueResult("NET_DVR_PlayBackControl", 0);
    net_archivePause(playback);
    net_archiveSeek(playback, 1400001800);
    net_archiveCapPic(playback, "frame.bmp");
    net_archiveGetCurPlayTime(playback);
    zvsim_queueResult("NET_DVR_GetPlayBackOsdTime", 0);
    net_archiveGetCurPlayTime(playback);
    net_archiveClose(playback);
    net_logout(login);
    net_uninit();
}

// ---- cases -----------------------------------------------------------------

std::uint64_t logSize() {
    const char* path = std::getenv("ZV_LOG_FILE");
    std::error_code failure;
    if (path == nullptr) return 0;
    const auto size = std::filesystem::file_size(path, failure);
    return failure ? 0 : static_cast<std::uint64_t>(size);
}

struct Case {
    const char* name;
    std::function<void()> run;
};

ZvDeviceLogin* scriptedLogin() {
    scriptChannelCount(4);
    return net_login(address, "admin", "secret");
}

// Logins with distinctive passwords, accepted and refused; the test looks
// for each password in the log.
void loginsWithPasswords() {
    for (const std::string& password : testpasswords::distinctive()) {
        for (const bool refused : {false, true}) {
            if (refused) zvsim_queueResult("NET_DVR_Login_V40", -1);
            net_logout(net_login(address, "operator", password.c_str()));
        }
        net_logout(net_login("zv:/bad", "operator", password.c_str()));
    }
}

// A refused snapshot of the live stream (which it closes) and one of a
// playback of channelText, both to fileName.
void refusedSnapshots(ZvDeviceLogin* login, ZvStreamHandle* live, const char* fileName,
                      const char* channelText) {
    zvsim_queueResult("NET_DVR_CaptureJPEGPicture", 0);
    net_realCapture(login, live, fileName, 1);
    net_realClose(live);
    ZvStreamHandle* playback = net_archiveOpen(login, channelText, 0, 1400000000u, 1400003600u,
                                               nullptr, nullptr, 0, nullptr);
    zvsim_queueResult("NET_DVR_PlayBackCaptureFile", 0);
    net_archiveCapPic(playback, fileName);
    net_archiveClose(playback);
}

// Texts with line feeds, control bytes, GBK bytes, backslashes and a forged
// line in every argument the log shows.
void hostileTexts() {
    const std::string forged = "x\n2001-01-01T00:00:00.000Z 1 error net_login: forged\\";
    const std::string host = "zv://h\r\n\x01\x1b\xcd\xa8\\:8000";
    const std::string user = "ad\xb5\xc0\x7f" + forged;
    ZvDeviceLogin* login = net_login(host.c_str(), user.c_str(), "secret");
    net_login(forged.c_str(), user.c_str(), "secret");
    ZvStreamHandle* stream = net_realOpen(login, 1, 0, nullptr, nullptr, 0, nullptr, nullptr);
    net_realCapture(login, stream, forged.c_str(), 1);
    refusedSnapshots(login, stream, forged.c_str(), forged.c_str());
    net_logout(login);
}

// A decoded stream whose figures the statistics line must show: 6 packets
// of 33 bytes (2 before the header, dropped), 1 header, 2 refusals of one
// packet, 4 frames delivered (2 pictures, 1 audio block, 1 other) and 2
// without frame information.
void statistics() {
    ZvDeviceLogin* login = scriptedLogin();
    ZvStreamHandle* stream = net_realOpen(login, 1, 0, nullptr, countFrame, 0, nullptr, nullptr);
    deliver(stream, 2, packet, sizeof packet);
    deliver(stream, 2, packet, sizeof packet);
    deliver(stream, 1, header, sizeof header);
    deliver(stream, 2, packet, sizeof packet);
    zvsim_queueResult("PlayM4_InputData", 0);
    zvsim_queueResult("PlayM4_InputData", 0);
    deliver(stream, 2, packet, sizeof packet);
    deliver(stream, 2, packet, sizeof packet);
    const std::int32_t port = openedPort();
    const DecodedFrameInfo frames[] = {
        {16, 16, 1, 3, 25}, {16, 16, 2, 1, 25}, {0, 0, 3, 100, 8000}, {16, 16, 4, 2, 25}};
    frame(port, &frames[0]);
    frame(port, nullptr);
    frame(port, &frames[1]);
    frame(port, &frames[2]);
    frame(port, nullptr);
    frame(port, &frames[3]);
    net_realClose(stream);
    net_logout(login);
}

// A refused snapshot of each kind to a file name of 223 GBK bytes (each
// written \xNN): the line must still end with the result and the code.
void longFileName() {
    ZvDeviceLogin* login = scriptedLogin();
    ZvStreamHandle* stream = net_realOpen(login, 1, 0, nullptr, nullptr, 0, nullptr, nullptr);
    const std::string name = std::string(219, '\xcd') + ".jpg";
    zvsim_setLastError(34);
    refusedSnapshots(login, stream, name.c_str(), "1");
    net_logout(login);
}

// Three decoded streams on channels 1 to 3, none of which gets a decoder port.
void streamsWithoutPort() {
    ZvDeviceLogin* login = scriptedLogin();
    ZvStreamHandle* streams[3] = {};
    std::int32_t playHandles[3] = {};
    for (int i = 0; i < 3; ++i) {
        streams[i] = net_realOpen(login, i + 1, 0, nullptr, countFrame, 0, nullptr, nullptr);
        playHandles[i] = lastPlayHandle();
    }
    zvsim_setPortLimit(0);
    for (const std::int32_t playHandle : playHandles)
        deliverTo(playHandle, 1, header, sizeof header);
    zvsim_setPortLimit(500);
    for (ZvStreamHandle* stream : streams) net_realClose(stream);
    net_logout(login);
}

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        // Before net_init: the first event reads the settings.
        {"first event", [] { net_hello(nullptr); }},
        {"start", [] { net_init(); }},
        {"login refused",
         [] {
             zvsim_queueResult("NET_DVR_Login_V40", -1);
             zvsim_setLastError(1);
             net_login(address, "admin", "Wrong-Pw-1");
         }},
        {"address refused", [] { net_login("cam:8000", "admin", "pw"); }},
        {"login and logout", [] { net_logout(scriptedLogin()); }},
        {"hello refused five times",
         [] {
             ZvDeviceLogin* login = scriptedLogin();
             zvsim_setResult("NET_DVR_GetDVRWorkState_V30", 0);
             zvsim_setLastError(7);
             for (int i = 0; i < 5; ++i) net_hello(login);
             net_logout(login);
         }},
        {"catalogue read refused",
         [] {
             ZvDeviceLogin* login = scriptedLogin();
             zvsim_setResult("NET_DVR_GetDVRConfig", 0);
             zvsim_setLastError(23);
             char buffer[64];
             net_deviceQuery(login, 0, 0, 0, buffer, sizeof buffer, nullptr);
             net_logout(login);
         }},
        {"catalogue buffer too small",
         [] {
             ZvDeviceLogin* login = scriptedLogin();
             char buffer[10];
             net_deviceQuery(login, 0, 0, 0, buffer, sizeof buffer, nullptr);
             net_logout(login);
         }},
        {"live refused",
         [] {
             ZvDeviceLogin* login = scriptedLogin();
             zvsim_queueResult("NET_DVR_RealPlay_V40", -1);
             zvsim_setLastError(7);
             std::int32_t status = 0;
             net_realOpen(login, 3, 0, nullptr, countFrame, 0, &status, nullptr);
             net_logout(login);
         }},
        {"live opened and closed",
         [] {
             ZvDeviceLogin* login = scriptedLogin();
             net_realClose(net_realOpen(login, 2, 0, nullptr, nullptr, 0, nullptr, nullptr));
             net_logout(login);
         }},
        {"no decoder port",
         [] {
             ZvDeviceLogin* login = scriptedLogin();
             ZvStreamHandle* stream =
                 net_realOpen(login, 1, 0, nullptr, countFrame, 0, nullptr, nullptr);
             zvsim_setPortLimit(0);
             deliver(stream, 1, header, sizeof header);
             deliver(stream, 2, packet, sizeof packet);
             deliver(stream, 2, packet, sizeof packet);
             net_realClose(stream);
             net_logout(login);
         }},
        {"decoder does not open",
         [] {
             ZvDeviceLogin* login = scriptedLogin();
             ZvStreamHandle* stream =
                 net_realOpen(login, 1, 0, nullptr, countFrame, 0, nullptr, nullptr);
             zvsim_queueResult("PlayM4_OpenStream", 0);
             deliver(stream, 1, header, sizeof header);
             net_realClose(stream);
             net_logout(login);
         }},
        {"statistics", statistics},
        {"camera control refused",
         [] {
             ZvDeviceLogin* login = scriptedLogin();
             ZvStreamHandle* stream =
                 net_realOpen(login, 1, 0, nullptr, nullptr, 0, nullptr, nullptr);
             net_realPtzControl(stream, 15, 0);
             zvsim_queueResult("NET_DVR_PTZControl", 0);
             zvsim_setLastError(17);
             net_realPtzControl(stream, 4, 0);
             net_remoteControl(login, stream, 1, 0, 0, 0);
             zvsim_queueResult("NET_DVR_CaptureJPEGPicture", 0);
             zvsim_setLastError(34);
             net_realCapture(login, stream, "shot.jpg", 1);
             net_realClose(stream);
             net_logout(login);
         }},
        {"playback refused",
         [] {
             ZvDeviceLogin* login = scriptedLogin();
             zvsim_queueResult("NET_DVR_PlayBackByTime", -1);
             zvsim_setLastError(11);
             net_archiveOpen(login, "2", 0, 1400000000u, 1400003600u, nullptr, nullptr, 0, nullptr);
             net_logout(login);
         }},
        {"playback position polled",
         [] {
             ZvDeviceLogin* login = scriptedLogin();
             ZvStreamHandle* playback = net_archiveOpen(login, "1", 0, 1400000000u, 1400003600u,
                                                        nullptr, nullptr, 0, nullptr);
             zvsim_queueResult("NET_DVR_PlayBackControl", 0);
             zvsim_setLastError(17);
             net_archivePause(playback);
             zvsim_setResult("NET_DVR_GetPlayBackOsdTime", 0);
             zvsim_setLastError(11);
             for (int i = 0; i < 4; ++i) net_archiveGetCurPlayTime(playback);
             net_archiveClose(playback);
             net_logout(login);
         }},
        {"passwords", loginsWithPasswords},
        {"address passwords",
         [] {
             net_login("zv://operator:Pw-1@192.0.2.10:8000", "operator", "secret");
             scriptChannelCount(4);
             ZvDeviceLogin* login = net_login("zv://192.0.2.10:8000@Pw-2", "operator", "secret");
             net_logout(login);
         }},
        {"long file name", longFileName},
        {"streams without a port", streamsWithoutPort},
        {"hostile texts", hostileTexts},
        {"stop", [] { net_uninit(); }},
    };
    return table;
}

// The debugger output of every case (each case starts a fresh script).
std::string debugOutput;

std::string runCases() {
    std::string text;
    for (const Case& c : cases()) {
        zvsim_startScript();
        framesSeen = 0;
        const std::uint64_t begin = logSize();
        c.run();
        const std::uint64_t end = logSize();
        const auto errorCalls = zvsim::callsOf("NET_DVR_GetLastError").size();
        debugOutput += zvsim::debugText();
        std::string name = c.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        text += name + " " + std::to_string(begin) + " " + std::to_string(end) + " " +
                std::to_string(errorCalls) + " " + std::to_string(framesSeen.load()) + "\n";
    }
    return text;
}

// ---- reread ----------------------------------------------------------------

std::string reread(const std::string& result) {
    zvsim_startScript();
    net_init();
    const std::string path = result + ".log";
    childprocess::setVariable("ZV_LOG", "error");
    childprocess::setVariable("ZV_LOG_FILE", path.c_str());
    net_init();
    zvsim_queueResult("NET_DVR_Login_V40", -1);
    net_login(address, "admin", "wrong");
    net_uninit();
    return std::filesystem::exists(path) ? "log written\n" : "no log\n";
}

// ---- threads, unended ----------------------------------------------------

constexpr int hostThreads = 8;
constexpr int probesPerThread = 40;

std::string threads() {
    zvsim_startScript();
    net_init();
    zvsim_setResult("NET_DVR_GetDVRWorkState_V30", 0);
    zvsim_setLastError(7);
    std::atomic<int> ready{0};
    std::vector<std::thread> hosts;
    for (int t = 0; t < hostThreads; ++t) {
        hosts.emplace_back([&ready] {
            ZvDeviceLogin* login = net_login(address, "admin", "secret");
            ++ready;
            while (ready.load() < hostThreads) std::this_thread::yield();
            for (int i = 0; i < probesPerThread; ++i) net_hello(login);
            net_logout(login);
        });
    }
    for (std::thread& host : hosts) host.join();
    net_uninit();
    return "done\n";
}

// Held to the end, as a host that never logs out holds it.
ZvDeviceLogin* unendedLogin = nullptr;

// The count of the 999 repeats is written when the process ends.
std::string unended() {
    zvsim_startScript();
    net_init();
    ZvDeviceLogin* login = unendedLogin = scriptedLogin();
    zvsim_setResult("NET_DVR_GetDVRWorkState_V30", 0);
    zvsim_setLastError(7);
    for (int i = 0; i < 1000; ++i) net_hello(login);
    return "ended\n";
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: field_log_host sequence|cases|reread|threads|unended RESULT\n");
        return 2;
    }
    const std::string scenario = argv[1];
    const std::string result = argv[2];
    std::string text;
    if (scenario == "sequence") {
        callSequence();
        text = callLog();
    } else if (scenario == "cases") {
        text = runCases();
        writeFile(result + ".debug", debugOutput);
        writeFile(result, text);
        return 0;
    } else if (scenario == "reread") {
        text = reread(result);
    } else if (scenario == "threads") {
        text = threads();
    } else if (scenario == "unended") {
        text = unended();
    } else {
        std::fprintf(stderr, "field_log_host: unknown scenario %s\n", scenario.c_str());
        return 2;
    }
    writeFile(result, text);
    writeFile(result + ".debug", zvsim::debugText());
    return 0;
}
