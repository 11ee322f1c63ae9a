#pragma once
// One port of the simulated decoding library. Input bytes wait in a buffer
// of the size given at open; a thread of the port's own, started by play(),
// turns each packet into a planar picture or an audio block and hands it to
// the decode callback. stop() joins that thread, so no callback runs once it
// has returned.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "plugin/sdk/playctrl.h"
#include "standin/sim/stream_format.h"

namespace zvsim::sim {

class DecoderPort {
public:
    explicit DecoderPort(std::int32_t number) : number_(number) {}
    ~DecoderPort() { stop(); }
    DecoderPort(const DecoderPort&) = delete;
    DecoderPort& operator=(const DecoderPort&) = delete;

    // False when the header is not the simulated device's.
    bool open(const std::uint8_t* header, std::uint32_t size, std::uint32_t bufferSize);
    void setStreams(std::uint32_t streams);
    void setCallback(zv::decoder::DecodeCallback callback, void* user);
    // Starts decoding; false when the port is not open.
    bool play();
    // False when the bytes do not fit into the buffer now (or the port is not open).
    bool input(const std::uint8_t* data, std::uint32_t size);
    void stop();
    void close();

private:
    enum class Next { nothing, video, audio };

    void run();
    // Takes the next complete packet out of the buffer; called under the lock.
    Next takePacket(PacketHeader& packet);

    const std::int32_t number_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool opened_ = false;
    bool stopping_ = false;
    StreamHeader header_{};
    std::uint32_t streams_ = 3;  // 1 pictures, 2 audio blocks, 3 both
    zv::decoder::DecodeCallback callback_ = nullptr;
    void* user_ = nullptr;
    std::vector<std::uint8_t> buffer_;  // input bytes from bufferStart_ on
    std::size_t bufferStart_ = 0;
    std::size_t capacity_ = 0;
    std::vector<std::uint8_t> planes_;
    std::vector<std::uint8_t> audio_;
    std::mutex joinMutex_;
    std::thread thread_;
};

}  // namespace zvsim::sim
