#pragma once
// A plug-in DLL loaded by its path and its exports resolved, for the
// benchmarks that time DLLs side by side under Wine.
#include <windows.h>

#include <cstdio>
#include <string>

#include "zvplugin.h"

// The export into the header's function-pointer type; false when missing.
template <typename Function>
bool resolveExport(HMODULE module, const char* name, Function& function) {
    const FARPROC found = GetProcAddress(module, name);
    if (found == nullptr) return false;
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(found));
    return true;
}

// One DLL of a comparison, with the exports every benchmark's run needs.
struct PluginDll {
    std::string label;
    std::string path;
    HMODULE module = nullptr;
    ZvNetInitFn init = nullptr;
    ZvNetUninitFn uninit = nullptr;
    ZvNetLoginFn login = nullptr;
    ZvNetLogoutFn logout = nullptr;
    ZvDeviceLogin* device = nullptr;
};

// Takes LABEL=PATH from a command-line argument; false for any other.
inline bool takeLabelledPath(const std::string& argument, PluginDll& plugin) {
    const auto equals = argument.find('=');
    if (equals == std::string::npos || equals == 0 || argument[0] == '-') return false;
    plugin.label = argument.substr(0, equals);
    plugin.path = argument.substr(equals + 1);
    return true;
}

// Loads the DLL at plugin.path and resolves those exports; false after a
// line on the error output.
inline bool loadPluginDll(PluginDll& plugin) {
    plugin.module = LoadLibraryA(plugin.path.c_str());
    if (plugin.module == nullptr) {
        std::fprintf(stderr, "cannot load %s (error %lu)\n", plugin.path.c_str(),
                     static_cast<unsigned long>(GetLastError()));
        return false;
    }
    if (resolveExport(plugin.module, "net_init", plugin.init) &&
        resolveExport(plugin.module, "net_uninit", plugin.uninit) &&
        resolveExport(plugin.module, "net_login", plugin.login) &&
        resolveExport(plugin.module, "net_logout", plugin.logout))
        return true;
    std::fprintf(stderr, "%s lacks a frame or device export\n", plugin.path.c_str());
    return false;
}
