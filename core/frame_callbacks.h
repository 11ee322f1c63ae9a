#pragma once
// Whether the calling thread runs a stream's frame callback. Asking the
// thread's own state costs more than an export's other checks on some
// targets, so the exports ask only while a decoded live stream exists: with
// none, no thread can be inside a frame callback.
#include <atomic>

#include "core/platform.h"

namespace zv {

namespace detail {
extern std::atomic<int> decodedStreams;
}  // namespace detail

// Counted before a decoded stream's callbacks are registered, and again
// when the stream's record is freed, after its last callback returned.
inline void decodedStreamOpened() noexcept { detail::decodedStreams.fetch_add(1); }
inline void decodedStreamFreed() noexcept { detail::decodedStreams.fetch_sub(1); }

// The stream whose frame callback the calling thread runs, or null.
inline const void* frameCallbackOfThisThread() noexcept {
    if (detail::decodedStreams.load(std::memory_order_acquire) == 0) return nullptr;
    return threadState().frameCallbackStream;
}

}  // namespace zv
