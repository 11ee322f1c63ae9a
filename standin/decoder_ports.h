#pragma once
// The decoder ports the stand-in decoding library hands out. Each port owns
// an input buffer of the size it was opened with and a decoder thread that
// takes the accepted input and hands frames to the decode callback;
// PlayM4_FreePort removes a port and joins its thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/sdk/playctrl.h"
#include "standin/delivery_thread.h"

namespace zvsim {

// A frame as the decode callback receives it.
struct DecodedFrame {
    zv::decoder::DecodedFrameInfo info{};
    bool hasInfo = true;
    char* data = nullptr;       // handed over as it is
    std::int32_t size = 0;
    std::vector<char> storage;  // holds the bytes when the stand-in keeps its own copy
};

// One job of a decoder thread: input to take (its bytes leave the buffer),
// and the frame it decodes to, if any.
struct DecoderWork {
    bool isInput = false;
    std::uint32_t inputSize = 0;
    std::shared_ptr<const DecodedFrame> frame;
};

class DecoderPort {
public:
    explicit DecoderPort(std::int32_t number);
    std::int32_t number() const { return portNumber; }
    void open(std::uint32_t bufferSize);
    void close();
    // True when the port is open and its buffer has room for size more bytes.
    bool hasRoom(std::uint32_t size);
    void acceptInput(std::uint32_t size, std::shared_ptr<const DecodedFrame> decoded);
    void setPlaying(bool playing);
    void setCallback(zv::decoder::DecodeCallback callback, void* user);
    // Frames reach the callback only while the port plays.
    bool postFrame(std::shared_ptr<const DecodedFrame> frame);
    void waitIdle();
    void stop();

private:
    void work(DecoderWork& job);

    const std::int32_t portNumber;
    std::mutex mutex;
    bool opened = false;
    bool playing = false;
    std::uint64_t capacity = 0;
    std::uint64_t pending = 0;
    zv::decoder::DecodeCallback callback = nullptr;
    void* user = nullptr;
    DeliveryThread<DecoderWork> thread;  // last: it may deliver as soon as it exists
};

// The port table. Numbers start at 0; a freed number is given out again.
// takePort gives null when the port limit is reached.
std::shared_ptr<DecoderPort> takePort();
std::shared_ptr<DecoderPort> findPort(std::int32_t number);
std::shared_ptr<DecoderPort> removePort(std::int32_t number);

// The frame each accepted input decodes to (null: none), and the counts of
// input accepted and taken by the decoder threads.
std::shared_ptr<const DecodedFrame> frameOfEachInput();
void countAcceptedInput();

}  // namespace zvsim
