#include "tools/zvhost/commands.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include "tools/zvhost/address_check.h"
#include "tools/zvhost/deployment_check.h"
#include "tools/zvhost/host_platform.h"
#include "tools/zvhost/host_steps.h"
#include "tools/zvhost/log_tail.h"
#include "tools/zvhost/password.h"
#include "tools/zvhost/picture_file.h"
#include "tools/zvhost/plugin_api.h"
#include "tools/zvhost/replay_run.h"
#include "tools/zvhost/tool_version.h"

namespace zvhost {

namespace {

// The simulated device that the stand-in libraries play: its documented
// address, user and password, and the setting that speeds up its playback
// clock so that the demo's range plays in seconds.
constexpr char simulatedAddress[] = "zv://127.0.0.1:8000";
constexpr char simulatedUser[] = "admin";
constexpr char simulatedPasswordSetting[] = "ZVSIM_PASSWORD";
constexpr char simulatedPassword[] = "zvsim";  // that setting's documented default
constexpr char simulatedClockSetting[] = "ZVSIM_CLOCK_SCALE";
constexpr char replaySetting[] = "ZVSIM_REPLAY";
constexpr char recordSetting[] = "ZV_RECORD";
constexpr char demoClockScale[] = "10";
constexpr std::uint32_t demoRangeSeconds = 60;
// The files the demo writes into its output folder.
constexpr const char* demoPictures[] = {"snapshot.jpg", "frame.png", "playback.jpg"};

constexpr char defaultUser[] = "admin";

// The plug-in's settings of its log.
constexpr char logLevelSetting[] = "ZV_LOG";
constexpr char logFileSetting[] = "ZV_LOG_FILE";

// Reads a time: seconds since 1970, or local "YYYY-MM-DD HH:MM:SS" (or with a T).
bool parseTime(const std::string& text, std::uint32_t& seconds) {
    char* end = nullptr;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
    if (!text.empty() && *end == '\0' && number <= 0xFFFFFFFFull) {
        seconds = static_cast<std::uint32_t>(number);
        return true;
    }
    std::tm fields{};
    char separator = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d%c%d:%d:%d", &fields.tm_year, &fields.tm_mon,
                    &fields.tm_mday, &separator, &fields.tm_hour, &fields.tm_min,
                    &fields.tm_sec) != 7 ||
        (separator != ' ' && separator != 'T'))
        return false;
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    fields.tm_isdst = -1;
    const std::time_t moment = std::mktime(&fields);
    if (moment < 0 || static_cast<unsigned long long>(moment) > 0xFFFFFFFFull) return false;
    seconds = static_cast<std::uint32_t>(moment);
    return true;
}

// The minute that began an hour ago, one minute long.
TimeRange defaultRange(std::uint32_t length) {
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    const std::uint32_t from = (now - 3600) / 60 * 60;
    return {from, from + length};
}

// A Windows plug-in, to be checked as one wherever the tool runs: a file
// that begins as a Windows image or is named as a DLL.
bool isWindowsPlugin(const std::string& path) {
    const auto dot = path.find_last_of('.');
    std::string suffix = dot == std::string::npos ? std::string() : path.substr(dot);
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return suffix == ".dll" || looksLikeWindowsImage(path);
}

// The version line of the plug-in at a path, from its version resource.
std::string pluginVersionLine(const std::string& path) {
    const std::string text = imageVersionText(path);
    if (!text.empty()) return "plug-in version " + text;
    if (!isWindowsPlugin(path))
        return "plug-in version: not recorded (a native library has no version resource)";
    return "plug-in version: none (the file has no version resource)";
}

class Run {
public:
    explicit Run(const Options& given)
        : options(given), out(given.xml ? std::cerr : std::cout), report(out) {}

    ExitCode execute() {
        if (options.command == "demo") return demo();
        if (options.command == "check") return check();
        if (options.command == "replay") return replay();
        if (!usableAddress(options.address,
                           "; expected zv://HOST:PORT, for example zv://192.0.2.10:8000"))
            return exitBadAddress;
        TimeRange range;
        if (options.command == "playback" && !playbackRange(range)) return exitUsage;
        // The plug-in's folder is checked before the password is asked for.
        if (!checkPluginFiles(false)) return exitPlugin;
        const std::string user = orDefault(options.user, defaultUser);
        std::string password;
        std::string reason;
        if (!obtainPassword(user, options.address, password, reason)) {
            std::cerr << "zvhost: " << reason << '\n';
            return exitNoPassword;
        }
        return session(
            options.address, user, password,
            [&](HostSteps& steps, ZvDeviceLogin* login) { commandSteps(steps, login, range); });
    }

private:
    static std::string orDefault(const std::string& value, const char* fallback) {
        return value.empty() ? fallback : value;
    }

    // The skeleton that every command shares: load the plug-in, start, log
    // in, the command's own steps while logged in, log out, stop. The
    // password is wiped as soon as the login has used it.
    template <typename LoggedInSteps>
    ExitCode session(const std::string& address, const std::string& user, std::string& password,
                     LoggedInSteps loggedIn) {
        startLog();
        if (!load()) {
            wipePassword(password);
            return exitPlugin;
        }
        HostSteps steps(plugin.exports(), report);
        report.section("Start");
        steps.start();
        ZvDeviceLogin* login = steps.login(address, user, password);
        wipePassword(password);
        if (login != nullptr) loggedIn(steps, login);
        report.section("Stop");
        if (login != nullptr) steps.logout(login);
        steps.stop();
        return finish(steps);
    }

    // --log: the plug-in reads its settings from the environment, so they
    // are set before it is loaded; the file starts empty and is followed.
    void startLog() {
        if (options.logLevel.empty()) return;
        const std::string path = logFolder + logFileName;
        std::remove(path.c_str());
        std::remove((path + ".1").c_str());
        setEnvironmentValue(logLevelSetting, options.logLevel.c_str());
        setEnvironmentValue(logFileSetting, path.c_str());
        logTail.emplace(path);
        report.followLog(&*logTail);
        out << "zvhost: the plug-in logs at level " << options.logLevel << " into " << path << '\n';
    }

    bool usableAddress(const std::string& address, const char* hint) {
        std::string reason;
        if (checkDeviceAddress(address, reason)) return true;
        std::cerr << "zvhost: bad address \"" << address << "\": " << reason << hint << '\n';
        return false;
    }

    // The plug-in as given, and as an absolute path, so that the plug-in's
    // own folder is the one searched for the vendor library whatever the
    // current folder is.
    std::string givenPlugin() const {
        return orDefault(options.pluginPath, defaultPluginPath().c_str());
    }

    bool load() {
        const std::string given = givenPlugin();
        const std::string path = absolutePath(given);
        std::string error;
        if (!plugin.load(path, error)) {
            std::cerr << "zvhost: cannot use the plug-in " << given << ": " << error << '\n';
            return false;
        }
        out << "zvhost: plug-in " << path << ", all " << pluginExportCount
            << " exports resolved by name\n";
        out << "zvhost: " << pluginVersionLine(path) << '\n';
        return true;
    }

    // The deployment check of the plug-in's folder, read as files. Faults
    // go to the error output; with every finding, the good ones too.
    bool checkPluginFiles(bool everyFinding) {
        const std::string given = givenPlugin();
        const std::string path = absolutePath(given);
        std::ostream& faults = everyFinding ? out : std::cerr;
        const char* faultMark = everyFinding ? "FAIL  " : "zvhost: cannot use the plug-in ";
        if (!fileExists(path)) {
            faults << faultMark << (everyFinding ? "" : given + ": ") << "there is no file " << path
                   << '\n';
            return false;
        }
        // A native library is the loader's to judge: it names what it lacks.
        if (!loadsWindowsImages() && !isWindowsPlugin(path)) return true;
        const DeploymentCheck check = checkWindowsDeployment(path, laterSearchFolders(path));
        for (const DeploymentFinding& finding : check.findings) {
            if (finding.fault)
                faults << faultMark << (everyFinding ? "" : given + ": ") << finding.text << '\n';
            else if (everyFinding && finding.warning)
                out << "WARN  " << finding.text << '\n';
            else if (everyFinding)
                out << "ok    " << finding.text << '\n';
        }
        return check.sound();
    }

    // check: the deployment check alone, then the plug-in loaded where the
    // platform loads it, with no call into it.
    ExitCode check() {
        report.section("Deployment of " + absolutePath(givenPlugin()));
        if (!checkPluginFiles(true)) {
            std::cerr << "zvhost: the plug-in cannot be used as deployed (exit code "
                      << static_cast<int>(exitPlugin) << ")\n";
            return exitPlugin;
        }
        if (!loadsWindowsImages() && isWindowsPlugin(absolutePath(givenPlugin()))) {
            out << "\nThe Windows plug-in's files are sound; it loads on Windows only.\n";
            return exitOk;
        }
        if (!load()) return exitPlugin;
        out << "\nThe deployment is sound.\n";
        return exitOk;
    }

    ExitCode finish(const HostSteps& steps) {
        const ExitCode code = steps.exitCode();
        if (code == exitOk)
            out << "\nEvery step succeeded.\n";
        else
            std::cerr << "zvhost: " << report.failureCount() << " step(s) failed (exit code "
                      << static_cast<int>(code) << ")\n";
        return code;
    }

    bool playbackRange(TimeRange& range) {
        range = defaultRange(demoRangeSeconds);
        if (!options.from.empty() && !parseTime(options.from, range.from)) {
            std::cerr << "zvhost: --from \"" << options.from << "\" is not a time\n";
            return false;
        }
        if (!options.to.empty() && !parseTime(options.to, range.to)) {
            std::cerr << "zvhost: --to \"" << options.to << "\" is not a time\n";
            return false;
        }
        if (options.to.empty() && !options.from.empty()) range.to = range.from + demoRangeSeconds;
        if (range.to <= range.from) {
            std::cerr << "zvhost: the end of the playback range must come after its start\n";
            return false;
        }
        return true;
    }

    // A single command's steps while logged in.
    void commandSteps(HostSteps& steps, ZvDeviceLogin* login, TimeRange range) {
        const std::string& command = options.command;
        if (command == "login")
            steps.hello(login);
        else if (command == "catalogue")
            catalogue(steps, login);
        else if (command == "live")
            live(steps, login);
        else if (command == "ptz")
            ptz(steps, login);
        else if (command == "snapshot")
            snapshot(steps, login);
        else if (command == "playback")
            playback(steps, login, range);
    }

    void catalogue(HostSteps& steps, ZvDeviceLogin* login) {
        report.section("Catalogue");
        const auto text = steps.catalogueText(login);
        if (!text) return;
        if (options.xml) {
            std::cout << *text << '\n' << std::flush;
            return;
        }
        if (const auto parsed = steps.catalogue(*text)) steps.printCatalogue(*parsed);
    }

    void live(HostSteps& steps, ZvDeviceLogin* login) {
        report.section("Live view");
        FrameCollector collector;
        ZvStreamHandle* stream = steps.openDecoded(login, options.channel, collector);
        if (stream == nullptr) return;
        steps.waitForPictures(collector, options.frames);
        steps.closeLive(stream);
        steps.writeLastPicture(collector, orDefault(options.pngFile, "frame.png"));
    }

    void ptz(HostSteps& steps, ZvDeviceLogin* login) {
        report.section("Camera control");
        ZvStreamHandle* stream = steps.openForDisplay(login, options.channel);
        if (stream == nullptr) return;
        steps.cameraControl(login, stream);
        steps.drawHook(stream);
        steps.closeLive(stream);
    }

    void snapshot(HostSteps& steps, ZvDeviceLogin* login) {
        report.section("Snapshot");
        ZvStreamHandle* stream = steps.openForDisplay(login, options.channel);
        if (stream == nullptr) return;
        steps.snapshot(login, stream, options.channel, orDefault(options.jpegFile, "snapshot.jpg"));
        steps.closeLive(stream);
    }

    void playback(HostSteps& steps, ZvDeviceLogin* login, TimeRange range) {
        report.section("Playback");
        steps.playback(login, options.channel, range, orDefault(options.jpegFile, "playback.jpg"),
                       options.waitSeconds);
    }

    // replay: the recorded host calls against the recording's vendor side,
    // this run recorded beside, then the two compared.
    ExitCode replay() {
        RecordedRun recorded;
        if (!readRecordedRun(options.recording, recorded)) {
            std::cerr << "zvhost: " << options.recording << " is no recording: " << recorded.problem
                      << '\n';
            return exitFileFailed;
        }
        if (!recorded.problem.empty()) out << "zvhost: " << recorded.problem << '\n';
        std::string folder = options.outputFolder;
        if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
        if (!prepareOutputFolder(options.outputFolder, folder)) return exitFileFailed;
        if (!checkPluginFiles(false)) return exitPlugin;
        const std::string replayedPath = folder + "replayed.zvrec";
        setEnvironmentValue(replaySetting, absolutePath(options.recording).c_str());
        setEnvironmentValue(recordSetting, replayedPath.c_str());
        startLog();
        if (!load()) return exitPlugin;
        report.section("Replay of " + options.recording);
        const bool closedByHost = runRecordedExports(options.recording, plugin.exports(), folder);
        RecordedRun replayed;
        readRecordedRun(replayedPath, replayed);
        const int differences = compareRuns(recorded, replayed, !closedByHost, out);
        out << '\n'
            << recorded.exports.size() << " export calls, " << recorded.vendorCalls.size()
            << " vendor calls and " << recorded.framesPerStream.size() << " streams replayed: "
            << (differences == 0 ? std::string("nothing differs")
                                 : std::to_string(differences) + " difference(s)")
            << ".\n";
        return differences == 0 ? exitOk : exitStepFailed;
    }

    // The demo: the simulated device by default, its clock sped up, and the
    // pictures in one output folder that is made ready first.
    ExitCode demo() {
        std::string scale;
        if (!environmentValue(simulatedClockSetting, scale))
            setEnvironmentValue(simulatedClockSetting, demoClockScale);
        const std::string address = orDefault(options.address, simulatedAddress);
        if (!usableAddress(address, "")) return exitBadAddress;
        std::string folder = options.outputFolder;
        if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
        if (!prepareOutputFolder(options.outputFolder, folder)) return exitFileFailed;
        if (!checkPluginFiles(false)) return exitPlugin;
        logFolder = folder;
        const std::string user = orDefault(options.user, simulatedUser);
        std::string password;
        // The simulated device's own setting, so that the demo follows it.
        if (!environmentValue(passwordVariable, password) &&
            !environmentValue(simulatedPasswordSetting, password))
            password = simulatedPassword;
        return session(address, user, password, [&](HostSteps& steps, ZvDeviceLogin* login) {
            demoSteps(steps, login, folder);
        });
    }

    // The demo's steps while logged in: every export on the catalogue's
    // first channel (or the one given).
    void demoSteps(HostSteps& steps, ZvDeviceLogin* login, const std::string& folder) {
        steps.hello(login);
        const std::int32_t channel = demoChannel(steps, login);
        demoLive(steps, login, channel, folder);
        report.section("Playback");
        steps.playback(login, channel, defaultRange(demoRangeSeconds), folder + "playback.jpg",
                       options.waitSeconds);
    }

    // Prints the catalogue and picks the channel for the rest of the demo.
    std::int32_t demoChannel(HostSteps& steps, ZvDeviceLogin* login) {
        report.section("Catalogue");
        std::int32_t channel = options.channel;
        if (const auto text = steps.catalogueText(login)) {
            if (const auto parsed = steps.catalogue(*text)) {
                steps.printCatalogue(*parsed);
                if (!options.channelGiven && !parsed->rows.empty())
                    channel = static_cast<std::int32_t>(parsed->rows.front().id);
            }
        }
        return channel;
    }

    // Decoded live view with camera control and both pictures, then the
    // live view the vendor library draws alone.
    void demoLive(HostSteps& steps, ZvDeviceLogin* login, std::int32_t channel,
                  const std::string& folder) {
        report.section("Live view of channel " + std::to_string(channel));
        FrameCollector collector;
        if (ZvStreamHandle* stream = steps.openDecoded(login, channel, collector)) {
            steps.waitForPictures(collector, options.frames);
            report.section("Camera control");
            steps.cameraControl(login, stream);
            steps.drawHook(stream);
            report.section("Pictures");
            steps.snapshot(login, stream, channel, folder + "snapshot.jpg");
            steps.closeLive(stream);
            steps.writeLastPicture(collector, folder + "frame.png");
        }
        report.section("Live view drawn by the vendor library alone");
        if (ZvStreamHandle* plain = steps.openForDisplayXlate(login, channel))
            steps.closeLive(plain);
    }

    // Creates the demo's output folder when it is not there and checks that
    // its pictures can be written there, before anything else runs.
    static bool prepareOutputFolder(const std::string& given, const std::string& folder) {
        if (!given.empty()) {
            const std::filesystem::path path(given);
            std::error_code failure;
            std::filesystem::create_directories(path, failure);
            std::error_code ignored;
            if (!std::filesystem::is_directory(path, ignored)) {
                std::cerr << "zvhost: the output folder " << given << " cannot be created";
                if (failure) std::cerr << ": " << failure.message();
                std::cerr << '\n';
                return false;
            }
        }
        for (const char* name : demoPictures) {
            if (!canWriteFile(folder + name)) {
                std::cerr << "zvhost: cannot write " << folder + name << " in the output folder\n";
                return false;
            }
        }
        return true;
    }

    const Options& options;
    std::ostream& out;
    Report report;
    std::string logFolder;  // where --log puts the plug-in's log: the output folder
    std::optional<LogTail> logTail;
    LoadedPlugin plugin;
};

}  // namespace

ExitCode runCommand(const Options& options) {
    if (options.command == "help") {
        std::cout << usageText();
        return exitOk;
    }
    if (options.command == "version") {
        std::cout << "zvhost " << toolVersionText() << '\n';
        if (options.pluginPath.empty()) return exitOk;
        const std::string path = absolutePath(options.pluginPath);
        if (!fileExists(path)) {
            std::cerr << "zvhost: cannot use the plug-in " << options.pluginPath
                      << ": there is no file " << path << '\n';
            return exitPlugin;
        }
        std::cout << path << ": " << pluginVersionLine(path) << '\n';
        return exitOk;
    }
    Run run(options);
    return run.execute();
}

}  // namespace zvhost
