#pragma once
#include "tools/zvhost/exit_codes.h"
#include "tools/zvhost/options.h"

namespace zvhost {

// Runs the command the options name and returns the tool's exit code.
ExitCode runCommand(const Options& options);

}  // namespace zvhost
