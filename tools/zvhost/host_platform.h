#pragma once
// The host tool's operating-system services: loading the plug-in, finding
// the tool's own folder, the terminal and the environment. Behind it,
// host_platform_windows.cpp and host_platform_posix.cpp are the only files of
// the tool that know which platform it runs on (each built only there);
// host_platform.cpp holds what both share.
#include <string>
#include <vector>

namespace zvhost {

// What kept a library from loading, as far as the tool can tell.
enum class LoadProblem {
    none,
    fileMissing,    // there is no file at the path
    importMissing,  // the file is there, but a library it imports was not found
    other,          // the loader refused it for another reason (see systemText)
};

struct LoadFailure {
    LoadProblem problem = LoadProblem::none;
    std::string importName;             // importMissing: the library not found
    std::string importer;               // importMissing: the file that imports it
    std::vector<std::string> searched;  // importMissing: where it was looked for, in order
    std::string systemText;             // the loader's own words
};

// A loaded dynamic library. It stays loaded until the process ends: the
// vendor libraries behind the plug-in may keep threads of their own past
// their clean-up call, and unloading code under a running thread crashes.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads the library at an absolute path; the libraries it needs are
    // looked for in its own folder first. On failure returns false and says
    // why in failure.
    bool open(const std::string& path, LoadFailure& failure);
    // The address of an exported name, or null.
    void* symbol(const char* name) const;

private:
    void* handle = nullptr;
};

// True when a file (not a folder) is at the path.
bool fileExists(const std::string& path);

// File name of the plug-in on this platform ("zvPlugin.dll" or "libzvPlugin.so").
const char* pluginFileName();

// Folder of the running program, with a trailing separator.
std::string programFolder();

// The path made absolute against the current folder.
std::string absolutePath(const std::string& path);

// True when the name is the vendor's network library or its decoding
// library on this platform ("HCNetSDK.dll", "libPlayCtrl.so", ...).
bool isNetworkLibrary(const std::string& name);
bool isDecodingLibrary(const std::string& name);

// True where the loader takes Windows images (Windows, Wine).
bool loadsWindowsImages();

// The folders a load of the library at this path searches for the DLLs it
// imports after the library's own folder, in the loader's order; none where
// Windows images are not loaded.
std::vector<std::string> laterSearchFolders(const std::string& libraryPath);

// True when standard input is a terminal that can be asked for a password.
bool inputIsTerminal();

// True when standard output goes to a terminal (progress lines then redraw).
bool outputIsTerminal();

// Reads one line from the terminal without showing what is typed.
bool readHiddenLine(std::string& line);

// The value of an environment variable; false when it is not set.
bool environmentValue(const char* name, std::string& value);

// Sets an environment variable of this process, for the libraries it loads.
void setEnvironmentValue(const char* name, const char* value);

// Makes the console show the UTF-8 text the tool prints.
void prepareConsole();

}  // namespace zvhost
