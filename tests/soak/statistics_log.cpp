#include "tests/soak/statistics_log.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace soak {

namespace {
const char marker[] = " info net_realClose: statistics of stream=";
}  // namespace

bool parseStatisticsLine(const std::string& line, StreamStatistics& s) {
    const auto at = line.find(marker);
    if (at == std::string::npos) return false;
    unsigned long long waitWhole = 0;
    unsigned waitFraction = 0;
    int end = 0;
    const int fields = std::sscanf(
        line.c_str() + at + sizeof(marker) - 1,
        "0x%" SCNx64 ": packets %" SCNu64 " (%" SCNu64 " bytes), headers %" SCNu64
        ", dropped without a decoder port %" SCNu64 ", decoder refusals %" SCNu64
        ", longest wait %llu.%3u ms, dropped at close %" SCNu64 "; frames delivered %" SCNu64
        " (pictures %" SCNu64 ", audio blocks %" SCNu64 ", other %" SCNu64
        "), dropped without frame information %" SCNu64 "%n",
        &s.stream, &s.packets, &s.bytes, &s.headers, &s.droppedWithoutPort, &s.decoderRefusals,
        &waitWhole, &waitFraction, &s.droppedAtClose, &s.framesDelivered, &s.pictures,
        &s.audioBlocks, &s.others, &s.withoutInfo, &end);
    if (fields != 14 || end == 0) return false;
    s.longestWaitMs = static_cast<double>(waitWhole) + waitFraction / 1000.0;
    return true;
}

bool readStatistics(const std::string& path, std::vector<StreamStatistics>& all) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    for (std::string line; std::getline(file, line);) {
        StreamStatistics statistics;
        if (parseStatisticsLine(line, statistics)) all.push_back(statistics);
    }
    return true;
}

std::uint64_t RecordAddresses::takeRecordOf(std::uint64_t stream) {
    static const char openMarker[] = " info net_realOpen: opened live stream=";
    const std::lock_guard<std::mutex> lock(mutex);
    const char* path = std::getenv("ZV_LOG_FILE");
    if (path == nullptr) return 0;
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(readUpTo));
    // Whole lines only: another thread may be writing the last one.
    for (std::string line; std::getline(file, line) && !file.eof();) {
        readUpTo += line.size() + 1;
        const auto at = line.find(openMarker);
        std::uint64_t handle = 0;
        std::uint64_t record = 0;
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at + sizeof(openMarker) - 1,
                        "0x%" SCNx64 " (record 0x%" SCNx64 ")", &handle, &record) == 2)
            records[handle] = record;
    }
    const auto found = records.find(stream);
    if (found == records.end()) return 0;
    const std::uint64_t record = found->second;
    records.erase(found);
    return record;
}

std::size_t RecordAddresses::held() {
    const std::lock_guard<std::mutex> lock(mutex);
    return records.size();
}

}  // namespace soak
