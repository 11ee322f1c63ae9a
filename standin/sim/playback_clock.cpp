#include "standin/sim/playback_clock.h"

#include <algorithm>
#include <cmath>

namespace zvsim::sim {

namespace {
constexpr double fastest = 16.0;
constexpr double slowest = 1.0 / 16.0;
}  // namespace

PlaybackClock::PlaybackClock(std::int64_t rangeStart, std::int64_t rangeEnd, int timeScale,
                             Clock::time_point now)
    : from(rangeStart),
      to(rangeEnd),
      scale(timeScale),
      position(static_cast<double>(rangeStart)),
      anchor(now) {}

void PlaybackClock::advance(Clock::time_point now) {
    if (playing) {
        const double real = std::chrono::duration<double>(now - anchor).count();
        position = std::min(static_cast<double>(to), position + real * speed * scale);
    }
    anchor = now;
}

void PlaybackClock::play(Clock::time_point now) {
    advance(now);
    playing = true;
}

void PlaybackClock::pause(Clock::time_point now) {
    advance(now);
    playing = false;
}

void PlaybackClock::faster(Clock::time_point now) {
    advance(now);
    speed = std::min(fastest, speed * 2);
}

void PlaybackClock::slower(Clock::time_point now) {
    advance(now);
    speed = std::max(slowest, speed / 2);
}

void PlaybackClock::normalSpeed(Clock::time_point now) {
    advance(now);
    speed = 1.0;
}

void PlaybackClock::step(Clock::time_point now) {
    advance(now);
    playing = false;
    position = std::min(static_cast<double>(to), std::floor(position) + 1.0);
}

bool PlaybackClock::seek(std::int64_t moment, Clock::time_point now) {
    if (moment < from || moment > to) return false;
    advance(now);
    position = static_cast<double>(moment);
    return true;
}

std::int64_t PlaybackClock::positionAt(Clock::time_point now) {
    advance(now);
    return static_cast<std::int64_t>(std::floor(position));
}

std::uint32_t PlaybackClock::progress(Clock::time_point now) {
    advance(now);
    if (to <= from || position >= static_cast<double>(to)) return 100;
    return static_cast<std::uint32_t>((position - from) * 100.0 / static_cast<double>(to - from));
}

std::uint32_t PlaybackClock::frame(Clock::time_point now) {
    advance(now);
    return static_cast<std::uint32_t>((position - from) * 25.0);
}

}  // namespace zvsim::sim
