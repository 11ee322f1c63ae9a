#pragma once
// The tool's command line.
#include <cstdint>
#include <string>

namespace zvhost {

struct Options {
    std::string command;  // demo, login, catalogue, live, ptz, snapshot, playback, check, replay,
                          // version, help
    std::string pluginPath;  // empty: the plug-in beside the tool
    std::string address;     // zv://HOST:PORT
    std::string recording;   // replay: the field recording (ZV_RECORD's file)
    std::string user;
    std::int32_t channel = 1;
    bool channelGiven = false;
    bool xml = false;          // catalogue: print the raw text
    int frames = 75;           // live: pictures to wait for
    std::string outputFolder;  // demo: where the pictures go
    std::string pngFile;       // live: the last picture as PNG
    std::string jpegFile;      // snapshot and playback: the captured picture
    std::string from;          // playback range, seconds since 1970 or local date and time
    std::string to;
    int waitSeconds = 90;  // playback: how long to wait for the end of the range
    std::string
        logLevel;  // the plug-in's log: error, info or trace; empty: as the environment says
};

// The file the plug-in's log goes to with --log, in the output folder.
constexpr char logFileName[] = "zvhost.log";

// Parses the arguments; on failure returns false and says why in error.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

// The text of --help.
const char* usageText();

}  // namespace zvhost
