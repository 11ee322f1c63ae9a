#include "standin/sim/playback_clock.h"

#include <algorithm>
#include <cmath>

namespace zvsim::sim {

namespace {
constexpr double fastest = 16.0;
constexpr double slowest = 1.0 / 16.0;
}  // namespace

PlaybackClock::PlaybackClock(std::int64_t from, std::int64_t to, int scale, Clock::time_point now)
    : from_(from), to_(to), scale_(scale), position_(static_cast<double>(from)), anchor_(now) {}

void PlaybackClock::advance(Clock::time_point now) {
    if (playing_) {
        const double real = std::chrono::duration<double>(now - anchor_).count();
        position_ = std::min(static_cast<double>(to_), position_ + real * speed_ * scale_);
    }
    anchor_ = now;
}

void PlaybackClock::play(Clock::time_point now) {
    advance(now);
    playing_ = true;
}

void PlaybackClock::pause(Clock::time_point now) {
    advance(now);
    playing_ = false;
}

void PlaybackClock::faster(Clock::time_point now) {
    advance(now);
    speed_ = std::min(fastest, speed_ * 2);
}

void PlaybackClock::slower(Clock::time_point now) {
    advance(now);
    speed_ = std::max(slowest, speed_ / 2);
}

void PlaybackClock::normalSpeed(Clock::time_point now) {
    advance(now);
    speed_ = 1.0;
}

void PlaybackClock::step(Clock::time_point now) {
    advance(now);
    playing_ = false;
    position_ = std::min(static_cast<double>(to_), std::floor(position_) + 1.0);
}

bool PlaybackClock::seek(std::int64_t moment, Clock::time_point now) {
    if (moment < from_ || moment > to_) return false;
    advance(now);
    position_ = static_cast<double>(moment);
    return true;
}

std::int64_t PlaybackClock::position(Clock::time_point now) {
    advance(now);
    return static_cast<std::int64_t>(std::floor(position_));
}

std::uint32_t PlaybackClock::progress(Clock::time_point now) {
    advance(now);
    if (to_ <= from_ || position_ >= static_cast<double>(to_)) return 100;
    return static_cast<std::uint32_t>((position_ - from_) * 100.0 / static_cast<double>(to_ - from_));
}

std::uint32_t PlaybackClock::frame(Clock::time_point now) {
    advance(now);
    return static_cast<std::uint32_t>((position_ - from_) * 25.0);
}

}  // namespace zvsim::sim
