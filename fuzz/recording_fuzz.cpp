// Fuzzes the recording reader: any bytes read record by record, each known
// kind decoded. Checked: records follow one another without gap or overlap,
// a stop names the offset where the reading stopped, and every payload that
// decodes encodes back to the same bytes (nothing read past or invented).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/recording/record_frame.h"
#include "core/recording/recorded_events.h"
#include "core/recording/recording_reader.h"

namespace {

using namespace zv::recording;

[[noreturn]] void fault(const char* what, std::uint64_t offset) {
    std::fprintf(stderr, "recording fuzz: %s (record at %llu)\n", what,
                 static_cast<unsigned long long>(offset));
    std::abort();
}

template <typename Event>
void checkRoundTrip(const Record& record, const Event& event) {
    PayloadWriter counter;
    encode(counter, event);
    if (counter.size() != record.size)
        fault("a decoded payload encodes to another size", record.offset);
    std::vector<std::uint8_t> again(record.size);
    PayloadWriter writer(again.data(), again.size());
    encode(writer, event);
    if (record.size != 0 && std::memcmp(again.data(), record.payload, record.size) != 0)
        fault("a decoded payload encodes to other bytes", record.offset);
}

template <typename Event>
void checkSimple(const Record& record) {
    Event event;
    if (decode(PayloadReader(record.payload, record.size), event)) checkRoundTrip(record, event);
}

template <typename Call>
void checkCall(const Record& record, std::vector<Argument>& args) {
    Call call;
    if (decode(PayloadReader(record.payload, record.size), call, args))
        checkRoundTrip(record, call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemorySource source(data, size);
    RecordingReader reader(source);
    Record record;
    std::vector<Argument> args;
    std::uint64_t expectedOffset = fileHeaderSize;
    ReadStatus status;
    while ((status = reader.next(record)) == ReadStatus::record) {
        if (record.offset != expectedOffset)
            fault("records do not follow one another", record.offset);
        expectedOffset += framedSize(record.size);
        if (expectedOffset > size) fault("a record reaches past the input", record.offset);
        switch (static_cast<RecordKind>(record.kind)) {
        case RecordKind::start: checkSimple<Start>(record); break;
        case RecordKind::vendorCall: checkCall<VendorCall>(record, args); break;
        case RecordKind::exportCall: checkCall<ExportCall>(record, args); break;
        case RecordKind::streamHeader:
        case RecordKind::packet: checkSimple<StreamData>(record); break;
        case RecordKind::decodedFrame: checkSimple<DecodedFrame>(record); break;
        case RecordKind::packetsLeftOut: checkSimple<PacketsLeftOut>(record); break;
        case RecordKind::end: checkSimple<End>(record); break;
        default: break;  // a later kind, skipped whole
        }
    }
    if (status == ReadStatus::end && expectedOffset != size)
        fault("an end before the input's end", expectedOffset);
    if ((status == ReadStatus::cutShort || status == ReadStatus::damaged) &&
        reader.faultOffset() != expectedOffset && expectedOffset != fileHeaderSize)
        fault("a stop names another offset", reader.faultOffset());
    if (reader.next(record) != status) fault("a stopped reader read on", expectedOffset);
    return 0;
}
