#include "tests/soak/process_probe.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
// windows.h first: the tool-help and process-status declarations need it.
#include <psapi.h>
#include <tlhelp32.h>

#include <cstring>
#include <set>
#include <vector>
#else
#include <dirent.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ASAN 1
#endif
#endif
#if defined(SOAK_ASAN)
// The sanitizer allocator's own count (its interface header does not come with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace soak {

bool underAddressSanitizer() {
#if defined(SOAK_ASAN)
    return true;
#else
    return false;
#endif
}

MemoryMeasure memoryMeasure() {
#if defined(_WIN32)
    return MemoryMeasure::workingSet;
#elif defined(SOAK_ASAN)
    return MemoryMeasure::sanitizerAllocated;
#else
    return MemoryMeasure::heapInUse;
#endif
}

const char* memoryMeasureName() {
    switch (memoryMeasure()) {
    case MemoryMeasure::sanitizerAllocated: return "allocated bytes (AddressSanitizer)";
    case MemoryMeasure::heapInUse: return "heap in use (malloc)";
    case MemoryMeasure::workingSet: return "working set";
    }
    return "memory";
}

const char* buildName() {
#if defined(_WIN32)
    return "win32";
#elif defined(SOAK_ASAN)
    return "native-asan";
#else
    return "native";
#endif
}

#if defined(_WIN32)

namespace {

std::uint64_t workingSet() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) == 0) return 0;
    return counters.WorkingSetSize;
}

// Bytes of the busy blocks of every heap of the process (the C runtime's
// included). Each heap is locked while it is walked.
std::uint64_t heapInUse() {
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    std::uint64_t busy = 0;
    for (DWORD h = 0; h < count && h < 64; ++h) {
        if (HeapLock(heaps[h]) == 0) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[h], &entry) != 0)
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) busy += entry.cbData;
        HeapUnlock(heaps[h]);
    }
    return busy;
}

// The system's own queries of a handle's object (ntdll), found at run time.
using QueryFunction = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
constexpr int objectTypeInformation = 2;  // of NtQueryObject: the type's name first
constexpr int eventBasicInformation = 0;  // of NtQueryEvent: the event's type, then its state
constexpr LONG synchronizationEvent = 1;  // auto-reset

struct TypeName {
    USHORT length;  // in bytes
    USHORT capacity;
    const wchar_t* text;
};

QueryFunction ntdllFunction(const char* name) {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (ntdll == nullptr) return nullptr;
    return reinterpret_cast<QueryFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, name)));
}

// The name of the handle's object type ("Event", "Thread", ...), in ASCII.
std::string typeName(HANDLE handle) {
    static const QueryFunction queryObject = ntdllFunction("NtQueryObject");
    if (queryObject == nullptr) return "?";
    alignas(8) unsigned char type[512] = {};
    if (queryObject(handle, objectTypeInformation, type, sizeof(type), nullptr) != 0) return "?";
    TypeName name{};
    std::memcpy(&name, type, sizeof(name));
    if (name.text == nullptr) return "?";
    std::string text;
    for (USHORT i = 0; i < name.length / sizeof(wchar_t); ++i)
        text += static_cast<char>(name.text[i] < 0x80 ? name.text[i] : '?');
    return text;
}

bool isAutoResetEvent(HANDLE handle) {
    static const QueryFunction queryEvent = ntdllFunction("NtQueryEvent");
    if (queryEvent == nullptr || typeName(handle) != "Event") return false;
    LONG information[2] = {};
    if (queryEvent(handle, eventBasicInformation, information, sizeof(information), nullptr) != 0)
        return false;
    return information[0] == synchronizationEvent;
}

// Wine answers GetProcessHandleCount with 0, so every handle value is asked
// about in turn. Handle values are multiples of 4 and are given out lowest
// first; a long run of unused values ends the search.
template <typename Visit>
void forEachHandle(Visit visit) {
    constexpr std::uintptr_t lastValue = 0x100000;
    constexpr std::uintptr_t unusedRunEnd = 0x4000;
    std::uintptr_t unusedRun = 0;
    for (std::uintptr_t value = 4; value < lastValue && unusedRun < unusedRunEnd; value += 4) {
        const auto handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (GetHandleInformation(handle, &flags) == 0) {
            unusedRun += 4;
            continue;
        }
        unusedRun = 0;
        visit(handle);
    }
}

void countHandles(ProcessSample& sample) {
    sample.handles = 0;
    sample.lockObjects = 0;
    sample.handleKinds.clear();
    forEachHandle([&sample](HANDLE handle) {
        ++sample.handles;
        const bool autoReset = isAutoResetEvent(handle);
        const std::string type = typeName(handle);
        if (autoReset || type == "Semaphore") ++sample.lockObjects;
        ++sample.handleKinds[autoReset ? "Event (auto-reset)" : type];
    });
}

std::int64_t threadCount() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    const DWORD self = GetCurrentProcessId();
    std::int64_t count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more != 0;
         more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self) ++count;
        entry.dwSize = sizeof(entry);
    }
    CloseHandle(snapshot);
    return count;
}

struct Region {
    std::uintptr_t base, size, allocationBase;
    DWORD type, protect;
};

// The committed regions of the address space that the process can query.
std::vector<Region> committedRegions() {
    std::vector<Region> regions;
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    auto at = reinterpret_cast<std::uintptr_t>(system.lpMinimumApplicationAddress);
    const auto end = reinterpret_cast<std::uintptr_t>(system.lpMaximumApplicationAddress);
    MEMORY_BASIC_INFORMATION info{};
    while (at < end && VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof(info)) != 0) {
        const auto base = reinterpret_cast<std::uintptr_t>(info.BaseAddress);
        if (info.State == MEM_COMMIT)
            regions.push_back({base, info.RegionSize,
                               reinterpret_cast<std::uintptr_t>(info.AllocationBase), info.Type,
                               info.Protect});
        if (base + info.RegionSize <= at) break;
        at = base + info.RegionSize;
    }
    return regions;
}

// Bytes of the region's pages in the working set.
std::uint64_t residentBytes(const Region& region, std::uintptr_t pageSize,
                            std::vector<PSAPI_WORKING_SET_EX_INFORMATION>& pages) {
    const std::size_t count = region.size / pageSize;
    if (count == 0) return 0;
    pages.assign(count, PSAPI_WORKING_SET_EX_INFORMATION{});
    for (std::size_t i = 0; i < count; ++i)
        pages[i].VirtualAddress = reinterpret_cast<void*>(region.base + i * pageSize);
    if (K32QueryWorkingSetEx(GetCurrentProcess(), pages.data(),
                             static_cast<DWORD>(count * sizeof(pages[0]))) == 0)
        return 0;
    std::uint64_t resident = 0;
    for (const auto& page : pages)
        if (page.VirtualAttributes.Valid != 0) resident += pageSize;
    return resident;
}

// The allocations that hold the heaps' regions and large blocks, and the
// heaps' committed bytes in free blocks.
std::set<std::uintptr_t> heapAllocations(std::uint64_t& freeBytes) {
    constexpr DWORD largeBlock = 64 * 1024;  // smaller blocks lie in a region
    std::set<std::uintptr_t> bases;
    auto addBase = [&bases](const void* at) {
        MEMORY_BASIC_INFORMATION info{};
        if (VirtualQuery(at, &info, sizeof(info)) != 0)
            bases.insert(reinterpret_cast<std::uintptr_t>(info.AllocationBase));
    };
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    freeBytes = 0;
    for (DWORD h = 0; h < count && h < 64; ++h) {
        if (HeapLock(heaps[h]) == 0) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[h], &entry) != 0) {
            if ((entry.wFlags & PROCESS_HEAP_REGION) != 0)
                addBase(entry.lpData);
            else if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0 && entry.cbData >= largeBlock)
                addBase(entry.lpData);
            else if ((entry.wFlags & (PROCESS_HEAP_ENTRY_BUSY | PROCESS_HEAP_UNCOMMITTED_RANGE)) ==
                     0)
                freeBytes += entry.cbData;
        }
        HeapUnlock(heaps[h]);
    }
    return bases;
}

}  // namespace

MemoryCensus memoryCensus() {
    MemoryCensus census;
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::uintptr_t pageSize = system.dwPageSize;
    const std::set<std::uintptr_t> heaps = heapAllocations(census.heapsFree);
    const std::vector<Region> regions = committedRegions();
    std::set<std::uintptr_t> stacks;
    for (const Region& region : regions)
        if ((region.protect & PAGE_GUARD) != 0) stacks.insert(region.allocationBase);
    census.stacks = static_cast<std::int64_t>(stacks.size());
    std::vector<PSAPI_WORKING_SET_EX_INFORMATION> pages;
    std::uint64_t inRegions = 0;
    for (const Region& region : regions) {
        const std::uint64_t resident = residentBytes(region, pageSize, pages);
        inRegions += resident;
        if (region.type == MEM_IMAGE) {
            census.imageResident += resident;
        } else if (region.type == MEM_MAPPED) {
            census.mappedResident += resident;
        } else {
            census.privateResident += resident;
            if (stacks.count(region.allocationBase) != 0) census.stacksResident += resident;
            if (heaps.count(region.allocationBase) != 0) census.heapsResident += resident;
        }
    }
    census.outsideRegions =
        static_cast<std::int64_t>(workingSet()) - static_cast<std::int64_t>(inRegions);
    census.taken = true;
    return census;
}

ProcessSample sampleProcess() {
    ProcessSample sample;
    sample.threads = threadCount();  // the snapshot's own handle is closed before the count below
    countHandles(sample);
    sample.memoryBytes = workingSet();
    sample.heapBytes = heapInUse();
    return sample;
}

void primeSystemObjects() { OutputDebugStringA("zvsoak: before the first login\n"); }

double processorSeconds() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user) == 0) return 0;
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime) /
               1e7;
    };
    return seconds(kernel) + seconds(user);
}

void setEnvironment(const char* name, const char* value) {
    SetEnvironmentVariableA(name, value);
    _putenv_s(name, value);
}

#else

namespace {

std::uint64_t memoryInUse() {
#if defined(SOAK_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    // The blocks in the heap's arenas and those mapped on their own (large
    // ones), which the arenas' count leaves out.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Entries of /proc/self/fd, less the one the listing itself holds open.
std::int64_t descriptorCount() {
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return -1;
    std::int64_t count = 0;
    while (const dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    closedir(folder);
    return count - 1;
}

// The open descriptors by kind: what their link names before the first
// colon ("socket", "pipe", "anon_inode"), or "file".
HandleKinds descriptorKinds() {
    HandleKinds kinds;
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return kinds;
    const int own = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        char target[256] = {};
        const ssize_t length = readlink(path.c_str(), target, sizeof(target) - 1);
        const std::string link(target, length > 0 ? static_cast<std::size_t>(length) : 0);
        const std::size_t colon = link.find(':');
        ++kinds[link.empty() || link[0] == '/' || colon == std::string::npos
                    ? "file"
                    : link.substr(0, colon)];
    }
    closedir(folder);
    return kinds;
}

std::int64_t threadCount() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    std::int64_t count = -1;
    while (std::fgets(line, sizeof(line), status) != nullptr) {
        if (std::strncmp(line, "Threads:", 8) == 0) {
            count = std::strtoll(line + 8, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return count;
}

}  // namespace

MemoryCensus memoryCensus() { return MemoryCensus{}; }

void primeSystemObjects() {}

ProcessSample sampleProcess() {
    ProcessSample sample;
    sample.threads = threadCount();
    sample.handles = descriptorCount();
    sample.handleKinds = descriptorKinds();
    sample.memoryBytes = memoryInUse();
    sample.heapBytes = sample.memoryBytes;
    return sample;
}

double processorSeconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void setEnvironment(const char* name, const char* value) { setenv(name, value, 1); }

#endif

std::int64_t& HandleKinds::operator[](const std::string& name) {
    std::size_t at = 0;
    while (at < used && name.compare(kinds[at].name) > 0) ++at;
    if (at < used && name == kinds[at].name) return kinds[at].count;
    if (used == kinds.size()) return kinds[used - 1].count;  // "other"
    for (std::size_t i = used; i > at; --i) kinds[i] = kinds[i - 1];
    ++used;
    Kind& kind = kinds[at];
    const std::string shown = used == kinds.size() ? "other" : name;
    std::snprintf(kind.name, sizeof(kind.name), "%s", shown.c_str());
    kind.count = 0;
    return kind.count;
}

std::int64_t HandleKinds::countOf(const std::string& name) const {
    for (const Kind& kind : *this)
        if (name == kind.name) return kind.count;
    return 0;
}

std::string handleKindsText(const HandleKinds& kinds) {
    std::string text;
    for (const HandleKinds::Kind& kind : kinds)
        text +=
            (text.empty() ? "" : ", ") + std::string(kind.name) + " " + std::to_string(kind.count);
    return text;
}

std::string handleKinds() { return handleKindsText(sampleProcess().handleKinds); }

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace soak
