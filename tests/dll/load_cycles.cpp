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
// handles and its working set are sampled every so many cycles and printed.
// With the vendor DLLs kept, the run passes when the indexes and handles end
// where they started and the working set grew by less than a small margin.
// With them freed too, only the indexes are judged: the stand-ins keep their
// tables (and the locks' objects in them: the GCC build's stand-ins leave
// two semaphores a cycle) for the life of the process by design, which a
// real vendor library need not do. It ends with its own closing
// line, since a crash under Wine can still give exit code 0.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/plugin_dll.h"
#include "tests/soak/process_probe.h"
#include "zvplugin.h"

namespace {

constexpr int warmUpCycles = 20;
// The working set may settle by a few pages (the heap's free lists, the
// loader's caches) but not grow with the cycles.
constexpr std::int64_t workingSetMargin = 256 * 1024;
// A lock of a library that stays loaded makes its event on its first
// contention, at any cycle, and keeps it: a few, not one a cycle.
constexpr int handleMargin = 4;

struct Sample {
    int freeTlsIndexes = 0;
    int handles = 0;
    std::int64_t workingSet = 0;
};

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
    return s;
}

std::string besideProgram(const char* name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of("\\/") + 1) + name;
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

void print(const char* label, int cycles, const Sample& s) {
    std::printf("%-6s %6d cycles: %4d free TLS indexes, %4d handles, working set %7lld KiB\n",
                label, cycles, s.freeTlsIndexes, s.handles,
                static_cast<long long>(s.workingSet / 1024));
    std::fflush(stdout);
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
    const std::string plugin = besideProgram("zvPlugin.dll");
    if (keepVendor && (LoadLibraryA(besideProgram("HCNetSDK.dll").c_str()) == nullptr ||
                       LoadLibraryA(besideProgram("PlayCtrl.dll").c_str()) == nullptr)) {
        std::printf("the vendor DLLs do not load\n");
        return 1;
    }
    std::printf("load_cycles: %d cycles of %s%s\n", cycles, plugin.c_str(),
                keepVendor ? ", the vendor DLLs kept loaded"
                           : ", the vendor DLLs loaded and freed with it");
    print("before", 0, sample());
    for (int i = 1; i <= warmUpCycles; ++i)
        if (!cycle(plugin, i)) return 1;
    const Sample first = sample();
    print("start", warmUpCycles, first);
    const int every = cycles >= 1000 ? cycles / 10 : 100;
    Sample last = first;
    for (int i = warmUpCycles + 1; i <= cycles; ++i) {
        if (!cycle(plugin, i)) return 1;
        if (i % every == 0 || i == cycles) {
            last = sample();
            print("after", i, last);
        }
    }
    const int lostIndexes = first.freeTlsIndexes - last.freeTlsIndexes;
    const int gainedHandles = last.handles - first.handles;
    const std::int64_t grown = last.workingSet - first.workingSet;
    std::printf(
        "over %d cycles: %d TLS indexes lost, %d handles gained, working set %+lld KiB; %d "
        "frames\n",
        cycles - warmUpCycles, lostIndexes, gainedHandles, static_cast<long long>(grown / 1024),
        framesSeen.load());
    const bool flat = lostIndexes <= 0 &&
                      (!keepVendor || (gainedHandles <= handleMargin && grown < workingSetMargin));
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
