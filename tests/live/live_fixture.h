#pragma once
// Live streams opened through the built plug-in, with the stand-ins' threads
// delivering packets and frames.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/device_login.h"
#include "core/stream_handle.h"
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

class LiveTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        FrameSink::take();
    }

    ZvDeviceLogin* login() { return reinterpret_cast<ZvDeviceLogin*>(&loginRecord); }

    // A decoded stream; the log then starts after the open.
    ZvStreamHandle* openDecoded(void* window = nullptr, void* userData = nullptr) {
        ZvStreamHandle* stream =
            net_realOpen(login(), 1, 0, window, FrameSink::callback, 0, nullptr, userData);
        EXPECT_NE(stream, nullptr);
        openCalls = zvsim_callCount();
        return stream;
    }

    static std::int32_t playHandle(ZvStreamHandle* stream) {
        return reinterpret_cast<const zv::StreamHandle*>(stream)->sdkHandle;
    }

    // Hands packets to the stream's delivery thread and waits until the
    // plug-in has dealt with each of them.
    static void deliver(ZvStreamHandle* stream, std::uint32_t dataType, const Bytes& bytes) {
        ASSERT_EQ(zvsim_deliverPacket(playHandle(stream), dataType, bytes.data(),
                                      static_cast<int>(bytes.size())),
                  1);
        ASSERT_EQ(zvsim_waitPackets(playHandle(stream)), 1);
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

    zv::DeviceLogin loginRecord{4, 16};
    int openCalls = 0;
};

}  // namespace livetest
