#include "standin/platform.h"

#include "standin/standin_call.h"

void zvsimAppendDebugText(const char* text);

#if defined(_WIN32)
#include <windows.h>

namespace zvsim::platform {

std::int64_t secondsOfLocal(std::tm& fields) { return _mktime64(&fields); }

bool localFieldsOf(std::int64_t seconds, std::tm& fields) {
    const __time64_t value = seconds;
    return _localtime64_s(&fields, &value) == 0;
}

}  // namespace zvsim::platform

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

#include <mutex>

namespace zvsim::platform {

namespace {

// The C library reloads its time zone at every mktime when TZ is not set,
// freeing and copying its name under a lock of its own that the thread
// sanitizer does not see; the simulated device's threads take turns.
std::mutex& timeZoneMutex() {
    static auto* mutex = new std::mutex;  // lives until the process ends
    return *mutex;
}

}  // namespace

std::int64_t secondsOfLocal(std::tm& fields) {
    std::lock_guard<std::mutex> lock(timeZoneMutex());
    return std::mktime(&fields);
}

bool localFieldsOf(std::int64_t seconds, std::tm& fields) {
    const std::time_t value = static_cast<std::time_t>(seconds);
    std::lock_guard<std::mutex> lock(timeZoneMutex());
    return localtime_r(&value, &fields) != nullptr;
}

}  // namespace zvsim::platform

// The native build has no debugger channel; the plug-in's text lands here.
extern "C" ZVSIM_API void OutputDebugStringA(const char* text) {
    zvsim::StandinScope scope;  // keeping the text is the stand-in's own allocation
    zvsimAppendDebugText(text != nullptr ? text : "");
}

#endif
