#include "core/recording/recorded_events.h"

namespace zv::recording {

namespace {

void encodeArgs(PayloadWriter& out, const Argument* args, std::size_t count) {
    out.u16(static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const Argument& arg = args[i];
        out.text(arg.name);
        out.u8(static_cast<std::uint8_t>(arg.kind));
        switch (arg.kind) {
        case ArgKind::withheld: break;
        case ArgKind::signedNumber: out.i64(arg.signedValue); break;
        case ArgKind::unsignedNumber:
        case ArgKind::address: out.u64(arg.unsignedValue); break;
        case ArgKind::text:
        case ArgKind::passedRecord:
        case ArgKind::filledRecord:
            out.bytesWithHole(arg.bytes.data(), arg.bytes.size(), arg.holeOffset, arg.holeSize);
            break;
        }
    }
}

// The arguments end the payload; `args` is filled anew.
bool decodeArgs(PayloadReader& in, std::vector<Argument>& args) {
    args.clear();
    const std::uint16_t count = in.u16();
    for (std::uint16_t i = 0; i < count && in.ok(); ++i) {
        Argument arg;
        arg.name = in.bytes();
        const std::uint8_t kind = in.u8();
        arg.kind = static_cast<ArgKind>(kind);
        switch (arg.kind) {
        case ArgKind::withheld: break;
        case ArgKind::signedNumber: arg.signedValue = in.i64(); break;
        case ArgKind::unsignedNumber:
        case ArgKind::address: arg.unsignedValue = in.u64(); break;
        case ArgKind::text:
        case ArgKind::passedRecord:
        case ArgKind::filledRecord: arg.bytes = in.bytes(); break;
        default: return false;
        }
        args.push_back(arg);
    }
    return in.finished();
}

}  // namespace

void encode(PayloadWriter& out, const Start& start) {
    out.text(start.producer);
    out.i64(start.wallClockUs);
}

void encode(PayloadWriter& out, const VendorCall& call) {
    out.u8(static_cast<std::uint8_t>(call.library));
    out.text(call.function);
    out.i64(call.result);
    out.u8(call.refused ? 1 : 0);
    out.u32(call.errorCode);
    encodeArgs(out, call.args, call.argCount);
}

void encode(PayloadWriter& out, const ExportCall& call) {
    out.text(call.function);
    out.i64(call.result);
    encodeArgs(out, call.args, call.argCount);
}

void encode(PayloadWriter& out, const StreamData& data) {
    out.i32(data.playHandle);
    out.u32(data.dataType);
    out.text(data.bytes);
}

void encode(PayloadWriter& out, const DecodedFrame& frame) {
    out.i32(frame.port);
    out.i32(frame.width);
    out.i32(frame.height);
    out.i32(frame.timeStamp);
    out.i32(frame.frameType);
    out.i32(frame.frameRate);
    out.u32(frame.dataSize);
}

void encode(PayloadWriter& out, const PacketsLeftOut& leftOut) {
    out.u64(leftOut.sinceLast);
    out.u64(leftOut.total);
}

void encode(PayloadWriter& out, const End& end) {
    out.u8(static_cast<std::uint8_t>(end.reason));
    out.u64(end.packetsLeftOut);
    out.u64(end.recordsLeftOut);
}

bool decode(PayloadReader in, Start& start) {
    start.producer = in.bytes();
    start.wallClockUs = in.i64();
    return in.finished();
}

bool decode(PayloadReader in, VendorCall& call, std::vector<Argument>& args) {
    const std::uint8_t library = in.u8();
    if (library != static_cast<std::uint8_t>(Library::network) &&
        library != static_cast<std::uint8_t>(Library::decoder))
        return false;
    call.library = static_cast<Library>(library);
    call.function = in.bytes();
    call.result = in.i64();
    call.refused = in.u8() != 0;
    call.errorCode = in.u32();
    if (!decodeArgs(in, args)) return false;
    call.args = args.data();
    call.argCount = args.size();
    return true;
}

bool decode(PayloadReader in, ExportCall& call, std::vector<Argument>& args) {
    call.function = in.bytes();
    call.result = in.i64();
    if (!decodeArgs(in, args)) return false;
    call.args = args.data();
    call.argCount = args.size();
    return true;
}

bool decode(PayloadReader in, StreamData& data) {
    data.playHandle = in.i32();
    data.dataType = in.u32();
    data.bytes = in.bytes();
    return in.finished();
}

bool decode(PayloadReader in, DecodedFrame& frame) {
    frame.port = in.i32();
    frame.width = in.i32();
    frame.height = in.i32();
    frame.timeStamp = in.i32();
    frame.frameType = in.i32();
    frame.frameRate = in.i32();
    frame.dataSize = in.u32();
    return in.finished();
}

bool decode(PayloadReader in, PacketsLeftOut& leftOut) {
    leftOut.sinceLast = in.u64();
    leftOut.total = in.u64();
    return in.finished();
}

bool decode(PayloadReader in, End& end) {
    const std::uint8_t reason = in.u8();
    if (reason < static_cast<std::uint8_t>(EndReason::closed) ||
        reason > static_cast<std::uint8_t>(EndReason::writeFailed))
        return false;
    end.reason = static_cast<EndReason>(reason);
    end.packetsLeftOut = in.u64();
    end.recordsLeftOut = in.u64();
    return in.finished();
}

}  // namespace zv::recording
