#include "tools/zvhost/host_steps.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <thread>
#include <vector>

#include "tools/zvhost/gbk_text.h"
#include "tools/zvhost/host_platform.h"
#include "tools/zvhost/picture_file.h"
#include "tools/zvhost/result_words.h"

namespace zvhost {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t firstCatalogueCapacity = 16 * 1024;
constexpr std::uint32_t largestCatalogueCapacity = 64 * 1024 * 1024;

void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Prints one call whose result sorts into a family of meanings.
template <typename Meaning>
bool show(Report& report, const std::string& call, int result, std::optional<Meaning> meaning) {
    if (!meaning) {
        report.step(false, call, std::to_string(result), "a result this export never gives");
        return false;
    }
    const bool ok = succeeded(*meaning);
    report.step(ok, call, std::to_string(result), words(*meaning));
    return ok;
}

std::string handleText(const void* handle) {
    if (handle == nullptr) return "null";
    std::ostringstream text;
    text << "record " << handle;
    return text.str();
}

std::string padded(const std::string& text, std::size_t columns, std::size_t width) {
    return text + std::string(width > columns ? width - columns : 0, ' ');
}

}  // namespace

std::string localText(std::uint32_t seconds) {
    const std::time_t moment = static_cast<std::time_t>(seconds);
    const std::tm* local = std::localtime(&moment);
    if (local == nullptr) return std::to_string(seconds);
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", local);
    return text;
}

void HostSteps::start() {
    const int started = api_.init();
    if (!show(report_, "net_init()", started, alwaysZero(started))) fail(exitStepFailed);
    const char* tag = api_.vendorGet();
    const bool ok = tag != nullptr && std::string(tag) == "zv";
    report_.step(ok, "net_vendorGet()", tag != nullptr ? quoted(tag) : "null",
                 ok ? "the vendor tag; device addresses begin \"zv://\""
                    : "not the expected vendor tag \"zv\"");
    if (!ok) fail(exitStepFailed);
}

void HostSteps::stop() {
    const int result = api_.uninit();
    show(report_, "net_uninit()", result, std::optional<Truth>(truth(result)));
}

ZvDeviceLogin* HostSteps::login(const std::string& address, const std::string& user,
                                const std::string& password) {
    ZvDeviceLogin* login = api_.login(address.c_str(), user.c_str(), password.c_str());
    const Opened meaning = login != nullptr ? Opened::record : Opened::null;
    report_.step(succeeded(meaning),
                 "net_login(" + quoted(address) + ", " + quoted(user) + ", password)",
                 handleText(login),
                 login != nullptr ? std::string("logged in; ") + words(meaning)
                                  : std::string("the device refused the login: wrong user or "
                                                "password, or no device answers there"));
    if (login == nullptr) fail(exitLoginRefused);
    return login;
}

void HostSteps::hello(ZvDeviceLogin* login) {
    const int result = api_.hello(login);
    const auto meaning = zeroOrMinusOne(result);
    const bool ok = meaning && succeeded(*meaning);
    report_.step(ok, "net_hello(login)", std::to_string(result),
                 ok ? "the device answers" : "the device does not answer its work-state query");
    if (!ok) fail(exitStepFailed);
}

void HostSteps::logout(ZvDeviceLogin* login) {
    api_.logout(login);
    report_.step(true, "net_logout(login)", "no result", "logged out; the record is freed");
}

std::optional<std::string> HostSteps::catalogueText(ZvDeviceLogin* login) {
    std::vector<char> buffer(firstCatalogueCapacity);
    while (true) {
        std::uint32_t length = 0;
        const auto capacity = static_cast<std::uint32_t>(buffer.size());
        const int result = api_.deviceQuery(login, 0, 0, 0, buffer.data(), capacity, &length);
        const std::string call = "net_deviceQuery(login, buffer of " + std::to_string(capacity) +
                                 " bytes)";
        const auto meaning = query(result);
        if (meaning == Query::bufferTooSmall && capacity < largestCatalogueCapacity) {
            report_.step(true, call, std::to_string(result),
                         std::string(words(*meaning)) + "; trying a larger one");
            buffer.resize(static_cast<std::size_t>(capacity) * 4);
            continue;
        }
        if (!show(report_, call, result, meaning)) {
            fail(exitStepFailed);
            return std::nullopt;
        }
        if (length > capacity) {
            report_.step(false, call, std::to_string(result),
                         "the length it gave is larger than the buffer");
            fail(exitStepFailed);
            return std::nullopt;
        }
        report_.detail(std::to_string(length) + " bytes of catalogue text");
        return std::string(buffer.data(), length);
    }
}

std::optional<Catalogue> HostSteps::catalogue(const std::string& text) {
    std::string error;
    auto parsed = parseCatalogue(text, error);
    if (!parsed) {
        report_.step(false, "reading the catalogue text", "not a catalogue", error);
        fail(exitStepFailed);
    }
    return parsed;
}

void HostSteps::printCatalogue(const Catalogue& catalogue) {
    report_.detail("count " + std::to_string(catalogue.count) + ", " +
                   std::to_string(catalogue.rows.size()) + " rows (names converted from GBK)");
    const char* headings[] = {"id", "channel", "name", "ip", "enabled", "dome", "protocol"};
    const std::size_t widths[] = {6, 8, 10, 17, 8, 5, 8};
    std::string line;
    for (std::size_t i = 0; i < 7; ++i) line += padded(headings[i], std::string(headings[i]).size(), widths[i]);
    report_.detail(line);
    for (const CatalogueRow& row : catalogue.rows) {
        const std::string cells[] = {std::to_string(row.id),      std::to_string(row.channel),
                                     gbkForDisplay(row.name),     row.ip,
                                     std::to_string(row.enabled), std::to_string(row.dome),
                                     std::to_string(row.protocol)};
        const std::size_t columns[] = {cells[0].size(), cells[1].size(), gbkColumns(row.name),
                                       cells[3].size(), cells[4].size(), cells[5].size(),
                                       cells[6].size()};
        line.clear();
        for (std::size_t i = 0; i < 7; ++i) line += padded(cells[i], columns[i], widths[i]);
        report_.detail(line);
    }
    if (catalogue.count != static_cast<long long>(catalogue.rows.size())) {
        report_.step(false, "catalogue rows", std::to_string(catalogue.rows.size()),
                     "the row count differs from \"count\"");
        fail(exitStepFailed);
    }
}

ZvStreamHandle* HostSteps::openDecoded(ZvDeviceLogin* login, std::int32_t channel,
                                       FrameCollector& collector) {
    std::int32_t status = -99;
    ZvStreamHandle* stream = api_.realOpen(login, channel, 0, nullptr, &FrameCollector::onFrame, 0,
                                           &status, &collector);
    const std::string call = "net_realOpen(login, channel " + std::to_string(channel) +
                             ", no window, frame callback)";
    const auto meaning = openStatus(status);
    const bool ok = stream != nullptr && meaning == OpenStatus::opened;
    report_.step(ok, call, handleText(stream),
                 "status " + std::to_string(status) + ": " +
                     (meaning ? words(*meaning) : "a status this export never writes"));
    if (!ok) fail(meaning == OpenStatus::refused ? exitNoSuchChannel : exitStepFailed);
    return stream;
}

ZvStreamHandle* HostSteps::openForDisplay(ZvDeviceLogin* login, std::int32_t channel) {
    std::int32_t status = -99;
    ZvStreamHandle* stream =
        api_.realOpen(login, channel, 0, nullptr, nullptr, 0, &status, nullptr);
    const auto meaning = openStatus(status);
    const bool ok = stream != nullptr && meaning == OpenStatus::opened;
    report_.step(ok,
                 "net_realOpen(login, channel " + std::to_string(channel) +
                     ", no window, no frame callback)",
                 handleText(stream),
                 "status " + std::to_string(status) + ": " +
                     (meaning ? words(*meaning) : "a status this export never writes") +
                     (ok ? "; the SDK alone plays it" : ""));
    if (!ok) fail(meaning == OpenStatus::refused ? exitNoSuchChannel : exitStepFailed);
    return stream;
}

ZvStreamHandle* HostSteps::openForDisplayXlate(ZvDeviceLogin* login, std::int32_t channel) {
    ZvStreamHandle* stream =
        api_.realOpenXlate(login, channel, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    const Opened meaning = stream != nullptr ? Opened::record : Opened::null;
    report_.step(succeeded(meaning),
                 "net_realOpenXlate(login, channel " + std::to_string(channel) + ", no window)",
                 handleText(stream),
                 std::string(words(meaning)) + (stream != nullptr ? "; the SDK alone plays it" : ""));
    if (stream == nullptr) fail(exitStepFailed);
    return stream;
}

void HostSteps::closeLive(ZvStreamHandle* stream) {
    api_.realClose(stream);
    report_.step(true, "net_realClose(stream)", "no result",
                 "the stream is stopped and its record freed");
}

void HostSteps::waitForPictures(const FrameCollector& collector, int pictures) {
    const bool redraw = outputIsTerminal();
    const auto begin = Clock::now();
    const auto limit = std::chrono::milliseconds(5000 + 200 * pictures);
    auto lastLine = begin;
    auto progress = [&](bool final) {
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        std::ostringstream line;
        line << "        frames " << collector.frames() << "  pictures " << collector.pictures()
             << "  audio blocks " << collector.audioBlocks() << "  " << std::fixed
             << std::setprecision(1) << (seconds > 0 ? collector.pictures() / seconds : 0.0)
             << " pictures/s";
        if (redraw)
            report_.out() << '\r' << line.str() << (final ? "\n" : "") << std::flush;
        else
            report_.out() << line.str() << '\n' << std::flush;
    };
    while (collector.pictures() < static_cast<std::uint32_t>(pictures) &&
           Clock::now() - begin < limit) {
        pause(40);
        if (redraw || Clock::now() - lastLine >= std::chrono::seconds(1)) {
            if (!redraw) lastLine = Clock::now();
            progress(false);
        }
    }
    progress(true);
    const bool ok = collector.pictures() >= static_cast<std::uint32_t>(pictures);
    report_.step(ok, "decoded live view", std::to_string(collector.pictures()) + " pictures",
                 ok ? "the frame callback received " + std::to_string(pictures) + " pictures and " +
                          std::to_string(collector.audioBlocks()) + " audio blocks (" +
                          std::to_string(collector.audioBytes()) + " bytes)"
                    : "fewer pictures than asked for arrived in time");
    if (collector.unusable() != 0)
        report_.detail(std::to_string(collector.unusable()) + " pictures had no usable geometry");
    if (!ok) fail(exitStepFailed);
}

void HostSteps::writeLastPicture(const FrameCollector& collector, const std::string& path) {
    Picture picture;
    if (!collector.lastPicture(picture)) {
        report_.step(false, "PNG of the last picture", "no picture", "no picture was decoded");
        fail(exitStepFailed);
        return;
    }
    const bool ok = writePng(path, picture);
    report_.step(ok, "PNG of the last picture", path,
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
        const int result = api_.realPtzControl(stream, m.code, m.value);
        if (!show(report_,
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
            api_.realPtzPresetAndCruise(0, stream, c.selector, c.code, c.value, c.route, c.point);
        std::string call = "net_realPtzPresetAndCruise(stream, " + std::string(c.what) + ", code " +
                           std::to_string(c.code) + ", value " + std::to_string(c.value);
        if (c.selector != 0)
            call += ", route " + std::to_string(c.route) + ", point " + std::to_string(c.point);
        if (!show(report_, call + ")", result, std::optional<Truth>(truth(result))))
            fail(exitStepFailed);
    }
    struct Image {
        std::int32_t type;
        std::int32_t step;
        const char* what;
    };
    const Image images[] = {{1, 6, "picture parameter 0"}, {3, 10, "picture parameter 2"},
                            {0, 5, "client-side video effect"}};
    for (const Image& i : images) {
        const int result = api_.remoteControl(login, stream, i.type, 0, 0, i.step);
        if (!show(report_,
                  "net_remoteControl(login, stream, type " + std::to_string(i.type) + " (" +
                      i.what + "), level step " + std::to_string(i.step) + ")",
                  result, imageControl(result)))
            fail(exitStepFailed);
    }
}

void HostSteps::drawHook(ZvStreamHandle* stream) {
    // A null callback: the host asks for no overlay drawing.
    const int result = api_.rigisterDrawFun(stream, nullptr, nullptr);
    if (!show(report_, "net_rigisterDrawFun(stream, no callback)", result, zeroOrMinusOne(result)))
        fail(exitStepFailed);
}

void HostSteps::checkJpeg(const std::string& path) {
    long size = 0;
    const bool ok = looksLikeJpeg(path, size);
    report_.step(ok, "checking " + path, ok ? std::to_string(size) + " bytes" : "no JPEG",
                 ok ? "a JPEG file" : "the file is missing or is not a JPEG file");
    if (!ok) fail(exitFileFailed);
}

void HostSteps::snapshot(ZvDeviceLogin* login, ZvStreamHandle* stream, std::int32_t channel,
                         const std::string& path) {
    std::remove(path.c_str());
    const int result = api_.realCapture(login, stream, path.c_str(), channel);
    const auto meaning = capture(result);
    const bool ok = show(report_,
                         "net_realCapture(login, stream, " + quoted(path) + ", channel " +
                             std::to_string(channel) + ")",
                         result, meaning);
    if (!ok) {
        fail(exitStepFailed);
        return;
    }
    checkJpeg(path);
}

bool HostSteps::transport(const char* name, decltype(PluginApi::archivePlay) call,
                          ZvStreamHandle* stream) {
    const int result = call(stream);
    const bool ok = show(report_, std::string(name) + "(playback)", result, zvhost::transport(result));
    if (!ok) fail(exitStepFailed);
    return ok;
}

std::uint32_t HostSteps::position(ZvStreamHandle* stream, TimeRange range) {
    const int result = api_.archiveGetCurPlayTime(stream);
    const auto seconds = static_cast<std::uint32_t>(result);
    const Position meaning = zvhost::position(result);
    std::string meaningText = words(meaning);
    if (meaning == Position::seconds) {
        meaningText = localText(seconds) + ", " + std::to_string(seconds - range.from) +
                 " s into the range" + (seconds == range.to ? " (the end)" : "");
        if (seconds < range.from || seconds > range.to) meaningText += ", outside the range";
    }
    const bool ok = meaning == Position::seconds && seconds >= range.from && seconds <= range.to;
    report_.step(ok, "net_archiveGetCurPlayTime(playback)", std::to_string(result), meaningText);
    if (!ok) fail(exitStepFailed);
    return seconds;
}

void HostSteps::playback(ZvDeviceLogin* login, std::int32_t channel, TimeRange range,
                         const std::string& capturePath, int waitSeconds) {
    const std::string channelText = std::to_string(channel);
    ZvStreamHandle* stream = api_.archiveOpen(login, channelText.c_str(), 0, range.from, range.to,
                                              nullptr, nullptr, 0, nullptr);
    const Opened opened = stream != nullptr ? Opened::record : Opened::null;
    report_.step(succeeded(opened),
                 "net_archiveOpen(login, " + quoted(channelText) + ", " + localText(range.from) +
                     " to " + localText(range.to) + ", no window)",
                 handleText(stream),
                 stream != nullptr ? std::string(words(opened)) + "; playing"
                                   : "the SDK refused the playback: no such channel, or no "
                                     "recording in the range");
    if (stream == nullptr) {
        fail(exitNoSuchChannel);
        return;
    }
    position(stream, range);
    transport("net_archivePlay", api_.archivePlay, stream);
    pause(1000);
    position(stream, range);
    transport("net_archivePlayFast", api_.archivePlayFast, stream);
    pause(1000);
    position(stream, range);
    transport("net_archivePlaySlow", api_.archivePlaySlow, stream);
    transport("net_archivePause", api_.archivePause, stream);
    const std::uint32_t paused = position(stream, range);
    pause(500);
    const std::uint32_t stillPaused = position(stream, range);
    if (stillPaused != paused) {
        report_.step(false, "pause", localText(stillPaused), "the position moved while paused");
        fail(exitStepFailed);
    }
    transport("net_archiveStep", api_.archiveStep, stream);
    position(stream, range);

    const std::uint32_t target = range.from + (range.to - range.from) / 4 * 3;
    const int seek = api_.archiveSeek(stream, static_cast<std::int32_t>(target));
    if (!show(report_, "net_archiveSeek(playback, " + localText(target) + ")", seek,
              zvhost::transport(seek)))
        fail(exitStepFailed);
    position(stream, range);

    std::remove(capturePath.c_str());
    const int captured = api_.archiveCapPic(stream, capturePath.c_str());
    if (show(report_, "net_archiveCapPic(playback, " + quoted(capturePath) + ")", captured,
             zvhost::transport(captured)))
        checkJpeg(capturePath);
    else
        fail(exitStepFailed);

    transport("net_archivePlay", api_.archivePlay, stream);
    const auto begin = Clock::now();
    std::uint32_t now = 0;
    int readouts = 0;
    while (Clock::now() - begin < std::chrono::seconds(waitSeconds)) {
        now = static_cast<std::uint32_t>(api_.archiveGetCurPlayTime(stream));
        if (now == range.to) break;
        if (++readouts % 10 == 0 && now != 0)
            report_.detail("at " + localText(now) + ", " + std::to_string(range.to - now) +
                           " s before the end");
        pause(100);
    }
    const bool atEnd = now == range.to;
    report_.step(atEnd, "net_archiveGetCurPlayTime(playback)", std::to_string(now),
                 atEnd ? "the end of the range: the playback is complete"
                       : "the end of the range was not reached in " +
                             std::to_string(waitSeconds) + " s");
    if (!atEnd) fail(exitStepFailed);

    const int state = api_.archiveGetState();
    if (!show(report_, "net_archiveGetState()", state, alwaysZero(state))) fail(exitStepFailed);
    const int setState = api_.archiveSetState();
    if (!show(report_, "net_archiveSetState()", setState, alwaysZero(setState)))
        fail(exitStepFailed);
    const int closed = api_.archiveClose(stream);
    if (!show(report_, "net_archiveClose(playback)", closed, alwaysZero(closed)))
        fail(exitStepFailed);
}

}  // namespace zvhost
