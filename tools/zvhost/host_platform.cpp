#include "tools/zvhost/host_platform.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#endif

namespace zvhost {

namespace {

// The whole content of a file; false when it cannot be read.
bool readFile(const std::string& path, std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.append(chunk, got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

}  // namespace

#if defined(_WIN32)

namespace {

std::string windowsErrorText(DWORD code) {
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, sizeof(text) - 1, nullptr);
    std::string result = "Windows error " + std::to_string(code) + ": " + text;
    while (!result.empty() && std::isspace(static_cast<unsigned char>(result.back())) != 0)
        result.pop_back();
    return result;
}

bool isFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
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

// The bytes of a file, read little-endian with bounds checks.
class FileBytes {
public:
    bool load(const std::string& path) { return readFile(path, bytes); }
    bool u16(std::uint64_t at, std::uint32_t& value) const { return little(at, 2, value); }
    bool u32(std::uint64_t at, std::uint32_t& value) const { return little(at, 4, value); }
    // A NUL-terminated text at an offset; empty when there is none.
    std::string text(std::uint64_t at) const {
        if (at >= bytes.size()) return std::string();
        const auto end = bytes.find('\0', static_cast<std::size_t>(at));
        if (end == std::string::npos) return std::string();
        return bytes.substr(static_cast<std::size_t>(at), end - static_cast<std::size_t>(at));
    }

private:
    bool little(std::uint64_t at, int size, std::uint32_t& value) const {
        if (at + static_cast<std::uint64_t>(size) > bytes.size()) return false;
        value = 0;
        for (int i = size - 1; i >= 0; --i)
            value =
                value << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(at) + i]);
        return true;
    }

    std::string bytes;
};

// The DLLs a PE file imports when it loads (its import directory; delayed
// imports are left out, as they load later). False when it is no PE file.
bool importedDlls(const std::string& path, std::vector<std::string>& names) {
    FileBytes file;
    if (!file.load(path)) return false;
    std::uint32_t mz = 0, header = 0, signature = 0;
    if (!file.u16(0, mz) || mz != 0x5A4D || !file.u32(0x3C, header) ||
        !file.u32(header, signature) || signature != 0x00004550)
        return false;
    const std::uint64_t coff = std::uint64_t{header} + 4;
    std::uint32_t sectionCount = 0, optionalSize = 0, magic = 0;
    if (!file.u16(coff + 2, sectionCount) || !file.u16(coff + 16, optionalSize)) return false;
    const std::uint64_t optional = coff + 20;
    if (!file.u16(optional, magic)) return false;
    // The data directories of PE32 and of PE32+ begin at different places.
    std::uint64_t directories = 0, directoryCount = 0;
    if (magic == 0x10B) {
        directories = optional + 96;
        directoryCount = optional + 92;
    } else if (magic == 0x20B) {
        directories = optional + 112;
        directoryCount = optional + 108;
    } else {
        return false;
    }
    std::uint32_t count = 0, importRva = 0;
    if (!file.u32(directoryCount, count)) return false;
    if (count < 2 || !file.u32(directories + 8, importRva) || importRva == 0) return true;
    const std::uint64_t sections = optional + optionalSize;
    auto offsetOf = [&](std::uint32_t rva, std::uint64_t& offset) {
        for (std::uint32_t i = 0; i < sectionCount; ++i) {
            const std::uint64_t at = sections + std::uint64_t{i} * 40;
            std::uint32_t virtualAddress = 0, rawSize = 0, rawOffset = 0;
            if (!file.u32(at + 12, virtualAddress) || !file.u32(at + 16, rawSize) ||
                !file.u32(at + 20, rawOffset))
                return false;
            if (rva >= virtualAddress && rva - virtualAddress < rawSize) {
                offset = std::uint64_t{rawOffset} + (rva - virtualAddress);
                return true;
            }
        }
        return false;
    };
    std::uint64_t table = 0;
    if (!offsetOf(importRva, table)) return false;
    constexpr std::uint32_t mostDescriptors = 4096;
    for (std::uint32_t i = 0; i < mostDescriptors; ++i) {
        const std::uint64_t descriptor = table + std::uint64_t{i} * 20;
        std::uint32_t lookup = 0, nameRva = 0, addresses = 0;
        if (!file.u32(descriptor, lookup) || !file.u32(descriptor + 12, nameRva) ||
            !file.u32(descriptor + 16, addresses))
            return false;
        if (lookup == 0 && nameRva == 0 && addresses == 0) return true;  // the closing entry
        std::uint64_t name = 0;
        if (!offsetOf(nameRva, name)) return false;
        const std::string text = file.text(name);
        if (!text.empty()) names.push_back(text);
    }
    return true;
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
};

// Follows the imports of a DLL to the first one that no folder holds. The
// imports of DLLs found in the system's folders are the system's business
// and are not followed.
bool findMissingImport(const std::string& file, ImportSearch& search, int depth,
                       LoadFailure& failure) {
    std::vector<std::string> names;
    if (depth > 8 || !importedDlls(file, names)) return false;
    for (const std::string& name : names) {
        const std::string key = lowered(name);
        if (key.rfind("api-ms-", 0) == 0 || key.rfind("ext-ms-", 0) == 0) continue;  // API sets
        bool seen = false;
        for (const auto& v : search.visited) seen = seen || v == key;
        if (seen) continue;
        search.visited.push_back(key);
        std::size_t where = 0;
        while (where < search.folders.size() && !isFile(joined(search.folders[where], name)))
            ++where;
        if (where == search.folders.size()) {
            if (GetModuleHandleA(name.c_str()) != nullptr) continue;  // already in the process
            failure.importName = name;
            failure.importer = file;
            return true;
        }
        const bool systemOwn = where >= 1 && where <= search.systemCount;
        if (!systemOwn &&
            findMissingImport(joined(search.folders[where], name), search, depth + 1, failure))
            return true;
    }
    return false;
}

}  // namespace

bool DynamicLibrary::open(const std::string& path, LoadFailure& failure) {
    failure = LoadFailure{};
    if (!isFile(path)) {
        failure.problem = LoadProblem::fileMissing;
        return false;
    }
    // With an absolute path, the plug-in's own folder is searched first for
    // the vendor DLLs it imports.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module != nullptr) {
        handle = module;
        return true;
    }
    const DWORD code = GetLastError();
    failure.problem = LoadProblem::other;
    failure.systemText = windowsErrorText(code);
    // Error 126 says only that some module was not found: the import tables
    // say which one.
    if (code == ERROR_MOD_NOT_FOUND) {
        ImportSearch search;
        search.folders = importSearchFolders(folderOf(path), search.systemCount);
        if (findMissingImport(path, search, 0, failure)) {
            failure.problem = LoadProblem::importMissing;
            failure.searched = search.folders;
        }
    }
    return false;
}

void* DynamicLibrary::symbol(const char* name) const {
    if (handle == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

const char* pluginFileName() { return "zvPlugin.dll"; }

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

namespace {

// A console handle, not merely a character device (the NUL device is one too).
bool isConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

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

#else

namespace {

bool isFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The libraries an ELF file of this program's kind needs, and its run paths.
struct ElfDependencies {
    std::vector<std::string> needed;
    std::string runPath;  // DT_RUNPATH
    std::string rPath;    // DT_RPATH, used only without a run path
};

bool readElfDependencies(const std::string& path, ElfDependencies& out) {
    std::string bytes;
    if (!readFile(path, bytes)) return false;
    // Copies a record out of the bytes; false when it does not fit.
    auto read = [&](std::uint64_t at, auto& record) {
        if (at > bytes.size() || bytes.size() - at < sizeof(record)) return false;
        std::memcpy(&record, bytes.data() + at, sizeof(record));
        return true;
    };
    ElfW(Ehdr) header{};
    if (!read(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_phentsize != sizeof(ElfW(Phdr)))
        return false;
    std::vector<ElfW(Phdr)> loads;
    ElfW(Phdr) dynamic{};
    bool haveDynamic = false;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        if (!read(header.e_phoff + std::uint64_t{i} * sizeof(segment), segment)) return false;
        if (segment.p_type == PT_LOAD) loads.push_back(segment);
        if (segment.p_type == PT_DYNAMIC) {
            dynamic = segment;
            haveDynamic = true;
        }
    }
    if (!haveDynamic) return false;
    std::uint64_t strings = 0, stringsSize = 0;
    std::vector<std::uint64_t> needed;
    std::uint64_t runPath = 0, rPath = 0;
    bool haveRunPath = false, haveRPath = false;
    for (std::uint64_t at = 0; at + sizeof(ElfW(Dyn)) <= dynamic.p_filesz;
         at += sizeof(ElfW(Dyn))) {
        ElfW(Dyn) entry{};
        if (!read(dynamic.p_offset + at, entry) || entry.d_tag == DT_NULL) break;
        const std::uint64_t value = entry.d_un.d_val;
        if (entry.d_tag == DT_STRTAB) strings = value;
        if (entry.d_tag == DT_STRSZ) stringsSize = value;
        if (entry.d_tag == DT_NEEDED) needed.push_back(value);
        if (entry.d_tag == DT_RUNPATH) {
            runPath = value;
            haveRunPath = true;
        }
        if (entry.d_tag == DT_RPATH) {
            rPath = value;
            haveRPath = true;
        }
    }
    // The string table is given by its address in memory.
    std::uint64_t table = 0;
    bool mapped = false;
    for (const auto& segment : loads) {
        if (strings >= segment.p_vaddr && strings - segment.p_vaddr < segment.p_filesz) {
            table = segment.p_offset + (strings - segment.p_vaddr);
            mapped = true;
        }
    }
    if (!mapped || table > bytes.size() || bytes.size() - table < stringsSize) return false;
    auto text = [&](std::uint64_t offset) {
        if (offset >= stringsSize) return std::string();
        const char* begin = bytes.data() + table + offset;
        return std::string(begin, strnlen(begin, static_cast<std::size_t>(stringsSize - offset)));
    };
    for (const auto offset : needed) out.needed.push_back(text(offset));
    if (haveRunPath) out.runPath = text(runPath);
    if (haveRPath) out.rPath = text(rPath);
    return true;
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
            if (!isFile(candidate)) continue;
            if (findImporter(candidate, missing, depth + 1, visited, failure)) return true;
            break;
        }
    }
    return false;
}

}  // namespace

bool DynamicLibrary::open(const std::string& path, LoadFailure& failure) {
    failure = LoadFailure{};
    if (!isFile(path)) {
        failure.problem = LoadProblem::fileMissing;
        return false;
    }
    // The plug-in finds the vendor libraries beside it through its own run path.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) return true;
    const char* text = dlerror();
    failure.problem = LoadProblem::other;
    failure.systemText = text != nullptr ? text : "unknown error";
    // The loader names the library it could not find first.
    const auto marker = failure.systemText.find(": cannot open shared object file");
    if (marker == std::string::npos || failure.systemText.compare(0, marker, path) == 0)
        return false;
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
    return false;
}

void* DynamicLibrary::symbol(const char* name) const {
    if (handle == nullptr) return nullptr;
    return dlsym(handle, name);
}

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

#endif

bool environmentValue(const char* name, std::string& value) {
    const char* text = std::getenv(name);
    if (text == nullptr) return false;
    value = text;
    return true;
}

}  // namespace zvhost
