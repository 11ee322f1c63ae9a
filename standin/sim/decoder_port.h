#pragma once
// One port of the simulated decoding library. Accepted input, up to the
// buffer size given at open, goes to the port's decoder thread (a
// DeliveryThread), which turns each packet into a planar picture or an
// audio block for the decode callback while the port plays. stop() joins
// that thread, so no callback runs once it has returned.
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/sdk/playctrl.h"
#include "standin/delivery_thread.h"
#include "standin/sim/stream_format.h"

namespace zvsim::sim {

class DecoderPort {
public:
    explicit DecoderPort(std::int32_t number);
    DecoderPort(const DecoderPort&) = delete;
    DecoderPort& operator=(const DecoderPort&) = delete;

    // False when the header is not the simulated device's.
    bool open(const std::uint8_t* header, std::uint32_t size, std::uint32_t bufferSize);
    void setStreams(std::uint32_t streams);
    void setCallback(zv::decoder::DecodeCallback callback, void* user);
    // Starts or pauses decoding; play is false when the port is not open.
    bool play();
    void pause();
    // False when the bytes do not fit into the buffer now (or the port is not open).
    bool input(const std::uint8_t* data, std::uint32_t size);
    void close();
    void stop() { thread_.stop(); }

private:
    using Input = std::vector<std::uint8_t>;
    enum class Next { nothing, video, audio };

    void decode(Input& input);
    Next takePacket(PacketHeader& packet);

    const std::int32_t number_;
    std::mutex mutex_;
    bool opened_ = false;
    bool playing_ = false;
    std::uint32_t streams_ = 3;  // 1 pictures, 2 audio blocks, 3 both
    zv::decoder::DecodeCallback callback_ = nullptr;
    void* user_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t buffered_ = 0;  // accepted bytes the decoder has not taken yet
    // Used on the decoder thread only.
    std::vector<std::uint8_t> bytes_;  // taken input from bytesStart_ on
    std::size_t bytesStart_ = 0;
    std::vector<std::uint8_t> planes_;
    std::vector<std::uint8_t> audio_;
    DeliveryThread<Input> thread_;  // last: it may decode as soon as it exists
};

}  // namespace zvsim::sim
