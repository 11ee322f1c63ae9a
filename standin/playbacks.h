#pragma once
// The playbacks the stand-in network library holds, in both modes: one per
// playback handle, with the clock of its range when the simulated device
// opened it (a scripted playback has none: the script gives its answers).
#include <optional>

#include "standin/handle_table.h"
#include "standin/sim/playback_clock.h"

namespace zvsim {

using PlaybackTable = HandleTable<std::optional<sim::PlaybackClock>>;
PlaybackTable& playbacks();

}  // namespace zvsim
