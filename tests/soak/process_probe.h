#pragma once
// What the soak watches of its own process, on each platform: the memory in
// use, the handles (open descriptors natively) and the threads. This file and
// its source are the only places of the soak that know the platform.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace soak {

// Handles (descriptors natively) by the kind of their object: "Event
// (auto-reset)", "Semaphore", "Thread", ... ("file", "pipe", ... natively),
// in name order. A fixed table: the samples kept over the run add nothing
// to the heap the soak watches.
class HandleKinds {
public:
    struct Kind {
        char name[32] = {};
        std::int64_t count = 0;
    };
    // The count of that kind, made 0 when new; kinds past the table's room
    // share its last entry, "other".
    std::int64_t& operator[](const std::string& name);
    std::int64_t countOf(const std::string& name) const;
    void clear() { used = 0; }
    const Kind* begin() const { return kinds.data(); }
    const Kind* end() const { return kinds.data() + used; }

private:
    std::array<Kind, 24> kinds{};
    std::size_t used = 0;
};

struct ProcessSample {
    std::uint64_t memoryBytes = 0;  // the figure memoryMeasure() names
    std::uint64_t heapBytes = 0;    // the heap's busy bytes (natively the same figure)
    std::int64_t handles = -1;      // -1: could not be counted
    // Of the handles, the locks' own objects (Windows only): the auto-reset
    // events that the C runtime's mutexes make, and the semaphores that
    // critical sections make under Wine, each on the lock's first contention
    // and kept while the lock lives, so a static lock keeps its object for
    // the life of the process. The product makes no semaphore of its own.
    std::int64_t lockObjects = 0;
    HandleKinds handleKinds;  // every handle counted above, by kind
    std::int64_t threads = -1;
};

// Where the memory is, by the kind of region (Windows only, where the memory
// figure is the working set): each kind's bytes in the working set, read page
// by page, so that a growing working set can be pinned to its regions.
struct MemoryCensus {
    bool taken = false;
    std::uint64_t privateResident = 0;  // committed private memory, stacks and heaps included
    std::uint64_t stacksResident = 0;   // of it, the threads' stacks (regions with a guard page)
    std::int64_t stacks = 0;
    std::uint64_t heapsResident = 0;   // of it, the heaps' regions
    std::uint64_t heapsFree = 0;       // the heaps' committed bytes in free blocks
    std::uint64_t mappedResident = 0;  // mapped sections and files
    std::uint64_t imageResident = 0;   // executable images
    // The working set less all of the above: what the system's own side of
    // the process holds outside every region the process can query (under
    // Wine, its Unix side: the C library's heap, the host's libraries).
    std::int64_t outsideRegions = 0;
};

// Which memory figure this build reads, and how its trend is judged.
enum class MemoryMeasure {
    sanitizerAllocated,  // AddressSanitizer's count of allocated bytes: a slope in bytes
    heapInUse,           // the C library's bytes in use (malloc): a slope in bytes
    workingSet,          // the resident working set: a slope relative to its size
};

MemoryMeasure memoryMeasure();
const char* memoryMeasureName();
// The build the figures come from: "native-asan", "native" or "win32".
const char* buildName();
bool underAddressSanitizer();

ProcessSample sampleProcess();
// Makes what the system makes once, at the first use of a call the plug-in
// makes on a failure (under Wine the debugger output's mutex and the folder
// of named objects), so that the handles before the first login hold it.
void primeSystemObjects();
// Slow (a query per page): taken once a sample. Not taken natively.
MemoryCensus memoryCensus();
// The handles by kind, as "Event 3, File 2": what names a handle left behind.
std::string handleKindsText(const HandleKinds& kinds);
// The process's handles now, by kind, as that text.
std::string handleKinds();

// Processor time the process has used so far, all threads, in seconds.
double processorSeconds();

// Sets a variable of this process's environment for the libraries it has
// loaded (both the system's block and the C runtime's copy).
void setEnvironment(const char* name, const char* value);
bool environmentSet(const char* name);

}  // namespace soak
