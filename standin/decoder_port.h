#pragma once
// A port of the stand-in decoding library, the same in both modes. An open
// port takes input up to the buffer size it was opened with: accepted bytes
// count against the buffer until the port's decoder thread takes them. The
// thread hands the input to the port's feed, which decodes it and gives the
// frames to the decode callback while the port plays: frames set by the
// script (standin/scripted_frames.h) or the simulated device's packets
// (standin/sim/packet_decoder.h), as standin/decoder_ports.h chooses.
// stop() joins the thread, so no decode callback runs once it has returned.
//
// Ports are numbered from 0 and a freed number is given out again; the
// library's one table (standin/decoder_ports.h) holds at most portLimit() at
// once.
//
// In fault mode a port refuses input and fails its stream open by the
// generator of its calls, and hands frames over without their information
// by the generator of its frames (standin/faults.h).
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "core/sdk/playctrl.h"
#include "standin/delivery_thread.h"
#include "standin/faults.h"
#include "standin/handle_table.h"
#include "standin/standin_call.h"

namespace zvsim {

// Enough for the soak's streams; tests that need a refusal set it lower.
constexpr int defaultPortLimit = 500;

// The limit in force: the default after every zvsim_startScript and
// zvsim_simulate, or what zvsim_setPortLimit set since.
int portLimit();
void setPortLimit(int limit);

// The counts behind zvsim_inputAccepted and zvsim_inputDecoded, zero after
// every zvsim_startScript and zvsim_simulate.
void countInputAccepted();
void countInputTaken();
std::int64_t inputAccepted();
std::int64_t inputTaken();

// The frames a port handed over, for zvsim_frameCounts and
// zvsim_takeFrameCounts, and the generator of its frame faults. Used on the
// port's decoder thread only, and by the release once that has stopped.
class FrameTally {
public:
    explicit FrameTally(FaultSource frameFaults) : faults(frameFaults) {}

    // Counts a frame for the callback's user value; the fault mode may take
    // its information away first. Returns the information to hand over.
    zv::decoder::DecodedFrameInfo* count(const void* user, zv::decoder::DecodedFrameInfo* info);
    // Adds the counts kept so far to their user value's, for zvsim_takeFrameCounts.
    void settle();

private:
    FaultSource faults;
    const void* countedUser = nullptr;
    ZvsimFrameCounts frames{};
};

// The port as its decoder thread saw it when taking one piece of work.
struct PortView {
    std::int32_t number = -1;
    bool opened = false;
    bool playing = false;
    std::uint32_t streams = 0;  // 1 pictures, 2 audio blocks, 3 both
    zv::decoder::DecodeCallback callback = nullptr;
    void* user = nullptr;
    FrameTally* tally = nullptr;

    // Hands one frame to the decode callback, if one is set.
    void deliver(char* data, std::int32_t size, zv::decoder::DecodedFrameInfo* info) const {
        if (callback == nullptr) return;
        if (tally != nullptr) info = tally->count(user, info);
        PluginScope plugin;
        callback(number, data, size, info, user, 0);
    }
};

// Feed: a type with `Input`, what one piece of work carries, and
// `void decode(Input&, const PortView&)`, run on the decoder thread only; it
// is made from the arguments after the port's number.
template <typename Feed>
class DecoderPort {
public:
    using Input = typename Feed::Input;

    template <typename... FeedArgs>
    explicit DecoderPort(std::int32_t portNumber, FeedArgs&&... feedArgs)
        : number(portNumber),
          callFaults(FaultPurpose::portCalls),
          tally(FaultSource(FaultPurpose::portFrames)),
          feed(std::forward<FeedArgs>(feedArgs)...),
          thread([this](Work& work) { take(work); }) {}
    DecoderPort(const DecoderPort&) = delete;
    DecoderPort& operator=(const DecoderPort&) = delete;

    void open(std::uint32_t bufferSize) {
        std::lock_guard<std::mutex> lock(mutex);
        opened = true;
        capacity = bufferSize;
    }

    bool isOpen() {
        std::lock_guard<std::mutex> lock(mutex);
        return opened;
    }

    void close() {
        std::lock_guard<std::mutex> lock(mutex);
        opened = false;
    }

    void setPlaying(bool nowPlaying) {
        std::lock_guard<std::mutex> lock(mutex);
        playing = nowPlaying;
    }

    // Plays only an open port; false (and still paused) otherwise.
    bool playIfOpen() {
        std::lock_guard<std::mutex> lock(mutex);
        if (!opened) return false;
        playing = true;
        return true;
    }

    void setStreams(std::uint32_t wanted) {
        std::lock_guard<std::mutex> lock(mutex);
        streams = wanted;
    }

    void setCallback(zv::decoder::DecodeCallback target, void* targetUser) {
        std::lock_guard<std::mutex> lock(mutex);
        callback = target;
        user = targetUser;
    }

    // True when the port is open and its buffer has room for size more bytes.
    bool hasRoom(std::uint32_t size) {
        std::lock_guard<std::mutex> lock(mutex);
        return fits(size);
    }

    // Takes input whether it fits or not (a script may accept more).
    void accept(std::uint32_t size, Input input) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            buffered += size;
        }
        countInputAccepted();
        thread.post(Work{true, size, std::move(input)});
    }

    // True when the fault mode fails this call of the port (stream open or input).
    bool faultFires(ZvsimFaultKind kind) {
        std::lock_guard<std::mutex> lock(mutex);
        return callFaults.fires(kind);
    }

    // Takes input only when it fits and the fault mode does not refuse it;
    // false otherwise.
    bool offer(std::uint32_t size, Input input) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!fits(size) || callFaults.fires(ZVSIM_FAULT_INPUT)) return false;
            buffered += size;
        }
        countInputAccepted();
        return thread.post(Work{true, size, std::move(input)});
    }

    // Queues work that takes nothing from the buffer; false once stopped.
    bool post(Input input) { return thread.post(Work{false, 0, std::move(input)}); }

    // Blocks until every piece of work queued so far was handled.
    void waitIdle() { thread.waitIdle(); }

    // Joins the decoder thread; its frames then count for zvsim_takeFrameCounts.
    void stop() {
        thread.stop();
        tally.settle();
    }

    // What the port was made with; its decoding state is the decoder thread's.
    const Feed& source() const { return feed; }

    const std::int32_t number;

private:
    struct Work {
        bool isInput;
        std::uint32_t size;
        Input input;
    };

    bool fits(std::uint32_t size) const { return opened && buffered + size <= capacity; }

    void take(Work& work) {
        PortView view;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (work.isInput) buffered -= work.size;  // the bytes leave the buffer
            view = PortView{number, opened, playing, streams, callback, user, &tally};
        }
        if (work.isInput) countInputTaken();
        feed.decode(work.input, view);
    }

    std::mutex mutex;
    bool opened = false;
    bool playing = false;
    std::uint32_t streams = 3;
    zv::decoder::DecodeCallback callback = nullptr;
    void* user = nullptr;
    std::uint64_t capacity = 0;
    std::uint64_t buffered = 0;   // accepted bytes the decoder thread has not taken yet
    FaultSource callFaults;       // under the mutex
    FrameTally tally;             // used on the decoder thread only, then by stop()
    Feed feed;                    // used on the decoder thread only
    DeliveryThread<Work> thread;  // last: it may decode as soon as it exists
};

// The ports the library holds.
template <typename Feed>
class PortTable : public HandleTable<std::shared_ptr<DecoderPort<Feed>>> {
public:
    PortTable() : HandleTable<std::shared_ptr<DecoderPort<Feed>>>("port") {}

    // The lowest free number, or -1 when portLimit() ports are taken; the
    // port's feed is made from feedArgs.
    template <typename... FeedArgs>
    std::int32_t take(const FeedArgs&... feedArgs) {
        return this->addLowest(portLimit(), [&](std::int32_t number) {
            return std::make_shared<DecoderPort<Feed>>(number, feedArgs...);
        });
    }

    // Removes the port and joins its thread; false when it was not taken.
    bool release(std::int32_t number) {
        return this->remove(number, [](std::shared_ptr<DecoderPort<Feed>>& port) { port->stop(); });
    }
};

}  // namespace zvsim
