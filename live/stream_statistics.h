#pragma once
#include "core/stream_handle.h"

namespace zv {

// Writes the statistics line of a decoded live stream (level info). Call it
// only once the stream's stop calls have returned: it reads the counters
// that the callback threads wrote.
void writeStatistics(const StreamHandle& stream);

}  // namespace zv
