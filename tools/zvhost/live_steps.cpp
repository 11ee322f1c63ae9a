// The live-view steps: opening, decoded frames, camera control, snapshots.
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "tools/zvhost/host_platform.h"
#include "tools/zvhost/host_steps.h"
#include "tools/zvhost/picture_file.h"
#include "tools/zvhost/step_words.h"

namespace zvhost {

ZvStreamHandle* HostSteps::openDecoded(ZvDeviceLogin* login, std::int32_t channel,
                                       FrameCollector& collector) {
    std::int32_t status = -99;
    ZvStreamHandle* stream =
        api.realOpen(login, channel, 0, nullptr, &FrameCollector::onFrame, 0, &status, &collector);
    const std::string call =
        "net_realOpen(login, channel " + std::to_string(channel) + ", no window, frame callback)";
    const auto meaning = openStatus(status);
    const bool ok = stream != nullptr && meaning == OpenStatus::opened;
    report.step(ok, call, handleText(stream),
                "status " + std::to_string(status) + ": " +
                    (meaning ? words(*meaning) : "a status this export never writes"));
    if (!ok) fail(meaning == OpenStatus::refused ? exitNoSuchChannel : exitStepFailed);
    return stream;
}

ZvStreamHandle* HostSteps::openForDisplay(ZvDeviceLogin* login, std::int32_t channel) {
    std::int32_t status = -99;
    ZvStreamHandle* stream = api.realOpen(login, channel, 0, nullptr, nullptr, 0, &status, nullptr);
    const auto meaning = openStatus(status);
    const bool ok = stream != nullptr && meaning == OpenStatus::opened;
    report.step(ok,
                "net_realOpen(login, channel " + std::to_string(channel) +
                    ", no window, no frame callback)",
                handleText(stream),
                "status " + std::to_string(status) + ": " +
                    (meaning ? words(*meaning) : "a status this export never writes") +
                    (ok ? "; the vendor library alone plays it" : ""));
    if (!ok) fail(meaning == OpenStatus::refused ? exitNoSuchChannel : exitStepFailed);
    return stream;
}

ZvStreamHandle* HostSteps::openForDisplayXlate(ZvDeviceLogin* login, std::int32_t channel) {
    ZvStreamHandle* stream =
        api.realOpenXlate(login, channel, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    const Opened meaning = stream != nullptr ? Opened::record : Opened::null;
    report.step(succeeded(meaning),
                "net_realOpenXlate(login, channel " + std::to_string(channel) + ", no window)",
                handleText(stream),
                std::string(words(meaning)) +
                    (stream != nullptr ? "; the vendor library alone plays it" : ""));
    if (stream == nullptr) fail(exitStepFailed);
    return stream;
}

void HostSteps::closeLive(ZvStreamHandle* stream) {
    api.realClose(stream);
    report.step(true, "net_realClose(stream)", "no result",
                "the stream is stopped and its record freed");
}

void HostSteps::waitForPictures(const FrameCollector& collector, int pictures) {
    const bool redraw = outputIsTerminal();
    const auto begin = StepClock::now();
    const auto limit = std::chrono::milliseconds(5000 + 200 * pictures);
    auto lastLine = begin;
    auto progress = [&](bool final) {
        const double seconds = std::chrono::duration<double>(StepClock::now() - begin).count();
        std::ostringstream line;
        line << "        frames " << collector.frameCount() << "  pictures "
             << collector.pictureCount() << "  audio blocks " << collector.audioBlockCount() << "  "
             << std::fixed << std::setprecision(1)
             << (seconds > 0 ? collector.pictureCount() / seconds : 0.0) << " pictures/s";
        if (redraw)
            report.stream() << '\r' << line.str() << (final ? "\n" : "") << std::flush;
        else
            report.stream() << line.str() << '\n' << std::flush;
    };
    while (collector.pictureCount() < static_cast<std::uint32_t>(pictures) &&
           StepClock::now() - begin < limit) {
        waitMs(40);
        if (redraw || StepClock::now() - lastLine >= std::chrono::seconds(1)) {
            if (!redraw) lastLine = StepClock::now();
            progress(false);
        }
    }
    progress(true);
    const bool ok = collector.pictureCount() >= static_cast<std::uint32_t>(pictures);
    report.step(ok, "decoded live view", std::to_string(collector.pictureCount()) + " pictures",
                ok ? "the frame callback received " + std::to_string(pictures) + " pictures and " +
                         std::to_string(collector.audioBlockCount()) + " audio blocks (" +
                         std::to_string(collector.audioByteCount()) + " bytes)"
                   : "fewer pictures than asked for arrived in time");
    if (collector.unusableCount() != 0)
        report.detail(std::to_string(collector.unusableCount()) +
                      " pictures had no usable geometry");
    if (!ok) fail(exitStepFailed);
}

void HostSteps::writeLastPicture(const FrameCollector& collector, const std::string& path) {
    Picture picture;
    if (!collector.lastPicture(picture)) {
        report.step(false, "PNG of the last picture", "no picture", "no picture was decoded");
        fail(exitStepFailed);
        return;
    }
    const bool ok = writePng(path, picture);
    report.step(ok, "PNG of the last picture", path,
                ok ? std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                         (picture.hasColour ? ", built from the Y, U and V planes and pitches"
                                            : ", grey: the picture had only a Y plane")
                   : "the file could not be written");
    if (!ok) fail(exitFileFailed);
}

void HostSteps::cameraControl(ZvDeviceLogin* login, ZvStreamHandle* stream) {
    struct Motion {
        std::int32_t code;
        std::int32_t value;
    };
    // A pan-tilt-zoom code started (value 0) and stopped (value 1).
    const Motion motions[] = {{0, 0}, {0, 1}, {9, 0}, {9, 1}};
    for (const Motion& m : motions) {
        const int result = api.realPtzControl(stream, m.code, m.value);
        if (!show(report,
                  "net_realPtzControl(stream, code " + std::to_string(m.code) + ", value " +
                      std::to_string(m.value) + ")",
                  result, zeroOrMinusOne(result)))
            fail(exitStepFailed);
    }
    struct PresetOrCruise {
        std::int32_t selector;
        std::int32_t code;
        std::int32_t value;
        std::int32_t route;
        std::int32_t point;
        const char* what;
    };
    const PresetOrCruise commands[] = {
        {0, 15, 1, 0, 0, "preset"},
        {0, 17, 1, 0, 0, "preset"},
        {1, 21, 0, 1, 1, "cruise"},
    };
    for (const PresetOrCruise& c : commands) {
        const int result =
            api.realPtzPresetAndCruise(0, stream, c.selector, c.code, c.value, c.route, c.point);
        std::string call = "net_realPtzPresetAndCruise(stream, " + std::string(c.what) + ", code " +
                           std::to_string(c.code) + ", value " + std::to_string(c.value);
        if (c.selector != 0)
            call += ", route " + std::to_string(c.route) + ", point " + std::to_string(c.point);
        if (!show(report, call + ")", result, std::optional<Truth>(truth(result))))
            fail(exitStepFailed);
    }
    struct Image {
        std::int32_t type;
        std::int32_t step;
        const char* what;
    };
    const Image images[] = {{1, 6, "picture parameter 0"},
                            {3, 10, "picture parameter 2"},
                            {0, 5, "client-side video effect"}};
    for (const Image& i : images) {
        const int result = api.remoteControl(login, stream, i.type, 0, 0, i.step);
        if (!show(report,
                  "net_remoteControl(login, stream, type " + std::to_string(i.type) + " (" +
                      i.what + "), level step " + std::to_string(i.step) + ")",
                  result, imageControl(result)))
            fail(exitStepFailed);
    }
}

void HostSteps::drawHook(ZvStreamHandle* stream) {
    // A null callback: the host asks for no overlay drawing.
    const int result = api.rigisterDrawFun(stream, nullptr, nullptr);
    if (!show(report, "net_rigisterDrawFun(stream, no callback)", result, zeroOrMinusOne(result)))
        fail(exitStepFailed);
}

void HostSteps::checkJpeg(const std::string& path) {
    long size = 0;
    const bool ok = looksLikeJpeg(path, size);
    report.step(ok, "checking " + path, ok ? std::to_string(size) + " bytes" : "no JPEG",
                ok ? "a JPEG file" : "the file is missing or is not a JPEG file");
    if (!ok) fail(exitFileFailed);
}

void HostSteps::refusedPicture(const std::string& path) {
    if (canWriteFile(path)) {
        fail(exitStepFailed);
        return;
    }
    report.detail(path +
                  " cannot be written here either: the file, not the device, is the problem");
    fail(exitFileFailed);
}

void HostSteps::snapshot(ZvDeviceLogin* login, ZvStreamHandle* stream, std::int32_t channel,
                         const std::string& path) {
    std::remove(path.c_str());
    const int result = api.realCapture(login, stream, path.c_str(), channel);
    const auto meaning = capture(result);
    const bool ok = show(report,
                         "net_realCapture(login, stream, " + quoted(path) + ", channel " +
                             std::to_string(channel) + ")",
                         result, meaning);
    if (!ok) {
        refusedPicture(path);
        return;
    }
    checkJpeg(path);
}

}  // namespace zvhost
