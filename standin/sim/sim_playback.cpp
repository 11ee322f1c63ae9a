// The simulated device's network library: playback by time range, its
// transport, position and capture. The fault mode fails an open that would
// otherwise succeed.
#include "standin/logins.h"
#include "standin/playbacks.h"
#include "standin/sim/device_state.h"
#include "standin/sim/jpeg_file.h"
#include "standin/sim/local_time.h"
#include "standin/sim/playback_clock.h"
#include "standin/sim/settings.h"
#include "standin/sim/sim.h"

namespace zvsim::sim {

namespace {

// Runs `action` on the playback's clock under the table's lock; refuses an
// unknown handle (and a scripted playback, which has no clock).
template <typename Action>
Bool withClock(std::int32_t playHandle, Action&& action) {
    Bool result = 0;
    bool clocked = false;
    playbacks().with(playHandle, [&](std::optional<PlaybackClock>& clock) {
        if (!clock) return;
        clocked = true;
        result = action(*clock, PlaybackClock::Clock::now());
    });
    return clocked ? result : refuse(errorNotOpen);
}

}  // namespace

std::int32_t playBackByTime(std::int32_t userId, std::int32_t channel, DeviceTime* start,
                            DeviceTime* end, void*) {
    if (!loginIsOpen(userId) || start == nullptr || end == nullptr) return refuseOpen(errorNotOpen);
    const Settings& s = settings();
    if (!s.hasChannel(channel)) return refuseOpen(errorNoSuchChannel);
    const auto from = secondsOf(*start);
    const auto to = secondsOf(*end);
    if (!from || !to || *to <= *from) return refuseOpen(errorOutOfRange);
    if (loginFault(userId, ZVSIM_FAULT_PLAYBACK_OPEN)) return -1;
    const std::int32_t handle = playbacks().nextNumber();
    playbacks().add(handle, PlaybackClock(*from, *to, s.clockScale, PlaybackClock::Clock::now()));
    return handle;
}

Bool stopPlayBack(std::int32_t playHandle) {
    return playbacks().remove(playHandle) ? 1 : refuse(errorNotOpen);
}

Bool playBackControl(std::int32_t playHandle, std::uint32_t code, std::uint32_t,
                     std::uint32_t* outValue) {
    return withClock(playHandle, [&](PlaybackClock& clock, PlaybackClock::Clock::time_point now) {
        switch (code) {
        case zv::sdk::playbackStart:
        case zv::sdk::playbackResume: clock.play(now); return 1;
        case zv::sdk::playbackPause: clock.pause(now); return 1;
        case zv::sdk::playbackFaster: clock.faster(now); return 1;
        case zv::sdk::playbackSlower: clock.slower(now); return 1;
        case zv::sdk::playbackNormalSpeed: clock.normalSpeed(now); return 1;
        case zv::sdk::playbackStep: clock.step(now); return 1;
        case zv::sdk::playbackProgress:
            if (outValue == nullptr) return refuse(errorNotOpen);
            *outValue = clock.progress(now);
            return 1;
        }
        return refuse(errorNotOpen);
    });
}

Bool playBackControlV40(std::int32_t playHandle, std::uint32_t code, void* input,
                        std::uint32_t inputSize, void*, std::uint32_t*) {
    return withClock(playHandle, [&](PlaybackClock& clock, PlaybackClock::Clock::time_point now) {
        if (code != zv::sdk::playbackSeekTime || input == nullptr ||
            inputSize != sizeof(DeviceTime))
            return refuse(errorNotOpen);
        const auto moment = secondsOf(*static_cast<const DeviceTime*>(input));
        if (!moment || !clock.seek(*moment, now)) return refuse(errorOutOfRange);
        return 1;
    });
}

Bool playBackCaptureFile(std::int32_t playHandle, char* fileName) {
    std::uint32_t frame = 0;
    const Bool known =
        withClock(playHandle, [&](PlaybackClock& clock, PlaybackClock::Clock::time_point now) {
            frame = clock.frame(now);
            return 1;
        });
    if (known == 0) return 0;
    // Written outside the lock: encoding takes a while.
    return writeJpeg(fileName, frame) ? 1 : refuse(errorFileNotWritten);
}

Bool playBackOsdTime(std::int32_t playHandle, DeviceTime* time) {
    if (time == nullptr) return refuse(errorNotOpen);
    return withClock(playHandle, [&](PlaybackClock& clock, PlaybackClock::Clock::time_point now) {
        *time = deviceTimeOf(clock.positionAt(now));
        return 1;
    });
}

}  // namespace zvsim::sim
