#pragma once
// Live streams opened through the built plug-in, with the stand-ins' threads
// delivering packets and frames.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/stream_handle.h"
#include "tests/support/channel_device.h"
#include "tests/support/standin_fixture.h"
#include "zvplugin.h"

namespace livetest {

using Bytes = std::vector<unsigned char>;

inline const Bytes header = {0x49, 0x4d, 0x4b, 0x48, 0x01, 0x02, 0x00, 0x00};
inline const Bytes packet = {0x00, 0x00, 0x01, 0xba, 0x44};
constexpr std::uint32_t headerType = 1;
constexpr std::uint32_t streamType = 2;

template <typename T>
std::int64_t addressOf(T* pointer) {
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// What the host's frame callback saw.
struct SeenFrame {
    FrameDescriptor frame;
    void* userData;
};

class FrameSink {
public:
    static void ZV_STDCALL callback(const FrameDescriptor* frame, void* userData) {
        FrameSink& sink = instance();
        std::lock_guard<std::mutex> lock(sink.mutex);
        sink.frames.push_back({*frame, userData});
    }
    static std::vector<SeenFrame> take() {
        FrameSink& sink = instance();
        std::lock_guard<std::mutex> lock(sink.mutex);
        std::vector<SeenFrame> seen;
        seen.swap(sink.frames);
        return seen;
    }

private:
    static FrameSink& instance() {
        static FrameSink sink;
        return sink;
    }
    std::mutex mutex;
    std::vector<SeenFrame> frames;
};

// The play handle and the record of the decoded live stream opened last: the
// vendor library got them with the raw-data callback (the host's handle is
// no address of the plug-in's record).
struct DecodedStream {
    std::int32_t playHandle = -1;
    const zv::StreamHandle* record = nullptr;
};
inline DecodedStream lastDecodedStream() {
    const auto registered = zvsim::callsOf("NET_DVR_SetRealDataCallBack");
    EXPECT_FALSE(registered.empty());
    if (registered.empty()) return {};
    return {static_cast<std::int32_t>(registered.back().args[0]),
            reinterpret_cast<const zv::StreamHandle*>(
                static_cast<std::uintptr_t>(registered.back().args[2]))};
}

class LiveTest : public StandinTest {
protected:
    // A login the device gave user id loginUserId, of 16 channels; the log
    // then starts empty.
    void SetUp() override {
        StandinTest::SetUp();
        FrameSink::take();
        scriptChannelCount(16);
        zvsim_queueResult("NET_DVR_Login_V40", loginUserId);
        loginHandle = net_login("zv://192.0.2.10:8000", "admin", "secret");
        ASSERT_NE(loginHandle, nullptr);
        zvsim_startScript();
    }
    void TearDown() override {
        net_logout(loginHandle);
        StandinTest::TearDown();
    }

    ZvDeviceLogin* login() { return loginHandle; }

    // A decoded stream; the log then starts after the open.
    ZvStreamHandle* openDecoded(void* window = nullptr, void* userData = nullptr) {
        ZvStreamHandle* stream =
            net_realOpen(login(), 1, 0, window, FrameSink::callback, 0, nullptr, userData);
        EXPECT_NE(stream, nullptr);
        if (frameCallbackOpened(stream)) decoded(stream);
        openCalls = zvsim_callCount();
        return stream;
    }

    static bool frameCallbackOpened(ZvStreamHandle* stream) {
        return stream != nullptr && !zvsim::callsOf("NET_DVR_SetRealDataCallBack").empty();
    }

    // The play handle of a decoded stream, as it was when the stream was
    // opened: ask for it first right after the open.
    std::int32_t playHandle(ZvStreamHandle* stream) { return decoded(stream).playHandle; }
    // Valid until the stream is closed.
    const zv::StreamHandle& record(ZvStreamHandle* stream) { return *decoded(stream).record; }
    const DecodedStream& decoded(ZvStreamHandle* stream) {
        const auto known = decodedStreams.find(stream);
        if (known != decodedStreams.end()) return known->second;
        return decodedStreams[stream] = lastDecodedStream();
    }

    // Hands packets to the stream's delivery thread and waits until the
    // plug-in has dealt with each of them.
    void deliver(ZvStreamHandle* stream, std::uint32_t dataType, const Bytes& bytes) {
        deliverTo(playHandle(stream), dataType, bytes);
    }
    static void deliverTo(std::int32_t playHandle, std::uint32_t dataType, const Bytes& bytes) {
        ASSERT_EQ(
            zvsim_deliverPacket(playHandle, dataType, bytes.data(), static_cast<int>(bytes.size())),
            1);
        ASSERT_EQ(zvsim_waitPackets(playHandle), 1);
    }

    // The port the decoder was last opened on.
    static std::int32_t openedPort() {
        const auto opens = zvsim::callsOf("PlayM4_OpenStream");
        EXPECT_FALSE(opens.empty());
        return opens.empty() ? -1 : static_cast<std::int32_t>(opens.back().arg("port"));
    }

    // The calls made since the open.
    std::vector<zvsim::Call> callsSinceOpen() const {
        std::vector<zvsim::Call> some;
        for (int i = openCalls; i < zvsim_callCount(); ++i) some.push_back(zvsim::call(i));
        return some;
    }
    std::vector<std::string> namesSinceOpen() const {
        std::vector<std::string> some;
        for (const auto& c : callsSinceOpen()) some.push_back(c.name);
        return some;
    }

    // Polls until the stand-ins have seen `count` calls of `name`.
    static bool waitForCalls(const char* name, std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (zvsim::callsOf(name).size() < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static constexpr std::int32_t loginUserId = 4;
    ZvDeviceLogin* loginHandle = nullptr;
    std::map<const void*, DecodedStream> decodedStreams;
    int openCalls = 0;
};

}  // namespace livetest
