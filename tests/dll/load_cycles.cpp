// A host that loads the plug-in, uses it and frees it, over and over:
//
//   load_cycles CYCLES [--keep-vendor]
//
// Each cycle loads zvPlugin.dll from this program's folder (as zvhost does),
// calls net_init, logs in to the simulated device, runs a live stream for
// about 100 ms, closes it, logs out, calls net_uninit and frees the DLL. The
// stand-in vendor DLLs are loaded and freed with it; --keep-vendor holds them
// loaded, so that only the plug-in comes and goes.
//
// After a warm-up the process's free thread-local-storage indexes, its
// handles, its working set and the busy bytes of its heaps are sampled every
// so many cycles and printed. Then a control DLL built the same way
// (zvLoadControl.dll, none of the plug-in's code) is loaded, used and freed
// as many times, so that what Wine's loader and the runtime keep of a cycle
// shows apart from what the plug-in keeps. The control passes when it keeps
// its indexes, handles and heap. With the vendor DLLs kept, the plug-in
// passes when its indexes end where they started, its handles within a few,
// its heap grew by less than a leak of a small block a cycle would add, and
// its working set by a few pages more than the control's. With them freed
// too, only its indexes are judged: the stand-ins keep their
// tables (and the locks' objects in them: the GCC build's stand-ins leave
// two semaphores a cycle) for the life of the process by design, which a
// real vendor library need not do. It ends with its own closing
// line, since a crash under Wine can still give exit code 0.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/plugin_dll.h"
#include "tests/soak/process_probe.h"
#include "tests/support/child_process.h"
#include "zvplugin.h"

namespace {

constexpr int warmUpCycles = 20;
// The heap's busy bytes may settle by a few blocks (the stand-ins' tables,
// which stay loaded) but not grow with the cycles: 480 cycles that each keep
// 17 bytes exceed it.
constexpr std::int64_t heapMargin = 8 * 1024;
// The working set by a few pages (the heap's free lists, the loader's
// caches) over what the control's grew.
constexpr std::int64_t workingSetMargin = 64 * 1024;
// A lock of a library that stays loaded makes its event on its first
// contention, at any cycle, and keeps it: a few, not one a cycle.
constexpr int handleMargin = 4;

struct Sample {
    int freeTlsIndexes = 0;
    int handles = 0;
    std::int64_t workingSet = 0;
    std::int64_t heapBusy = 0;
};

// From the start of a run of cycles to its end.
struct Growth {
    int lostIndexes = 0;
    int gainedHandles = 0;
    std::int64_t workingSet = 0;
    std::int64_t heapBusy = 0;
};

Growth growth(const Sample& first, const Sample& last) {
    return {first.freeTlsIndexes - last.freeTlsIndexes, last.handles - first.handles,
            last.workingSet - first.workingSet, last.heapBusy - first.heapBusy};
}

// How many thread-local-storage indexes the process could still take.
int freeTlsIndexes() {
    static DWORD taken[2048];
    int count = 0;
    while (count < 2048) {
        const DWORD index = TlsAlloc();
        if (index == TLS_OUT_OF_INDEXES) break;
        taken[count++] = index;
    }
    for (int i = 0; i < count; ++i) TlsFree(taken[i]);
    return count;
}

Sample sample() {
    const soak::ProcessSample process = soak::sampleProcess();
    Sample s;
    s.freeTlsIndexes = freeTlsIndexes();
    s.handles = static_cast<int>(process.handles);
    s.workingSet = static_cast<std::int64_t>(process.memoryBytes);
    s.heapBusy = static_cast<std::int64_t>(process.heapBytes);
    return s;
}

std::atomic<int> framesSeen{0};

void ZV_STDCALL countFrame(const FrameDescriptor*, void*) { framesSeen.fetch_add(1); }

// One load, use and unload; false (with the reason printed) on a failure.
bool cycle(const std::string& plugin, int number) {
    const HMODULE module = LoadLibraryExA(plugin.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        std::printf("cycle %d: LoadLibrary failed with error %lu\n", number, GetLastError());
        return false;
    }
    ZvNetInitFn init = nullptr;
    ZvNetUninitFn uninit = nullptr;
    ZvNetLoginFn login = nullptr;
    ZvNetLogoutFn logout = nullptr;
    ZvNetRealOpenFn realOpen = nullptr;
    ZvNetRealCloseFn realClose = nullptr;
    bool ok =
        resolveExport(module, "net_init", init) && resolveExport(module, "net_uninit", uninit) &&
        resolveExport(module, "net_login", login) && resolveExport(module, "net_logout", logout) &&
        resolveExport(module, "net_realOpen", realOpen) &&
        resolveExport(module, "net_realClose", realClose);
    if (!ok) std::printf("cycle %d: an export is missing\n", number);
    if (ok) {
        init();
        ZvDeviceLogin* device = login("zv://127.0.0.1:8000", "admin", "zvsim");
        if (device == nullptr) {
            std::printf("cycle %d: net_login failed\n", number);
            ok = false;
        } else {
            std::int32_t status = ZV_OPEN_NOTHING;
            ZvStreamHandle* stream =
                realOpen(device, 1, 0, nullptr, countFrame, 0, &status, nullptr);
            if (stream == nullptr || status != ZV_OPEN_DONE) {
                std::printf("cycle %d: net_realOpen gave status %d\n", number,
                            static_cast<int>(status));
                ok = false;
            } else {
                Sleep(100);
                realClose(stream);
            }
            logout(device);
        }
        uninit();
    }
    if (FreeLibrary(module) == 0) {
        std::printf("cycle %d: FreeLibrary failed with error %lu\n", number, GetLastError());
        ok = false;
    }
    if (ok && GetModuleHandleA("zvPlugin.dll") != nullptr) {
        std::printf("cycle %d: zvPlugin.dll is still loaded after FreeLibrary\n", number);
        ok = false;
    }
    return ok;
}

// The control's one cycle: load, use, free.
bool controlCycle(const std::string& control, int number) {
    const HMODULE module = LoadLibraryExA(control.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        std::printf("control cycle %d: LoadLibrary failed with error %lu\n", number,
                    GetLastError());
        return false;
    }
    void(__cdecl * use)() = nullptr;
    const bool resolved = resolveExport(module, "controlUse", use);
    if (resolved) use();
    if (FreeLibrary(module) == 0 || !resolved) {
        std::printf("control cycle %d: %s\n", number,
                    resolved ? "FreeLibrary failed" : "controlUse is missing");
        return false;
    }
    return true;
}

void print(const char* label, int cycles, const Sample& s) {
    std::printf(
        "%-7s %6d cycles: %4d free TLS indexes, %4d handles, working set %7lld KiB, heap busy "
        "%8lld bytes\n",
        label, cycles, s.freeTlsIndexes, s.handles, static_cast<long long>(s.workingSet / 1024),
        static_cast<long long>(s.heapBusy));
    std::fflush(stdout);
}

void printGrowth(const char* label, int cycles, const Growth& g) {
    std::printf(
        "%s over %d cycles: %d TLS indexes lost, %d handles gained, working set %+lld KiB, heap "
        "busy %+lld bytes\n",
        label, cycles, g.lostIndexes, g.gainedHandles, static_cast<long long>(g.workingSet / 1024),
        static_cast<long long>(g.heapBusy));
}

// Runs cycles first..last of one DLL, sampling every so many; the last sample.
template <typename Cycle>
bool runCycles(const char* label, Cycle cycleOnce, int first, int last, int every, Sample& end) {
    for (int i = first; i <= last; ++i) {
        if (!cycleOnce(i)) return false;
        if (i % every == 0 || i == last) {
            end = sample();
            print(label, i, end);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 0;
    const bool keepVendor = argc > 2 && std::strcmp(argv[2], "--keep-vendor") == 0;
    if (cycles <= warmUpCycles || (argc > 2 && !keepVendor)) {
        std::printf("usage: load_cycles CYCLES [--keep-vendor]   (CYCLES above %d)\n",
                    warmUpCycles);
        return 2;
    }
    const std::string plugin = childprocess::programFolder() + "zvPlugin.dll";
    if (keepVendor &&
        (LoadLibraryA((childprocess::programFolder() + "HCNetSDK.dll").c_str()) == nullptr ||
         LoadLibraryA((childprocess::programFolder() + "PlayCtrl.dll").c_str()) == nullptr)) {
        std::printf("the vendor DLLs do not load\n");
        return 1;
    }
    std::printf("load_cycles: %d cycles of %s%s\n", cycles, plugin.c_str(),
                keepVendor ? ", the vendor DLLs kept loaded"
                           : ", the vendor DLLs loaded and freed with it");
    const std::string control = childprocess::programFolder() + "zvLoadControl.dll";
    const auto pluginCycle = [&plugin](int number) { return cycle(plugin, number); };
    const auto oneControlCycle = [&control](int number) { return controlCycle(control, number); };
    const int every = cycles >= 1000 ? cycles / 10 : 100;
    const int measured = cycles - warmUpCycles;
    Sample start, end;
    print("before", 0, sample());
    if (!runCycles("start", pluginCycle, 1, warmUpCycles, warmUpCycles, start) ||
        !runCycles("after", pluginCycle, warmUpCycles + 1, cycles, every, end))
        return 1;
    const Growth kept = growth(start, end);
    std::printf("%d frames\n", framesSeen.load());
    Sample controlStart, controlEnd;
    if (!runCycles("control", oneControlCycle, 1, warmUpCycles, warmUpCycles, controlStart) ||
        !runCycles("control", oneControlCycle, warmUpCycles + 1, cycles, cycles, controlEnd))
        return 1;
    const Growth reference = growth(controlStart, controlEnd);
    printGrowth("the plug-in", measured, kept);
    printGrowth("the control", measured, reference);
    // Each figure that grew with the cycles, in words; none when flat. The
    // control shares the plug-in's build and entry, so it is judged too: a
    // fault of what both share would otherwise hide behind the comparison.
    const std::int64_t pagesOver =
        kept.workingSet - std::max<std::int64_t>(reference.workingSet, 0);
    bool flat = true;
    auto fault = [&flat](bool grew, const char* text, long long by, long long margin) {
        if (!grew) return;
        std::printf("%s %lld, allowed at most %lld\n", text, by, margin);
        flat = false;
    };
    fault(kept.lostIndexes > 0, "the plug-in's cycles: TLS indexes lost", kept.lostIndexes, 0);
    fault(reference.lostIndexes > 0, "the control's cycles: TLS indexes lost",
          reference.lostIndexes, 0);
    fault(reference.gainedHandles > handleMargin, "the control's cycles: handles gained",
          reference.gainedHandles, handleMargin);
    fault(reference.heapBusy >= heapMargin, "the control's cycles: heap busy bytes grown",
          reference.heapBusy, heapMargin - 1);
    if (keepVendor) {
        fault(kept.gainedHandles > handleMargin, "the plug-in's cycles: handles gained",
              kept.gainedHandles, handleMargin);
        fault(kept.heapBusy >= heapMargin, "the plug-in's cycles: heap busy bytes grown",
              kept.heapBusy, heapMargin - 1);
        fault(pagesOver >= workingSetMargin,
              "the plug-in's cycles: working-set bytes grown beyond the control's", pagesOver,
              workingSetMargin - 1);
    }
    if (!flat || !keepVendor) {
        std::printf("handles at the end: %s\n", soak::handleKinds().c_str());
        const soak::MemoryBreakdown c = soak::memoryBreakdown();
        std::printf(
            "working set at the end, KiB: private %llu (heaps %llu, of them free %llu; stacks "
            "%llu), "
            "mapped %llu, images %llu, outside every region %lld\n",
            c.privateResident / 1024, c.heapsResident / 1024, c.heapsFree / 1024,
            c.stacksResident / 1024, c.mappedResident / 1024, c.imageResident / 1024,
            static_cast<long long>(c.outsideRegions / 1024));
    }
    std::printf("load_cycles: %s\n",
                flat ? "flat, passed" : "FAILED, the process grows with the cycles");
    return flat ? 0 : 1;
}
