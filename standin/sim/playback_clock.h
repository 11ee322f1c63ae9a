#pragma once
// The position of one simulated playback: it moves from the start of the
// range at the set speed while playing, stands still while paused, and
// stops at the end of the range.
#include <chrono>
#include <cstdint>

namespace zvsim::sim {

class PlaybackClock {
public:
    using Clock = std::chrono::steady_clock;

    // Starts paused at `rangeStart`; `timeScale` recorded seconds pass per
    // real second at normal speed.
    PlaybackClock(std::int64_t rangeStart, std::int64_t rangeEnd, int timeScale,
                  Clock::time_point now);

    void play(Clock::time_point now);
    void pause(Clock::time_point now);
    void faster(Clock::time_point now);
    void slower(Clock::time_point now);
    void normalSpeed(Clock::time_point now);
    // One step of a second, and paused afterwards.
    void step(Clock::time_point now);
    // False for a moment outside the range.
    bool seek(std::int64_t moment, Clock::time_point now);
    bool inRange(std::int64_t moment) const { return moment >= from && moment <= to; }

    // Whole seconds since 1970 of the picture being played.
    std::int64_t positionAt(Clock::time_point now);
    // 0 to 100; 100 once the end of the range is reached.
    std::uint32_t progress(Clock::time_point now);
    // The frame number of the picture being played, 25 a recorded second.
    std::uint32_t frame(Clock::time_point now);

private:
    void advance(Clock::time_point now);

    std::int64_t from;
    std::int64_t to;
    int scale;
    double position;  // seconds since 1970, with fractions
    double speed = 1.0;
    bool playing = false;
    Clock::time_point anchor;
};

}  // namespace zvsim::sim
