#include "tests/support/child_process.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
extern char** environ;
#endif

namespace childprocess {

namespace {

// "NAME=value" entries of the environment the child gets.
std::vector<std::string> childEntries(const std::vector<std::string>& inherited,
                                      const Environment& environment) {
    std::vector<std::string> entries;
    for (const std::string& entry : inherited) {
        const std::string name = entry.substr(0, entry.find('=', 1));
        bool dropped = environment.set.count(name) != 0;
        for (const std::string& unset : environment.unset) dropped = dropped || unset == name;
        if (!dropped) entries.push_back(entry);
    }
    for (const auto& [name, value] : environment.set) entries.push_back(name + "=" + value);
    return entries;
}

}  // namespace

#if defined(_WIN32)

std::string programFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

int run(const std::string& program, const std::vector<std::string>& arguments,
        const Environment& environment) {
    std::vector<std::string> inherited;
    char* block = GetEnvironmentStringsA();
    for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1)
        inherited.emplace_back(entry);
    FreeEnvironmentStringsA(block);
    std::string childBlock;
    for (const std::string& entry : childEntries(inherited, environment))
        childBlock += entry + '\0';
    childBlock += '\0';

    std::string commandLine = '"' + program + '"';
    for (const std::string& argument : arguments) commandLine += " \"" + argument + '"';
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        childBlock.data(), nullptr, &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

void setVariable(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

#else

std::string programFolder() {
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string folder(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    return folder.substr(0, folder.find_last_of('/') + 1);
}

int run(const std::string& program, const std::vector<std::string>& arguments,
        const Environment& environment) {
    std::vector<std::string> inherited;
    for (char** entry = environ; *entry != nullptr; ++entry) inherited.emplace_back(*entry);
    std::vector<std::string> entries = childEntries(inherited, environment);
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void setVariable(const char* name, const char* value) {
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

#endif

}  // namespace childprocess
