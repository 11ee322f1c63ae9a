#pragma once
// A field recording played as the vendor side (ZVSIM_REPLAY=PATH): the
// simulated device's source of answers when the setting names a recording.
// Each library loads the recording once, at first use. A vendor call takes
// the next recorded call of the same function: its result, its refusal's
// error code and what it filled in. A call the recording does not hold (or
// no longer holds) is refused with ZVSIM_NOT_RECORDED_ERROR and a line on
// the error output naming it. Live streams replay their recorded header and
// packets at the recorded pace; decoder ports the recorded frames.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/recording/recorded_events.h"
#include "standin/packet.h"

namespace zvsim::sim {

struct RecordedArg {
    std::string name;
    zv::recording::ArgKind kind = zv::recording::ArgKind::withheld;
    std::int64_t number = 0;  // the signed, unsigned or address value
    std::string bytes;        // a text or a record
};

struct RecordedCall {
    std::int64_t result = 0;
    bool refused = false;
    std::uint32_t errorCode = 0;
    std::vector<RecordedArg> args;

    const RecordedArg* arg(const char* name) const;
};

struct RecordedPacket {
    std::uint64_t sinceOpenUs = 0;  // arrival, counted from the stream's first packet
    Packet packet;
};

class Replay {
public:
    // The recording ZVSIM_REPLAY names, or null without the setting (or
    // when the file is no recording: that is said on the error output).
    static Replay* active();

    // The next recorded call of the function; false when the recording
    // holds none left (said on the error output; the caller refuses).
    bool next(const char* function, RecordedCall& call);
    // Copies what the call filled in under `name` (a record, or a number of
    // at most `size` bytes) to `out`; false when it holds nothing so named.
    static bool fill(const RecordedCall& call, const char* name, void* out, std::size_t size);

    // A live stream's recorded header and packets, in order.
    std::vector<RecordedPacket> stream(std::int32_t playHandle) const;
    // The frames of the next use of a decoder port: those the recording
    // decoded between the port's being given out and its next giving out.
    std::vector<zv::recording::DecodedFrame> nextPortUse(std::int32_t port);

    bool load(const char* path);

private:
    mutable std::mutex mutex;
    std::map<std::string, std::deque<RecordedCall>> calls;
    std::map<std::int32_t, std::vector<RecordedPacket>> streams;
    std::map<std::int32_t, std::deque<std::vector<zv::recording::DecodedFrame>>> portUses;
};

}  // namespace zvsim::sim
