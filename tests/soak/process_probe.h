#pragma once
// What the soak watches of its own process, on each platform: the memory in
// use, the handles (open descriptors natively) and the threads. This file and
// its source are the only places of the soak that know the platform.
#include <cstdint>
#include <string>

namespace soak {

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
    std::int64_t threads = -1;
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
// The handles (descriptors natively) by the kind of their object, as
// "Event 3, File 2": what names a handle left behind.
std::string handleKinds();

// Processor time the process has used so far, all threads, in seconds.
double processorSeconds();

// Sets a variable of this process's environment for the libraries it has
// loaded (both the system's block and the C runtime's copy).
void setEnvironment(const char* name, const char* value);
bool environmentSet(const char* name);

}  // namespace soak
