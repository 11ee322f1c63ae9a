#pragma once
// The plug-in's statistics lines (field log at info): one per decoded live
// stream, written by net_realClose once the stream's callbacks have stopped.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace soak {

struct StreamStatistics {
    std::uint64_t stream = 0;  // the stream's handle as the line gives it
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

// The records behind live stream handles, from the plug-in's open lines in
// its log (ZV_LOG_FILE, at info): the decoder's callbacks get a record's
// address as their user value. Each look-up reads only what the file gained
// since the one before; any thread may ask. A stream's close takes its
// entry out: handles are never reused, and entries kept for closed streams
// would grow the heap the soak judges by one node a reopen.
class RecordAddresses {
public:
    // The record behind a stream being closed, and forgets it; 0 when no
    // open line names the handle.
    std::uint64_t takeRecordOf(std::uint64_t stream);
    // Streams whose open line was read and that were not yet taken.
    std::size_t held();

private:
    std::mutex mutex;
    std::uint64_t readUpTo = 0;
    std::map<std::uint64_t, std::uint64_t> records;
};

}  // namespace soak
