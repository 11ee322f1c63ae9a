#pragma once
// A plug-in DLL loaded by its path and its exports resolved, for the
// benchmarks that time DLLs side by side under Wine.
#include <windows.h>

#include <cstdio>

// The export into the header's function-pointer type; false when missing.
template <typename Function>
bool resolveExport(HMODULE module, const char* name, Function& function) {
    const FARPROC found = GetProcAddress(module, name);
    if (found == nullptr) return false;
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(found));
    return true;
}

// The DLL at the path, or null after a line on the error output.
inline HMODULE loadPluginDll(const char* path) {
    const HMODULE module = LoadLibraryA(path);
    if (module == nullptr)
        std::fprintf(stderr, "cannot load %s (error %lu)\n", path,
                     static_cast<unsigned long>(GetLastError()));
    return module;
}
