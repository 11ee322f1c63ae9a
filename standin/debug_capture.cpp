// Captures the plug-in's debugger output so that tests can read it.
#include <cstring>

#include "standin/standin_call.h"

void zvsimAppendDebugText(const char* text);

#if defined(_WIN32)
#include <windows.h>

namespace {

// OutputDebugStringA raises a first-chance exception carrying the text; a
// vectored handler sees it before the system's own handler swallows it.
LONG CALLBACK catchDebugText(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2) {
        const char* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
        if (text != nullptr) zvsimAppendDebugText(text);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

struct Installer {
    Installer() { AddVectoredExceptionHandler(1, catchDebugText); }
} installer;

}  // namespace

#else

// The native build has no debugger channel; the plug-in's text lands here.
extern "C" ZVSIM_API void OutputDebugStringA(const char* text) {
    zvsim::StandinScope scope;  // keeping the text is the stand-in's own allocation
    zvsimAppendDebugText(text != nullptr ? text : "");
}

#endif
