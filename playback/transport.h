#pragma once
#include <cstdint>

#include "core/stream_handle.h"

namespace zv {

// Transport results: ZV_TRANSPORT_NOT_SENT (no SDK playback), ZV_TRANSPORT_ACCEPTED
// or ZV_TRANSPORT_REFUSED by the SDK.
int playbackPlay(const StreamHandle& stream);
int playbackPause(const StreamHandle& stream);
int playbackFast(const StreamHandle& stream);
int playbackSlow(const StreamHandle& stream);
int playbackStep(const StreamHandle& stream);
// The seek time is seconds since 1970, 0 or more; the caller refuses negative ones.
int playbackSeek(const StreamHandle& stream, std::int32_t seekTime);
int playbackCapture(const StreamHandle& stream, const char* fileName);
// Seconds since 1970 of the picture being played (the end of the range once
// the SDK reports it played), ZV_POSITION_UNKNOWN on failure.
std::uint32_t playbackPosition(const StreamHandle& stream);

}  // namespace zv
