#include "tools/zvhost/host_platform.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#endif

namespace zvhost {

#if defined(_WIN32)

bool DynamicLibrary::open(const std::string& path, std::string& error) {
    // With an absolute path, the plug-in's own folder is searched first for
    // the vendor DLLs it imports.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        const DWORD code = GetLastError();
        char text[256] = {};
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       0, text, sizeof(text) - 1, nullptr);
        error = "Windows error " + std::to_string(code) + ": " + text;
        while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
        return false;
    }
    handle_ = module;
    return true;
}

void* DynamicLibrary::symbol(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

const char* pluginFileName() { return "zvPlugin.dll"; }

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
    // The runtime's copy (read by getenv) and the process block both change.
    _putenv_s(name, value);
}

void prepareConsole() { SetConsoleOutputCP(CP_UTF8); }

#else

bool DynamicLibrary::open(const std::string& path, std::string& error) {
    // The plug-in finds the vendor libraries beside it through its own run path.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* text = dlerror();
        error = text != nullptr ? text : "unknown error";
        return false;
    }
    return true;
}

void* DynamicLibrary::symbol(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    return dlsym(handle_, name);
}

const char* pluginFileName() { return "libzvPlugin.so"; }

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
    if (terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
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
