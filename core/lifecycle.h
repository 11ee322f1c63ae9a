#pragma once
#include <atomic>

namespace zv {

constexpr unsigned connectWaitMs = 5000;
constexpr unsigned connectAttempts = 3;
constexpr char vendorTag[] = "zv";

// Starts the device SDK; a failed start shows later as failing SDK calls.
// A start without a stop before it is named in the log and done again.
void startSdk();
// Stops the device SDK and passes its truth value on. Records still open
// are named in the log and left open.
int stopSdk();

namespace detail {
extern std::atomic<bool> sdkStarted;
void reportSdkNotStarted() noexcept;
}  // namespace detail

// For an export about to reach the vendor library: one before net_init or
// after net_uninit is named in the log, and goes on as it would.
inline void noteVendorReach() noexcept {
    if (!detail::sdkStarted.load(std::memory_order_relaxed)) detail::reportSdkNotStarted();
}

}  // namespace zv
