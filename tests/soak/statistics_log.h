#pragma once
// The plug-in's statistics lines (field log at info): one per decoded live
// stream, written by net_realClose once the stream's callbacks have stopped.
#include <cstdint>
#include <string>
#include <vector>

namespace soak {

struct StreamStatistics {
    std::uint64_t stream = 0;  // the record's address as the line gives it
    std::uint64_t packets = 0;
    std::uint64_t bytes = 0;
    std::uint64_t headers = 0;
    std::uint64_t droppedWithoutPort = 0;
    std::uint64_t decoderRefusals = 0;
    double longestWaitMs = 0;
    std::uint64_t droppedAtClose = 0;
    std::uint64_t framesDelivered = 0;
    std::uint64_t pictures = 0;
    std::uint64_t audioBlocks = 0;
    std::uint64_t others = 0;
    std::uint64_t withoutInfo = 0;
};

// Reads the statistics part of one log line; false when the line holds none.
bool parseStatisticsLine(const std::string& line, StreamStatistics& statistics);

// Every statistics line of the log file, in the file's order; false when the
// file cannot be read.
bool readStatistics(const std::string& path, std::vector<StreamStatistics>& all);

}  // namespace soak
