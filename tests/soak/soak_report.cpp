#include "tests/soak/soak_report.h"

#include <cinttypes>
#include <cstdio>

namespace soak {

namespace {

double mebibytes(std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void printCount(int count) {
    if (count < 0)
        std::printf(" %8s", "");
    else
        std::printf(" %8d", count);
}

}  // namespace

Trend trendOf(const std::vector<Sample>& cycles,
              const std::function<double(const Sample&)>& figure) {
    Trend trend;
    const auto n = static_cast<double>(cycles.size());
    if (cycles.empty()) return trend;
    double sumX = 0, sumY = 0;
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        sumX += static_cast<double>(i);
        sumY += figure(cycles[i]);
    }
    const double meanX = sumX / n;
    trend.mean = sumY / n;
    double covariance = 0, variance = 0;
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const double dx = static_cast<double>(i) - meanX;
        covariance += dx * (figure(cycles[i]) - trend.mean);
        variance += dx * dx;
    }
    if (variance > 0) trend.slopePerCycle = covariance / variance;
    return trend;
}

Trend memoryTrend(const std::vector<Sample>& cycles) {
    return trendOf(cycles,
                   [](const Sample& s) { return static_cast<double>(s.process.memoryBytes); });
}

void printTable(const std::vector<Sample>& samples) {
    // In KiB: the native trend's limit is 1 KiB a cycle.
    std::printf("%-13s %8s %12s %12s %8s %8s %8s %8s %8s %8s %10s\n", "sample", "time s",
                "memory KiB", "heap KiB", "handles", "threads", "logins", "live", "playback",
                "ports", "pictures/s");
    for (const Sample& s : samples) {
        std::printf("%-13s %8.1f %12.1f %12.1f %8" PRId64 " %8" PRId64, s.label, s.seconds,
                    static_cast<double>(s.process.memoryBytes) / 1024.0,
                    static_cast<double>(s.process.heapBytes) / 1024.0, s.process.handles,
                    s.process.threads);
        printCount(s.logins);
        printCount(s.live);
        printCount(s.playbacks);
        printCount(s.ports);
        if (s.picturesPerSecond < 0)
            std::printf(" %10s\n", "");
        else
            std::printf(" %10.1f\n", s.picturesPerSecond);
    }
}

bool writeData(const std::string& path, const std::vector<Sample>& samples) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    std::fprintf(file,
                 "# minutes memory_MiB handles threads live ports pictures_per_s [private_KiB "
                 "stacks_KiB heaps_KiB heaps_free_KiB mapped_KiB image_KiB outside_KiB "
                 "stacks]\n");
    for (const Sample& s : samples) {
        std::fprintf(file, "%.3f %.4f %" PRId64 " %" PRId64 " %d %d %.1f", s.seconds / 60.0,
                     mebibytes(s.process.memoryBytes), s.process.handles, s.process.threads, s.live,
                     s.ports, s.picturesPerSecond);
        if (s.breakdown.taken) {
            for (const BreakdownFigure& figure : breakdownFigures)
                std::fprintf(file, " %.1f", figure.bytes(s.breakdown) / 1024.0);
            std::fprintf(file, " %" PRId64, s.breakdown.stacks);
        }
        std::fprintf(file, "\n");
    }
    return std::fclose(file) == 0;
}

bool writePlotScript(const std::string& path, const std::string& dataFile,
                     const std::string& pictureFile, const std::string& title) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    std::fprintf(file,
                 "set terminal pngcairo size 1100,650 font ',10'\n"
                 "set output '%s'\n"
                 "set title '%s'\n"
                 "set xlabel 'minutes since the streams opened'\n"
                 "set ylabel 'memory (MiB)'\n"
                 "set y2label 'handles, threads'\n"
                 "set ytics nomirror\n"
                 "set y2tics\n"
                 "set grid\n"
                 "set key bottom right\n"
                 "plot '%s' using 1:2 with linespoints lw 2 title 'memory', \\\n"
                 "     '' using 1:3 axes x1y2 with linespoints title 'handles', \\\n"
                 "     '' using 1:4 axes x1y2 with linespoints title 'threads'\n",
                 pictureFile.c_str(), title.c_str(), dataFile.c_str());
    return std::fclose(file) == 0;
}

}  // namespace soak
