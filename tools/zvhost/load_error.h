#pragma once
// A failed load of the Windows plug-in explained: the system's words for the
// loader's error and, where the files are the cause (a vendor DLL that lacks
// a function the plug-in imports, an image of the wrong kind), the faults the
// deployment check finds in the plug-in's folder. Text and file reading only,
// so it is tested anywhere; the Windows platform file supplies the words.
#include <cstdint>
#include <string>
#include <vector>

namespace zvhost {

// The Windows loader's errors that the tool explains.
enum WindowsLoadError : std::uint32_t {
    windowsModuleNotFound = 126,     // ERROR_MOD_NOT_FOUND: some DLL was not found
    windowsProcedureNotFound = 127,  // ERROR_PROC_NOT_FOUND: a DLL lacks an imported function
    windowsBadImage = 193,           // ERROR_BAD_EXE_FORMAT: no image, or one of another kind
};

// "Windows error N: " and the system's text of the error, its "%1" (as in
// "Bad EXE format for %1.") filled in with the file, closing blanks trimmed.
std::string windowsErrorLine(std::uint32_t code, const std::string& systemText,
                             const std::string& file);

// The faults of the plug-in's folder that explain a failed load of the
// plug-in at an absolute path: for errors 127 and 193 those the deployment
// check finds, none for other errors. laterFolders: as for
// checkWindowsDeployment.
std::vector<std::string> loadErrorFaults(std::uint32_t code, const std::string& pluginPath,
                                         const std::vector<std::string>& laterFolders);

// The error's line for the plug-in at pluginPath, then each fault on a line
// of its own.
std::string loadErrorText(std::uint32_t code, const std::string& systemText,
                          const std::string& pluginPath, const std::vector<std::string>& faults);

}  // namespace zvhost
