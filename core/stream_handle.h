#pragma once
#include <atomic>
#include <cstdint>

#include "core/handle_registry.h"
#include "core/stream_statistics.h"
#include "zvplugin.h"

namespace zv {

// The fields' values for no SDK stream and no decoder port.
constexpr std::int32_t noSdkStream = -1;
constexpr std::int32_t noDecoderPort = -1;

// The record behind every open live stream or playback. The host holds its
// handle (core/handle_registry.h); the SDK's and the decoder's callbacks get
// the record's address as their user value.
struct StreamHandle {
    std::int32_t sdkHandle = noSdkStream;  // the SDK's stream
    void* window = nullptr;                // the host's display window
    void* userData = nullptr;              // handed back with every frame
    ZvFrameCallback frameCallback = nullptr;
    std::int32_t channel = 0;  // live only, for the log
    // Live only: set once by the closing export; the stream-data callback
    // polls it between retries, so every read must see the latest value.
    std::atomic<std::uint8_t> stopping{0};
    // Set by a close from inside the stream's own frame callback, on that
    // callback's thread: no later frame reaches the host. Only the decoder's
    // threads read it, one after the other (a port is freed, and its thread
    // joined, before the next one starts).
    bool framesEnded = false;
    HandleValue handle = noHandle;             // what the host holds
    std::int32_t decoderPort = noDecoderPort;  // live only
    std::uint32_t endTime = 0;                 // playback only: end of the range
    PacketCounts packetCounts;                 // live only, delivery thread
    FrameCounts frameCounts;                   // live only, decoder thread
};

}  // namespace zv
