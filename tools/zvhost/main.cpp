// zvhost: a command-line host that drives zvPlugin through its 27 exports.
#include <exception>
#include <iostream>

#include "tools/zvhost/commands.h"
#include "tools/zvhost/host_platform.h"
#include "tools/zvhost/options.h"

int main(int argc, char** argv) {
    zvhost::prepareConsole();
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
