// The host tool's operating-system services on Linux and other POSIX systems.
#include <dlfcn.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "tools/zvhost/elf_dependencies.h"
#include "tools/zvhost/host_platform.h"
#include "tools/zvhost/library_loader.h"

namespace zvhost {

namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folders of a colon-separated list, with $ORIGIN made the library's folder.
void appendFolders(const std::string& list, const std::string& origin,
                   std::vector<std::string>& folders) {
    std::size_t begin = 0;
    while (begin <= list.size()) {
        auto end = list.find(':', begin);
        if (end == std::string::npos) end = list.size();
        std::string folder = list.substr(begin, end - begin);
        for (const char* name : {"${ORIGIN}", "$ORIGIN"}) {
            const std::string token = name;
            for (auto at = folder.find(token); at != std::string::npos;
                 at = folder.find(token, at + origin.size()))
                folder.replace(at, token.size(), origin);
        }
        if (!folder.empty()) folders.push_back(folder);
        begin = end + 1;
    }
}

// The folders the loader searches, before the system's own, for what a
// library needs: its old-style run path (only when it has no run path),
// LD_LIBRARY_PATH, then its run path.
std::vector<std::string> neededSearchFolders(const ElfDependencies& dependencies,
                                             const std::string& origin) {
    std::vector<std::string> folders;
    std::string libraryPath;
    environmentValue("LD_LIBRARY_PATH", libraryPath);
    if (dependencies.runPath.empty()) appendFolders(dependencies.rPath, origin, folders);
    appendFolders(libraryPath, origin, folders);
    appendFolders(dependencies.runPath, origin, folders);
    return folders;
}

// Finds the library that needs the missing one, following from the
// plug-in the libraries that its search folders hold. Those that only the
// system's folders hold are the system's and are not followed.
bool findImporter(const std::string& file, const std::string& missing, int depth,
                  std::vector<std::string>& visited, LoadFailure& failure) {
    ElfDependencies dependencies;
    if (depth > 8 || !readElfDependencies(file, dependencies)) return false;
    const auto folders = neededSearchFolders(dependencies, folderOf(file));
    const auto& needed = dependencies.needed;
    if (std::find(needed.begin(), needed.end(), missing) != needed.end()) {
        failure.importer = file;
        failure.searched = folders;
        return true;
    }
    for (const auto& name : needed) {
        if (std::find(visited.begin(), visited.end(), name) != visited.end()) continue;
        visited.push_back(name);
        for (const auto& folder : folders) {
            const std::string candidate = folder + "/" + name;
            if (!loader::isFile(candidate)) continue;
            if (findImporter(candidate, missing, depth + 1, visited, failure)) return true;
            break;
        }
    }
    return false;
}

}  // namespace

namespace loader {

bool isFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void* load(const std::string& path, LoadFailure& failure) {
    // The plug-in finds the vendor libraries beside it through its own run path.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) return handle;
    const char* text = dlerror();
    failure.problem = LoadProblem::other;
    failure.systemText = text != nullptr ? text : "unknown error";
    // The loader names the library it could not find first.
    const auto marker = failure.systemText.find(": cannot open shared object file");
    if (marker == std::string::npos || failure.systemText.compare(0, marker, path) == 0)
        return nullptr;
    failure.problem = LoadProblem::importMissing;
    failure.importName = failure.systemText.substr(0, marker);
    std::vector<std::string> visited;
    if (!findImporter(path, failure.importName, 0, visited, failure)) {
        std::string libraryPath;
        environmentValue("LD_LIBRARY_PATH", libraryPath);
        appendFolders(libraryPath, folderOf(path), failure.searched);
    }
    failure.searched.emplace_back(
        "the system's library folders (/etc/ld.so.cache, /lib, /usr/lib)");
    return nullptr;
}

void* symbol(void* handle, const char* name) { return dlsym(handle, name); }

}  // namespace loader

const char* pluginFileName() { return "libzvPlugin.so"; }

std::string absolutePath(const std::string& path) {
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        std::string result = resolved;
        std::free(resolved);
        return result;
    }
    // A path that is not there yet is joined to the current folder.
    if (path.empty() || path[0] == '/') return path;
    char current[PATH_MAX] = {};
    if (getcwd(current, sizeof(current)) == nullptr) return path;
    return std::string(current) + "/" + path;
}

bool loadsWindowsImages() { return false; }

std::vector<std::string> laterSearchFolders(const std::string&) { return {}; }

bool isNetworkLibrary(const std::string& name) { return name == "libHCNetSDK.so"; }

bool isDecodingLibrary(const std::string& name) { return name == "libPlayCtrl.so"; }

std::string programFolder() {
    char path[PATH_MAX] = {};
    const ssize_t size = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (size <= 0) return std::string();
    std::string folder(path, static_cast<size_t>(size));
    const auto slash = folder.find_last_of('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

bool inputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

bool outputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

bool readHiddenLine(std::string& line) {
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // An answer ended by Ctrl-D rather than Enter left no new line.
        if (std::cin.eof()) std::fputc('\n', stderr);
    }
    return ok;
}

void setEnvironmentValue(const char* name, const char* value) { setenv(name, value, 1); }

void prepareConsole() {}

}  // namespace zvhost
