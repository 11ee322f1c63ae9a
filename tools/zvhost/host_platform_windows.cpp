// The host tool's operating-system services on Windows (and under Wine).
#include <windows.h>

#include <cstdio>
#include <iostream>

#include "tools/zvhost/deployment_check.h"
#include "tools/zvhost/host_platform.h"
#include "tools/zvhost/library_loader.h"
#include "tools/zvhost/load_error.h"
#include "tools/zvhost/pe_file.h"

namespace zvhost {

namespace {

// The system's text of an error, its inserts (such as "%1") left as they are.
std::string systemMessage(DWORD code) {
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, sizeof(text) - 1, nullptr);
    return text;
}

// The folder of a file, without a closing separator unless it is a drive's root.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash == 2 && path[1] == ':' ? 3 : slash);
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '\\' || last == '/' ? folder + name : folder + "\\" + name;
}

std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The folders where a DLL loaded with LOAD_WITH_ALTERED_SEARCH_PATH has its
// imports looked for, in the loader's order: the DLL's own folder, the
// system folders, the current folder, then the PATH. systemCount says how
// many after the first are the system's own.
std::vector<std::string> importSearchFolders(const std::string& libraryFolder,
                                             std::size_t& systemCount) {
    std::vector<std::string> folders{libraryFolder};
    char text[MAX_PATH] = {};
    const UINT system = GetSystemDirectoryA(text, MAX_PATH);
    if (system > 0 && system < MAX_PATH) folders.emplace_back(text, system);
    const UINT windows = GetWindowsDirectoryA(text, MAX_PATH);
    if (windows > 0 && windows < MAX_PATH) {
        const std::string folder(text, windows);
        folders.push_back(joined(folder, "System"));
        folders.push_back(folder);
    }
    systemCount = folders.size() - 1;
    // A folder met again later adds nothing to the search.
    auto add = [&folders](std::string folder) {
        while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/'))
            folder.pop_back();
        for (const auto& known : folders)
            if (lowered(known) == lowered(folder)) return;
        folders.push_back(folder);
    };
    const DWORD current = GetCurrentDirectoryA(MAX_PATH, text);
    if (current > 0 && current < MAX_PATH) add(std::string(text, current));
    std::string path;
    if (environmentValue("PATH", path)) {
        std::size_t begin = 0;
        while (begin <= path.size()) {
            auto end = path.find(';', begin);
            if (end == std::string::npos) end = path.size();
            std::string folder = path.substr(begin, end - begin);
            if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
                folder = folder.substr(1, folder.size() - 2);
            if (!folder.empty()) add(folder);
            begin = end + 1;
        }
    }
    return folders;
}

struct ImportSearch {
    std::vector<std::string> folders;
    std::size_t systemCount = 0;
    std::vector<std::string> visited;  // lower-case names already followed
    std::string unusable;              // the image found of the wrong kind, when that is the fault
};

// Follows the imports of a DLL to the first one that no folder holds, or
// whose first file on the search path is no 32-bit DLL: Windows refuses
// that one (error 193), Wine passes over it and finds none (126). The
// imports of DLLs found in the system's folders are the system's business
// and are not followed.
bool findImportFault(const std::string& file, ImportSearch& search, int depth,
                     LoadFailure& failure) {
    PeFile image;
    std::vector<std::string> names;
    if (depth > 8 || !image.load(file) || !image.importedDlls(names)) return false;
    for (const std::string& name : names) {
        const std::string key = lowered(name);
        if (key.rfind("api-ms-", 0) == 0 || key.rfind("ext-ms-", 0) == 0) continue;  // API sets
        bool seen = false;
        for (const auto& v : search.visited) seen = seen || v == key;
        if (seen) continue;
        search.visited.push_back(key);
        std::size_t where = 0;
        while (where < search.folders.size() &&
               !loader::isFile(joined(search.folders[where], name)))
            ++where;
        if (where == search.folders.size()) {
            if (GetModuleHandleA(name.c_str()) != nullptr) continue;  // already in the process
            failure.importName = name;
            failure.importer = file;
            return true;
        }
        const bool systemOwn = where >= 1 && where <= search.systemCount;
        if (systemOwn) continue;
        const std::string found = joined(search.folders[where], name);
        const std::string kind = imageKindFault(found);
        if (!kind.empty()) {
            search.unusable = name + " in " + search.folders[where] + ", which " + file +
                              " imports, is " + kind + ": a load takes the first " + name +
                              " on the search path; put its 32-bit (x86) release in the "
                              "plug-in's folder, which is searched first";
            return true;
        }
        if (findImportFault(found, search, depth + 1, failure)) return true;
    }
    return false;
}

// A console handle, not merely a character device (the NUL device is one too).
bool isConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

namespace loader {

bool isFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void* load(const std::string& path, LoadFailure& failure) {
    // With an absolute path, the plug-in's own folder is searched first for
    // the vendor DLLs it imports.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module != nullptr) return module;
    explainFailure(GetLastError(), path, failure);
    return nullptr;
}

void explainFailure(std::uint32_t code, const std::string& path, LoadFailure& failure) {
    failure.problem = LoadProblem::other;
    const std::vector<std::string> faults = loadErrorFaults(code, path, laterSearchFolders(path));
    failure.systemText = loadErrorText(code, systemMessage(code), path, faults);
    // Error 126 says only that some module was not found, and 193 with a
    // sound folder that some image on the search path is of the wrong kind:
    // the import tables say which one.
    if (code != windowsModuleNotFound && (code != windowsBadImage || !faults.empty())) return;
    ImportSearch search;
    search.folders = importSearchFolders(folderOf(path), search.systemCount);
    if (!findImportFault(path, search, 0, failure)) return;
    if (!search.unusable.empty()) {
        failure.systemText += "\n" + search.unusable;
    } else if (code == windowsModuleNotFound) {
        failure.problem = LoadProblem::importMissing;
        failure.searched = search.folders;
    }
}

void* symbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

}  // namespace loader

const char* pluginFileName() { return "zvPlugin.dll"; }

bool loadsWindowsImages() { return true; }

std::vector<std::string> laterSearchFolders(const std::string& libraryPath) {
    std::size_t systemCount = 0;
    std::vector<std::string> folders = importSearchFolders(folderOf(libraryPath), systemCount);
    folders.erase(folders.begin());
    return folders;
}

std::string absolutePath(const std::string& path) {
    const DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::string full(size, '\0');
    const DWORD written = GetFullPathNameA(path.c_str(), size, &full[0], nullptr);
    if (written == 0 || written >= size) return path;
    full.resize(written);
    return full;
}

bool isNetworkLibrary(const std::string& name) { return lowered(name) == "hcnetsdk.dll"; }

bool isDecodingLibrary(const std::string& name) { return lowered(name) == "playctrl.dll"; }

std::string programFolder() {
    char path[MAX_PATH] = {};
    const DWORD size = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, size);
    const auto slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

bool inputIsTerminal() { return isConsole(STD_INPUT_HANDLE); }

bool outputIsTerminal() { return isConsole(STD_OUTPUT_HANDLE); }

bool readHiddenLine(std::string& line) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    const bool console = GetConsoleMode(input, &mode) != 0;
    if (console) SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    if (console) {
        SetConsoleMode(input, mode);
        std::fputc('\n', stderr);  // the Enter key was not echoed either
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return ok;
}

void setEnvironmentValue(const char* name, const char* value) {
    // The runtime's copy (read by getenv) and the process block (read by
    // GetEnvironmentVariableA, as the plug-in does) both change.
    _putenv_s(name, value);
    SetEnvironmentVariableA(name, value);
}

void prepareConsole() { SetConsoleOutputCP(CP_UTF8); }

}  // namespace zvhost
