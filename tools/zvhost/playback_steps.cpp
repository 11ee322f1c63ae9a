// The playback steps: open, transport with position readouts, capture, run to
// the end, close.
#include <cstdio>

#include "tools/zvhost/host_steps.h"
#include "tools/zvhost/picture_file.h"
#include "tools/zvhost/step_words.h"

namespace zvhost {

bool HostSteps::transport(const char* name, decltype(PluginApi::archivePlay) call,
                          ZvStreamHandle* stream) {
    const int result = call(stream);
    const bool ok =
        show(report, std::string(name) + "(playback)", result, zvhost::transport(result));
    if (!ok) fail(exitStepFailed);
    return ok;
}

std::uint32_t HostSteps::position(ZvStreamHandle* stream, TimeRange range) {
    const int result = api.archiveGetCurPlayTime(stream);
    const auto seconds = static_cast<std::uint32_t>(result);
    const Position meaning = zvhost::position(result);
    std::string meaningText = words(meaning);
    if (meaning == Position::seconds) {
        meaningText = localText(seconds) + ", " + std::to_string(seconds - range.from) +
                      " s into the range" + (seconds == range.to ? " (the end)" : "");
        if (seconds < range.from || seconds > range.to) meaningText += ", outside the range";
    }
    const bool ok = meaning == Position::seconds && seconds >= range.from && seconds <= range.to;
    report.step(ok, "net_archiveGetCurPlayTime(playback)", std::to_string(result), meaningText);
    if (!ok) fail(exitStepFailed);
    return seconds;
}

void HostSteps::playback(ZvDeviceLogin* login, std::int32_t channel, TimeRange range,
                         const std::string& capturePath, int waitSeconds) {
    ZvStreamHandle* stream = openPlayback(login, channel, range);
    if (stream == nullptr) return;
    playbackTransport(stream, range);
    capturePlayback(stream, capturePath);
    runToEnd(stream, range, waitSeconds);
    closePlayback(stream);
}

ZvStreamHandle* HostSteps::openPlayback(ZvDeviceLogin* login, std::int32_t channel,
                                        TimeRange range) {
    const std::string channelText = std::to_string(channel);
    ZvStreamHandle* stream = api.archiveOpen(login, channelText.c_str(), 0, range.from, range.to,
                                             nullptr, nullptr, 0, nullptr);
    const Opened opened = stream != nullptr ? Opened::record : Opened::null;
    report.step(succeeded(opened),
                "net_archiveOpen(login, " + quoted(channelText) + ", " + localText(range.from) +
                    " to " + localText(range.to) + ", no window)",
                handleText(stream),
                stream != nullptr ? std::string(words(opened)) + "; playing"
                                  : "the vendor library refused the playback: no such channel, "
                                    "or no recording in the range");
    if (stream == nullptr) fail(exitNoSuchChannel);
    return stream;
}

void HostSteps::playbackTransport(ZvStreamHandle* stream, TimeRange range) {
    position(stream, range);
    transport("net_archivePlay", api.archivePlay, stream);
    waitMs(1000);
    position(stream, range);
    transport("net_archivePlayFast", api.archivePlayFast, stream);
    waitMs(1000);
    position(stream, range);
    transport("net_archivePlaySlow", api.archivePlaySlow, stream);
    transport("net_archivePause", api.archivePause, stream);
    const std::uint32_t paused = position(stream, range);
    waitMs(500);
    const std::uint32_t stillPaused = position(stream, range);
    if (stillPaused != paused) {
        report.step(false, "pause", localText(stillPaused), "the position moved while paused");
        fail(exitStepFailed);
    }
    transport("net_archiveStep", api.archiveStep, stream);
    position(stream, range);

    const std::uint32_t target = range.from + (range.to - range.from) / 4 * 3;
    const int seek = api.archiveSeek(stream, static_cast<std::int32_t>(target));
    if (!show(report, "net_archiveSeek(playback, " + localText(target) + ")", seek,
              zvhost::transport(seek)))
        fail(exitStepFailed);
    position(stream, range);
}

void HostSteps::capturePlayback(ZvStreamHandle* stream, const std::string& path) {
    std::remove(path.c_str());
    const int captured = api.archiveCapPic(stream, path.c_str());
    if (show(report, "net_archiveCapPic(playback, " + quoted(path) + ")", captured,
             zvhost::transport(captured)))
        checkJpeg(path);
    else
        refusedPicture(path);
}

void HostSteps::runToEnd(ZvStreamHandle* stream, TimeRange range, int waitSeconds) {
    if (!transport("net_archivePlay", api.archivePlay, stream)) {
        // Not resumed, the playback stays where it stopped: no wait reaches the end.
        report.detail("not waiting for the end of the range: the playback was not resumed");
        return;
    }
    const auto begin = StepClock::now();
    std::uint32_t now = 0;
    int readouts = 0;
    while (StepClock::now() - begin < std::chrono::seconds(waitSeconds)) {
        now = static_cast<std::uint32_t>(api.archiveGetCurPlayTime(stream));
        if (now == range.to) break;
        if (++readouts % 10 == 0 && now != ZV_POSITION_UNKNOWN)
            report.detail("at " + localText(now) + ", " + std::to_string(range.to - now) +
                          " s before the end");
        waitMs(100);
    }
    const bool atEnd = now == range.to;
    report.step(
        atEnd, "net_archiveGetCurPlayTime(playback)", std::to_string(now),
        atEnd ? "the end of the range: the playback is complete"
              : "the end of the range was not reached in " + std::to_string(waitSeconds) + " s");
    if (!atEnd) fail(exitStepFailed);
}

void HostSteps::closePlayback(ZvStreamHandle* stream) {
    const int state = api.archiveGetState();
    if (!show(report, "net_archiveGetState()", state, alwaysZero(state))) fail(exitStepFailed);
    const int setState = api.archiveSetState();
    if (!show(report, "net_archiveSetState()", setState, alwaysZero(setState)))
        fail(exitStepFailed);
    const int closed = api.archiveClose(stream);
    if (!show(report, "net_archiveClose(playback)", closed, alwaysZero(closed)))
        fail(exitStepFailed);
}

}  // namespace zvhost
