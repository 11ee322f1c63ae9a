#pragma once
// The steps a host takes with the plug-in, each printed with its result and
// what that result means. Commands string them together.
#include <cstdint>
#include <optional>
#include <string>

#include "tools/zvhost/catalogue_text.h"
#include "tools/zvhost/exit_codes.h"
#include "tools/zvhost/frame_collector.h"
#include "tools/zvhost/plugin_api.h"
#include "tools/zvhost/report.h"

namespace zvhost {

// A playback range in seconds since 1970.
struct TimeRange {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
};

class HostSteps {
public:
    HostSteps(const PluginApi& exports, Report& printer) : api(exports), report(printer) {}

    // The first failure's exit code, or exitOk.
    ExitCode exitCode() const { return outcome; }
    void fail(ExitCode code) {
        if (outcome == exitOk) outcome = code;
    }

    void start();
    void stop();

    ZvDeviceLogin* login(const std::string& address, const std::string& user,
                         const std::string& password);
    void hello(ZvDeviceLogin* login);
    void logout(ZvDeviceLogin* login);

    // The catalogue text, grown into a larger buffer while it does not fit.
    std::optional<std::string> catalogueText(ZvDeviceLogin* login);
    std::optional<Catalogue> catalogue(const std::string& text);
    void printCatalogue(const Catalogue& catalogue);

    ZvStreamHandle* openDecoded(ZvDeviceLogin* login, std::int32_t channel,
                                FrameCollector& collector);
    ZvStreamHandle* openForDisplay(ZvDeviceLogin* login, std::int32_t channel);
    ZvStreamHandle* openForDisplayXlate(ZvDeviceLogin* login, std::int32_t channel);
    void closeLive(ZvStreamHandle* stream);
    void waitForPictures(const FrameCollector& collector, int pictures);
    void writeLastPicture(const FrameCollector& collector, const std::string& path);

    void cameraControl(ZvDeviceLogin* login, ZvStreamHandle* stream);
    void drawHook(ZvStreamHandle* stream);
    void snapshot(ZvDeviceLogin* login, ZvStreamHandle* stream, std::int32_t channel,
                  const std::string& path);

    // The whole playback: open, transport, capture, run to the end, close.
    void playback(ZvDeviceLogin* login, std::int32_t channel, TimeRange range,
                  const std::string& capturePath, int waitSeconds);
    ZvStreamHandle* openPlayback(ZvDeviceLogin* login, std::int32_t channel, TimeRange range);
    // Play, faster, slower, pause, step and seek, each followed by a position
    // readout; the position must hold while paused.
    void playbackTransport(ZvStreamHandle* stream, TimeRange range);
    void capturePlayback(ZvStreamHandle* stream, const std::string& path);
    // Plays on and waits up to waitSeconds for the position to reach the end.
    void runToEnd(ZvStreamHandle* stream, TimeRange range, int waitSeconds);
    // The playback state exports, then the close.
    void closePlayback(ZvStreamHandle* stream);

private:
    std::uint32_t position(ZvStreamHandle* stream, TimeRange range);
    bool transport(const char* name, decltype(PluginApi::archivePlay) call, ZvStreamHandle* stream);
    void checkJpeg(const std::string& path);
    // After the vendor library refused to write a picture: a file-writing
    // failure when the tool cannot write there either, else a failed step.
    void refusedPicture(const std::string& path);

    const PluginApi& api;
    Report& report;
    ExitCode outcome = exitOk;
};

// Local date and time of a moment, for the readouts.
std::string localText(std::uint32_t seconds);

}  // namespace zvhost
