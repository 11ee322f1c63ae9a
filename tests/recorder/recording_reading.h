#pragma once
// A recording read back whole, each record decoded into plain copies.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/recording/recorded_events.h"
#include "core/recording/recording_reader.h"

namespace rectest {

using zv::recording::RecordKind;

struct Value {
    zv::recording::ArgKind kind = zv::recording::ArgKind::withheld;
    std::int64_t number = 0;  // signed or unsigned, as recorded
    std::string bytes;
};

struct Event {
    RecordKind kind{};
    std::uint64_t timeUs = 0;
    std::string function;  // vendor and export calls
    std::int64_t result = 0;
    bool refused = false;
    std::uint32_t errorCode = 0;
    std::vector<std::pair<std::string, Value>> args;
    zv::recording::StreamData data;  // bytes empty: see `bytes`
    std::string bytes;
    zv::recording::DecodedFrame frame;
    zv::recording::PacketsLeftOut leftOut;
    zv::recording::End end;

    const Value& arg(const std::string& name, zv::recording::ArgKind kind) const {
        for (const auto& [argName, value] : args)
            if (argName == name && value.kind == kind) return value;
        static const Value none;
        return none;
    }
};

struct Recording {
    zv::recording::ReadStatus status{};
    std::vector<Event> events;
    std::string bytes;  // the whole file

    std::vector<const Event*> of(RecordKind kind) const {
        std::vector<const Event*> some;
        for (const Event& event : events)
            if (event.kind == kind) some.push_back(&event);
        return some;
    }
    std::vector<std::string> functions(RecordKind kind) const {
        std::vector<std::string> names;
        for (const Event* event : of(kind)) names.push_back(event->function);
        return names;
    }
};

inline void copyArgs(Event& event, const std::vector<zv::recording::Argument>& args) {
    for (const auto& arg : args) {
        Value value;
        value.kind = arg.kind;
        value.number = arg.kind == zv::recording::ArgKind::signedNumber
                           ? arg.signedValue
                           : static_cast<std::int64_t>(arg.unsignedValue);
        value.bytes = std::string(arg.bytes);
        event.args.emplace_back(std::string(arg.name), value);
    }
}

// Every record is expected to decode; one that does not ends the reading
// with a failure of the caller's test.
inline Recording readRecording(const std::string& path) {
    using namespace zv::recording;
    Recording recording;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        recording.status = ReadStatus::notRecording;
        return recording;
    }
    FileSource source(file);
    RecordingReader reader(source);
    Record record;
    std::vector<Argument> args;
    while ((recording.status = reader.next(record)) == ReadStatus::record) {
        Event event;
        event.kind = static_cast<RecordKind>(record.kind);
        event.timeUs = record.timeUs;
        const PayloadReader payload(record.payload, record.size);
        bool decoded = true;
        switch (event.kind) {
        case RecordKind::vendorCall: {
            VendorCall call;
            decoded = decode(payload, call, args);
            event.function = std::string(call.function);
            event.result = call.result;
            event.refused = call.refused;
            event.errorCode = call.errorCode;
            copyArgs(event, args);
            break;
        }
        case RecordKind::exportCall: {
            ExportCall call;
            decoded = decode(payload, call, args);
            event.function = std::string(call.function);
            event.result = call.result;
            copyArgs(event, args);
            break;
        }
        case RecordKind::streamHeader:
        case RecordKind::packet:
            decoded = decode(payload, event.data);
            event.bytes = std::string(event.data.bytes);
            event.data.bytes = {};
            break;
        case RecordKind::decodedFrame: decoded = decode(payload, event.frame); break;
        case RecordKind::packetsLeftOut: decoded = decode(payload, event.leftOut); break;
        case RecordKind::end: decoded = decode(payload, event.end); break;
        default: break;
        }
        if (!decoded) {
            recording.status = ReadStatus::damaged;
            break;
        }
        recording.events.push_back(event);
    }
    std::fseek(file, 0, SEEK_SET);
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) != 0;)
        recording.bytes.append(chunk, got);
    std::fclose(file);
    return recording;
}

}  // namespace rectest
