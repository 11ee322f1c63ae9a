// zvhost: a command-line host that drives zvPlugin through its 27 exports.
#include <exception>
#include <iostream>

#include "tools/zvhost/commands.h"
#include "tools/zvhost/host_platform.h"
#include "tools/zvhost/options.h"

namespace {

int runTool(int argc, char** argv) {
    zvhost::Options options;
    std::string error;
    if (!zvhost::parseOptions(argc, argv, options, error)) {
        std::cerr << "zvhost: " << error << "\nRun zvhost --help for the commands and options.\n";
        return zvhost::exitUsage;
    }
    try {
        return zvhost::runCommand(options);
    } catch (const std::exception& failure) {
        std::cerr << "zvhost: " << failure.what() << '\n';
        return zvhost::exitStepFailed;
    }
}

}  // namespace

int main(int argc, char** argv) {
    zvhost::prepareConsole();
    const int code = runTool(argc, argv);
    // The closing line on every way out: a run without it did not finish
    // (under Wine a crash can end the process with exit code 0).
    std::cerr << "zvhost: finished, exit code " << code << std::endl;
    return code;
}
