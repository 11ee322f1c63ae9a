#pragma once

namespace zv {

constexpr unsigned connectWaitMs = 5000;
constexpr unsigned connectAttempts = 3;
constexpr char vendorTag[] = "zv";

// Starts the device SDK; a failed start shows later as failing SDK calls.
void startSdk();
// Stops the device SDK and passes its truth value on.
int stopSdk();

}  // namespace zv
