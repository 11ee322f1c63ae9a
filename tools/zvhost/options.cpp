#include "tools/zvhost/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

namespace zvhost {

namespace {

bool parseInteger(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

const std::set<std::string>& commands() {
    static const std::set<std::string> names = {"demo",   "login",    "catalogue", "live",
                                                "ptz",    "snapshot", "playback",  "check",
                                                "replay", "help"};
    return names;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= argc) {
                error = "option " + argument + " needs a value";
                return false;
            }
            target = argv[++i];
            return true;
        };
        std::string text;
        long long number = 0;
        if (argument == "--help" || argument == "-h") {
            options.command = "help";
            return true;
        } else if (argument == "--version") {
            options.command = "version";
        } else if (argument == "--password" || argument.rfind("--password=", 0) == 0) {
            error =
                "the password is never taken from the command line: set ZV_PASSWORD, or "
                "run on a terminal to be asked for it";
            return false;
        } else if (argument == "--plugin") {
            if (!value(options.pluginPath)) return false;
        } else if (argument == "--user" || argument == "-u") {
            if (!value(options.user)) return false;
        } else if (argument == "--channel" || argument == "-c") {
            if (!value(text)) return false;
            if (!parseInteger(text, INT32_MIN, INT32_MAX, number)) {
                error = "channel \"" + text + "\" is not a whole number";
                return false;
            }
            options.channel = static_cast<std::int32_t>(number);
            options.channelGiven = true;
        } else if (argument == "--xml") {
            options.xml = true;
        } else if (argument == "--frames") {
            if (!value(text)) return false;
            if (!parseInteger(text, 1, 100000, number)) {
                error = "frames \"" + text + "\" is not a number from 1 to 100000";
                return false;
            }
            options.frames = static_cast<int>(number);
        } else if (argument == "--out") {
            if (!value(options.outputFolder)) return false;
        } else if (argument == "--png") {
            if (!value(options.pngFile)) return false;
        } else if (argument == "--jpeg") {
            if (!value(options.jpegFile)) return false;
        } else if (argument == "--from") {
            if (!value(options.from)) return false;
        } else if (argument == "--to") {
            if (!value(options.to)) return false;
        } else if (argument == "--log") {
            if (!value(text)) return false;
            if (text != "error" && text != "info" && text != "trace") {
                error = "log level \"" + text + "\" is not error, info or trace";
                return false;
            }
            options.logLevel = text;
        } else if (argument == "--wait") {
            if (!value(text)) return false;
            if (!parseInteger(text, 0, 86400, number)) {
                error = "wait \"" + text + "\" is not a number of seconds from 0 to 86400";
                return false;
            }
            options.waitSeconds = static_cast<int>(number);
        } else if (!argument.empty() && argument[0] == '-') {
            error = "unknown option " + argument;
            return false;
        } else if (options.command.empty()) {
            if (commands().count(argument) == 0) {
                error = "unknown command \"" + argument + "\"";
                return false;
            }
            options.command = argument;
        } else if (options.command == "replay" && options.recording.empty()) {
            options.recording = argument;
        } else if (options.address.empty() && options.command != "version" &&
                   options.command != "check" && options.command != "replay") {
            options.address = argument;
        } else {
            error = "unexpected argument \"" + argument + "\"";
            return false;
        }
    }
    if (options.command.empty()) {
        error = "no command given";
        return false;
    }
    if (options.command == "replay" && options.recording.empty()) {
        error = "the replay command needs a recording (the file ZV_RECORD wrote)";
        return false;
    }
    const bool needsAddress = options.command != "demo" && options.command != "help" &&
                              options.command != "check" && options.command != "version" &&
                              options.command != "replay";
    if (needsAddress && options.address.empty()) {
        error = "the " + options.command + " command needs a device address (zv://HOST:PORT)";
        return false;
    }
    return true;
}

const char* usageText() {
    return R"(zvhost: a command-line host for zvPlugin

Usage: zvhost [--plugin PATH] COMMAND [ADDRESS] [options]
       zvhost --version [--plugin PATH]

Commands:
  demo [ADDRESS]      each export in turn against the simulated device: start,
                      vendor tag, login, liveness, catalogue, decoded live view,
                      camera control, JPEG snapshot, PNG of the last picture,
                      playback with its transport, then close, logout and stop
  login ADDRESS       log in, ask whether the device answers, log out
  catalogue ADDRESS   the device's channels as a table (--xml: the raw text)
  live ADDRESS        a decoded live stream of one channel; writes the last
                      picture as PNG
  ptz ADDRESS         pan-tilt-zoom, preset, cruise and picture commands on a
                      live stream of one channel
  snapshot ADDRESS    a JPEG snapshot of one channel
  playback ADDRESS    playback of one channel's recordings between two times,
                      with play, pause, faster, slower, step, seek and capture
  check               the deployment check alone, no login: the plug-in and
                      the vendor DLLs in its folder read as files (32-bit
                      DLLs, every function the plug-in imports), then the
                      plug-in loaded and its exports resolved
  replay RECORDING    the host's calls of a field recording (ZV_RECORD) run
                      again at their pace against the simulated device
                      replaying it (ZVSIM_REPLAY); prints side by side what
                      differs: export results, vendor calls, frames per
                      stream (exit code 0: nothing differs, 7: something)

Every command checks the plug-in's folder that way before it asks for a
password or loads anything, and prints the plug-in's version when it loads it.

ADDRESS is zv://HOST:PORT, for example zv://192.0.2.10:8000.

Options:
  --plugin PATH       the plug-in to load (default: the one beside zvhost)
  --user NAME, -u     the user to log in as (default: admin)
  --channel N, -c     the channel number the vendor library is given
                      (default: 1; the demo takes the first channel of the
                      catalogue)
  --xml               catalogue: print the raw XML text instead of the table
  --frames N          live, demo: pictures to receive (default: 75)
  --png FILE          live: where the last picture goes (default: frame.png)
  --jpeg FILE         snapshot: the JPEG file (default: snapshot.jpg);
                      playback: the captured picture (default: playback.jpg)
  --out FOLDER        demo: the folder for frame.png, snapshot.jpg and
                      playback.jpg, created when missing (default: the
                      current folder); replay: the folder for its pictures
                      and its own recording, replayed.zvrec
  --from TIME         playback: start of the range, seconds since 1970 or local
  --to TIME           "YYYY-MM-DD HH:MM:SS" (default: the minute that began an
                      hour ago)
  --wait SECONDS      playback: how long to wait for the end (default: 90)
  --log LEVEL         run with the plug-in's log at LEVEL (error, info or
                      trace) in zvhost.log in the output folder (demo: --out,
                      otherwise the current folder); a failing step is
                      followed by the lines the plug-in logged for it
  --version           zvhost's version and, with --plugin, the plug-in's
                      (from its version resource)
  --help, -h          this text

The password comes from the environment variable ZV_PASSWORD or, when it is
not set and a terminal is attached, from a prompt that does not echo. It is
never taken from the command line and never printed. The demo uses the
simulated device's password when ZV_PASSWORD is not set.

Exit codes:
  0 success                    5 the device refused the login
  1 wrong command line         6 the device refused the channel
  2 the plug-in cannot be used 7 another step failed
  3 no password available      8 an output file could not be written
  4 the address is malformed
)";
}

}  // namespace zvhost
