#pragma once
// An export of a loaded DLL as a typed function pointer (Windows only).
#include <windows.h>

template <typename Function>
bool resolve(HMODULE module, const char* name, Function& function) {
    const FARPROC address = GetProcAddress(module, name);
    if (address == nullptr) return false;
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
    return true;
}
