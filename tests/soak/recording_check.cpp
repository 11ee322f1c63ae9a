#include "tests/soak/recording_check.h"

#include <cstdio>

#include "core/recording/record_frame.h"
#include "core/recording/recorded_events.h"
#include "core/recording/recording_reader.h"

namespace soak {

RecordingFigures readRecordingFigures(const std::string& path) {
    using namespace zv::recording;
    RecordingFigures figures;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        figures.problem = "no recording " + path;
        return figures;
    }
    FileSource source(file);
    RecordingReader reader(source);
    Record record;
    ReadStatus status;
    bool ended = false;
    std::uint64_t firstUs = 0, lastUs = 0;
    bool first = true;
    while ((status = reader.next(record)) == ReadStatus::record) {
        figures.bytes += framedSize(record.size);
        if (first) firstUs = record.timeUs;
        first = false;
        lastUs = record.timeUs;
        switch (static_cast<RecordKind>(record.kind)) {
        case RecordKind::packet: ++figures.packets; break;
        case RecordKind::streamHeader: ++figures.headers; break;
        case RecordKind::decodedFrame: ++figures.frames; break;
        case RecordKind::vendorCall: ++figures.vendorCalls; break;
        case RecordKind::exportCall: ++figures.exportCalls; break;
        case RecordKind::end: {
            End end;
            ended = decode(PayloadReader(record.payload, record.size), end);
            figures.packetsLeftOut = end.packetsLeftOut;
            figures.recordsLeftOut = end.recordsLeftOut;
            figures.endedAtCap = end.reason == EndReason::cap;
            break;
        }
        default: break;
        }
    }
    std::fclose(file);
    figures.bytes += fileHeaderSize;
    figures.seconds = static_cast<double>(lastUs - firstUs) / 1e6;
    if (status != ReadStatus::end)
        figures.problem = reader.explain();
    else if (!ended)
        figures.problem = "no end record";
    figures.readToEnd = figures.problem.empty();
    return figures;
}

}  // namespace soak
