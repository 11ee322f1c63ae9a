// The load cycles' control: a DLL built as the plug-in is (the same
// compiler, the statically linked runtime, the same entry that gives back
// what the runtime took) with none of the plug-in's code. What the process
// keeps of its cycles is Wine's and the runtime's; what the plug-in's cycles
// keep beyond it is the plug-in's. Its one export uses the runtime the way
// the plug-in does: a thread of its own, a std::mutex, a thread_local, a
// function-local static, an exception thrown and caught, heap blocks.
#include <process.h>
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

thread_local int uses = 0;
std::mutex keptLock;

std::vector<std::string>& kept() {
    static std::vector<std::string> texts;
    return texts;
}

void keep(std::size_t size) {
    ++uses;
    const std::lock_guard<std::mutex> hold(keptLock);
    kept().emplace_back(size, static_cast<char>('a' + uses % 26));
}

unsigned __stdcall worker(void*) {
    keep(100);
    return 0;
}

}  // namespace

extern "C" __declspec(dllexport) void controlUse() {
    const std::uintptr_t thread = _beginthreadex(nullptr, 0, worker, nullptr, 0, nullptr);
    keep(200);
    if (thread != 0) {
        WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
        CloseHandle(reinterpret_cast<HANDLE>(thread));
    }
    try {
        throw std::runtime_error("the control's own");
    } catch (const std::exception&) {}
}
