#pragma once
// What each kind of record holds, and its payload's encoding both ways
// (docs/recording.md lays out the bytes). Texts and byte strings are views:
// writing, of the caller's storage; read, of the record's payload, valid
// while the reader holds that record.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/recording/payload_reader.h"
#include "core/recording/payload_writer.h"

namespace zv::recording {

struct Start {
    std::string_view producer;     // the writing program and its version
    std::int64_t wallClockUs = 0;  // the recording's start, UTC, us since 1970
};

enum class ArgKind : std::uint8_t {
    withheld = 0,  // a secret: its name only, never its value
    signedNumber = 1,
    unsignedNumber = 2,
    address = 3,  // a pointer's value, for telling objects apart
    text = 4,
    passedRecord = 5,  // a record's bytes as the caller passed them
    filledRecord = 6,  // a record's bytes as the callee left them
};

struct Argument {
    std::string_view name;
    ArgKind kind = ArgKind::withheld;
    std::int64_t signedValue = 0;     // signedNumber
    std::uint64_t unsignedValue = 0;  // unsignedNumber, address
    std::string_view bytes;           // text, passedRecord, filledRecord
    // Writing a record: bytes written as zeros in place of a secret's.
    std::size_t holeOffset = 0;
    std::size_t holeSize = 0;
};

enum class Library : std::uint8_t { network = 1, decoder = 2 };

struct VendorCall {
    Library library = Library::network;
    std::string_view function;  // as the library declares it
    std::int64_t result = 0;
    bool refused = false;
    std::uint32_t errorCode = 0;  // the library's code for a refusal; 0 when not asked
    const Argument* args = nullptr;
    std::size_t argCount = 0;
};

struct ExportCall {
    std::string_view function;  // the export's name
    std::int64_t result = 0;
    const Argument* args = nullptr;
    std::size_t argCount = 0;
};

// A live stream's header or one of its packets.
struct StreamData {
    std::int32_t playHandle = -1;  // the network library's stream
    std::uint32_t dataType = 0;
    std::string_view bytes;
};

struct DecodedFrame {
    std::int32_t port = -1;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t timeStamp = 0;
    std::int32_t frameType = 0;
    std::int32_t frameRate = 0;
    std::uint32_t dataSize = 0;  // the picture's or audio block's byte count
};

struct PacketsLeftOut {
    std::uint64_t sinceLast = 0;
    std::uint64_t total = 0;
};

enum class EndReason : std::uint8_t {
    closed = 1,       // the plug-in's net_uninit
    cap = 2,          // the recording reached its size cap
    writeFailed = 3,  // the file refused a write (a full disk)
};

struct End {
    EndReason reason = EndReason::closed;
    std::uint64_t packetsLeftOut = 0;
    std::uint64_t recordsLeftOut = 0;  // calls and frames the full buffer kept out
};

void encode(PayloadWriter& out, const Start& start);
void encode(PayloadWriter& out, const VendorCall& call);
void encode(PayloadWriter& out, const ExportCall& call);
void encode(PayloadWriter& out, const StreamData& data);
void encode(PayloadWriter& out, const DecodedFrame& frame);
void encode(PayloadWriter& out, const PacketsLeftOut& leftOut);
void encode(PayloadWriter& out, const End& end);

// False for a payload that is not one of its kind (short, long, an unknown
// argument kind). A call's arguments go to `args`, which its view points at.
bool decode(PayloadReader in, Start& start);
bool decode(PayloadReader in, VendorCall& call, std::vector<Argument>& args);
bool decode(PayloadReader in, ExportCall& call, std::vector<Argument>& args);
bool decode(PayloadReader in, StreamData& data);
bool decode(PayloadReader in, DecodedFrame& frame);
bool decode(PayloadReader in, PacketsLeftOut& leftOut);
bool decode(PayloadReader in, End& end);

}  // namespace zv::recording
