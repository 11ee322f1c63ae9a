// The simulated device's network library: playback by time range, its
// transport, position and capture. The fault mode fails an open, and a
// transport command, that would otherwise succeed.
#include "standin/logins.h"
#include "standin/network_faults.h"
#include "standin/playbacks.h"
#include "standin/sim/device_state.h"
#include "standin/sim/jpeg_file.h"
#include "standin/sim/local_time.h"
#include "standin/sim/playback_clock.h"
#include "standin/sim/settings.h"
#include "standin/sim/sim.h"

namespace zvsim::sim {

namespace {

using Now = PlaybackClock::Clock::time_point;

// Runs `action` on the playback under the table's lock, its clock set;
// refuses an unknown handle (and a scripted playback, which has no clock).
template <typename Action>
Bool withPlayback(std::int32_t playHandle, Action&& action) {
    Bool result = 0;
    bool clocked = false;
    playbacks().with(playHandle, [&](Playback& playback) {
        if (!playback.clock) return;
        clocked = true;
        result = action(playback, PlaybackClock::Clock::now());
    });
    return clocked ? result : refuse(errorNotOpen);
}

// A transport command that would succeed: refused when the fault mode fails
// it, otherwise carried out.
template <typename Command>
Bool transport(Playback& playback, Command&& command) {
    if (failsCall(playback.transportDice, ZVSIM_FAULT_TRANSPORT)) return 0;
    command();
    return 1;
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
    playbacks().add(handle,
                    Playback{PlaybackClock(*from, *to, s.clockScale, PlaybackClock::Clock::now()),
                             FaultDice(DiceRole::playbackCalls)});
    return handle;
}

Bool stopPlayBack(std::int32_t playHandle) {
    return playbacks().remove(playHandle) ? 1 : refuse(errorNotOpen);
}

Bool playBackControl(std::int32_t playHandle, std::uint32_t code, std::uint32_t,
                     std::uint32_t* outValue) {
    // The start comes with every open and the progress is a query: no
    // transport command of the host's, so no fault reaches them.
    return withPlayback(playHandle, [&](Playback& playback, Now now) -> Bool {
        PlaybackClock& clock = *playback.clock;
        switch (code) {
        case zv::sdk::playbackStart: clock.play(now); return 1;
        case zv::sdk::playbackResume: return transport(playback, [&] { clock.play(now); });
        case zv::sdk::playbackPause: return transport(playback, [&] { clock.pause(now); });
        case zv::sdk::playbackFaster: return transport(playback, [&] { clock.faster(now); });
        case zv::sdk::playbackSlower: return transport(playback, [&] { clock.slower(now); });
        case zv::sdk::playbackNormalSpeed:
            return transport(playback, [&] { clock.normalSpeed(now); });
        case zv::sdk::playbackStep: return transport(playback, [&] { clock.step(now); });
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
    return withPlayback(playHandle, [&](Playback& playback, Now now) -> Bool {
        if (code != zv::sdk::playbackSeekTime || input == nullptr ||
            inputSize != sizeof(DeviceTime))
            return refuse(errorNotOpen);
        const auto moment = secondsOf(*static_cast<const DeviceTime*>(input));
        if (!moment || !playback.clock->inRange(*moment)) return refuse(errorOutOfRange);
        return transport(playback, [&] { playback.clock->seek(*moment, now); });
    });
}

// The fault is decided before the file is written.
Bool playBackCaptureFile(std::int32_t playHandle, char* fileName) {
    std::uint32_t frame = 0;
    const Bool known = withPlayback(playHandle, [&](Playback& playback, Now now) {
        return transport(playback, [&] { frame = playback.clock->frame(now); });
    });
    if (known == 0) return 0;
    // Written outside the lock: encoding takes a while.
    return writeJpeg(fileName, frame) ? 1 : refuse(errorFileNotWritten);
}

Bool playBackOsdTime(std::int32_t playHandle, DeviceTime* time) {
    if (time == nullptr) return refuse(errorNotOpen);
    return withPlayback(playHandle, [&](Playback& playback, Now now) -> Bool {
        *time = deviceTimeOf(playback.clock->positionAt(now));
        return 1;
    });
}

}  // namespace zvsim::sim
