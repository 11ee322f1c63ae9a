#pragma once
// The field recording: what the vendor side did, for replaying a site in the
// lab (docs/recording.md). Off unless ZV_RECORD names a file
// (core/recorder/record_settings.h); the settings are read once per
// process, at the first export call or event.
//
// With recording off an event costs one relaxed read. With it on, the first
// event allocates the buffer (core/recorder/record_ring.h) and starts the
// writer thread; each event is framed into the buffer at once, or left out
// and counted when the buffer is full: no event ever waits for the writer.
// net_uninit ends the recording (finish); a later event starts a new one,
// in a new file. Nothing here throws.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/log/call_args.h"
#include "core/recorder/record_settings.h"
#include "core/recording/recorded_events.h"

namespace zv::record {

namespace detail {
enum State : int { unread, off, armed, running, capped };
extern std::atomic<int> state;
bool readSettings() noexcept;
}  // namespace detail

// Whether events are recorded; the first call reads the settings.
inline bool recording() noexcept {
    const int state = detail::state.load(std::memory_order_relaxed);
    if (state == detail::running || state == detail::armed) return true;
    return state == detail::unread && detail::readSettings();
}

// A vendor call that returned; its arguments as the log's.
void vendorCall(recording::Library library, const char* function,
                std::initializer_list<log::Arg> args, std::int64_t result, bool refused,
                std::uint32_t errorCode) noexcept;
// An export call that returned: the arguments it was called with, then what
// it wrote through its pointers.
void exportCall(const char* function, const log::Arg* args, std::size_t argCount,
                std::initializer_list<log::Arg> written, std::int64_t result) noexcept;
// A live stream's header or packet, as the network library handed it over.
void streamData(bool header, std::int32_t playHandle, std::uint32_t dataType,
                const std::uint8_t* bytes, std::uint32_t size) noexcept;
void decodedFrame(const recording::DecodedFrame& frame) noexcept;

// Ends the recording: the writer writes what the buffer holds and the end
// record, closes the file and stops.
void finish() noexcept;

// For tests and benchmarks: these settings in place of the environment's
// (a running recording is finished first), and a writer that takes nothing
// from the buffer while stalled.
void apply(const RecordSettings& settings) noexcept;
void stallWriter(bool stalled) noexcept;
// Waits until the writer has taken everything recorded so far.
void drain() noexcept;

struct LeftOut {
    std::uint64_t packets = 0;
    std::uint64_t records = 0;
};
// What the current or last recording left out.
LeftOut leftOut() noexcept;

}  // namespace zv::record
