#pragma once
// The playbacks the stand-in network library holds, in both modes: one per
// playback handle. The simulated device's carries the clock of its range and
// the generator of its transport faults; a scripted playback has neither
// (the script gives its answers).
#include <optional>

#include "standin/faults.h"
#include "standin/handle_table.h"
#include "standin/sim/playback_clock.h"

namespace zvsim {

struct Playback {
    std::optional<sim::PlaybackClock> clock;
    FaultDice transportDice;  // under the table's lock
};

using PlaybackTable = HandleTable<Playback>;
PlaybackTable& playbacks();

}  // namespace zvsim
