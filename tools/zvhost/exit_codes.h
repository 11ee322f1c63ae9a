#pragma once

namespace zvhost {

// The tool's exit codes, one per kind of failure.
enum ExitCode : int {
    exitOk = 0,
    exitUsage = 1,          // the command line is wrong
    exitPlugin = 2,         // the plug-in did not load or lacks an export
    exitNoPassword = 3,     // no password in the environment and no terminal to ask
    exitBadAddress = 4,     // the address is not of the form zv://HOST:PORT
    exitLoginRefused = 5,   // the device refused the login
    exitNoSuchChannel = 6,  // the device refused the channel
    exitStepFailed = 7,     // another step failed
    exitFileFailed = 8,     // an output file could not be written or is not what it should be
};

}  // namespace zvhost
