#pragma once
// The soak's samples, their memory trend, and the table, data file and plot
// script made from them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/soak/process_probe.h"

namespace soak {

// The process and the stand-ins' records at one point of the run.
struct Sample {
    char label[24] = {};  // "before login", "start", the cycle's number, "after uninit"
    double seconds = 0;   // since the streams were first opened
    ProcessSample process;
    MemoryBreakdown breakdown;  // taken after the memory readings (Windows only)
    int logins = -1;            // the stand-ins' open counts; -1: not counted at this point
    int live = -1;
    int playbacks = -1;
    int ports = -1;
    double picturesPerSecond = -1;  // over the time since the sample before; -1: none
};

// The breakdown's figures in bytes, in the order the data file and the trend
// line give them.
struct BreakdownFigure {
    const char* name;
    double (*bytes)(const MemoryBreakdown&);
};
inline constexpr BreakdownFigure breakdownFigures[] = {
    {"private", [](const MemoryBreakdown& c) { return static_cast<double>(c.privateResident); }},
    {"stacks", [](const MemoryBreakdown& c) { return static_cast<double>(c.stacksResident); }},
    {"heaps", [](const MemoryBreakdown& c) { return static_cast<double>(c.heapsResident); }},
    {"heaps' free", [](const MemoryBreakdown& c) { return static_cast<double>(c.heapsFree); }},
    {"mapped", [](const MemoryBreakdown& c) { return static_cast<double>(c.mappedResident); }},
    {"image", [](const MemoryBreakdown& c) { return static_cast<double>(c.imageResident); }},
    {"outside the regions",
     [](const MemoryBreakdown& c) { return static_cast<double>(c.outsideRegions); }},
};

// Least-squares slope of a figure over the samples given, per sample, and
// the figure's mean.
struct Trend {
    double slopePerCycle = 0;
    double mean = 0;
};
Trend trendOf(const std::vector<Sample>& cycles,
              const std::function<double(const Sample&)>& figure);
// The trend of the memory figure.
Trend memoryTrend(const std::vector<Sample>& cycles);

void printTable(const std::vector<Sample>& samples);

// Columns: minutes, memory in MiB, handles, threads, live records, ports,
// pictures per second; where a breakdown was taken, then its figures in KiB:
// private, stacks, heaps, heaps' free, mapped, image, outside the regions,
// and the number of stacks.
bool writeData(const std::string& path, const std::vector<Sample>& samples);
bool writePlotScript(const std::string& path, const std::string& dataFile,
                     const std::string& pictureFile, const std::string& title);

}  // namespace soak
