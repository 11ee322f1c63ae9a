#include "standin/sim/replay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/recording/recording_reader.h"
#include "standin/zvsim.h"

namespace zvsim::sim {

namespace {

using zv::recording::ArgKind;
using zv::recording::RecordKind;

RecordedCall copied(const zv::recording::VendorCall& call) {
    RecordedCall out;
    out.result = call.result;
    out.refused = call.refused;
    out.errorCode = call.errorCode;
    for (std::size_t i = 0; i < call.argCount; ++i) {
        const zv::recording::Argument& a = call.args[i];
        RecordedArg arg;
        arg.name = std::string(a.name);
        arg.kind = a.kind;
        arg.number = a.kind == ArgKind::signedNumber ? a.signedValue
                                                     : static_cast<std::int64_t>(a.unsignedValue);
        arg.bytes = std::string(a.bytes);
        out.args.push_back(std::move(arg));
    }
    return out;
}

}  // namespace

const RecordedArg* RecordedCall::arg(const char* name) const {
    // A record passed in and filled in is there twice: the filled one counts.
    const RecordedArg* found = nullptr;
    for (const RecordedArg& a : args)
        if (a.name == name && (found == nullptr || a.kind == ArgKind::filledRecord)) found = &a;
    return found;
}

Replay* Replay::active() {
    static Replay* const loaded = [] {
        const char* path = std::getenv("ZVSIM_REPLAY");
        if (path == nullptr || *path == '\0') return static_cast<Replay*>(nullptr);
        auto* replay = new Replay;  // lives until the process ends
        if (replay->load(path)) return replay;
        delete replay;
        return static_cast<Replay*>(nullptr);
    }();
    return loaded;
}

bool Replay::load(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "zvsim replay: cannot read %s\n", path);
        return false;
    }
    zv::recording::FileSource source(file);
    zv::recording::RecordingReader reader(source);
    zv::recording::Record record;
    std::vector<zv::recording::Argument> args;
    std::map<std::int32_t, std::uint64_t> streamStart;
    zv::recording::ReadStatus status;
    std::size_t records = 0;
    while ((status = reader.next(record)) == zv::recording::ReadStatus::record) {
        ++records;
        const zv::recording::PayloadReader payload(record.payload, record.size);
        switch (static_cast<RecordKind>(record.kind)) {
        case RecordKind::vendorCall: {
            zv::recording::VendorCall call;
            if (!decode(payload, call, args)) break;
            const std::string function(call.function);
            RecordedCall kept = copied(call);
            // A port given out starts a new use of its number.
            if (function == "PlayM4_GetPort" && call.result != 0)
                if (const RecordedArg* given = kept.arg("givenPort"))
                    portUses[static_cast<std::int32_t>(given->number)].emplace_back();
            calls[function].push_back(std::move(kept));
            break;
        }
        case RecordKind::streamHeader:
        case RecordKind::packet: {
            zv::recording::StreamData data;
            if (!decode(payload, data)) break;
            const auto start = streamStart.emplace(data.playHandle, record.timeUs).first->second;
            RecordedPacket packet;
            packet.sinceOpenUs = record.timeUs - start;
            packet.packet.dataType = data.dataType;
            packet.packet.bytes.assign(data.bytes.begin(), data.bytes.end());
            streams[data.playHandle].push_back(std::move(packet));
            break;
        }
        case RecordKind::decodedFrame: {
            zv::recording::DecodedFrame frame;
            if (!decode(payload, frame)) break;
            auto& uses = portUses[frame.port];
            if (uses.empty()) uses.emplace_back();
            uses.back().push_back(frame);
            break;
        }
        default: break;
        }
    }
    std::fclose(file);
    if (status == zv::recording::ReadStatus::notRecording ||
        status == zv::recording::ReadStatus::newerVersion) {
        std::fprintf(stderr, "zvsim replay: %s: %s\n", path, reader.explain());
        return false;
    }
    if (status != zv::recording::ReadStatus::end)  // played up to its last whole record
        std::fprintf(stderr, "zvsim replay: %s: %s; %zu records played\n", path, reader.explain(),
                     records);
    return true;
}

bool Replay::next(const char* function, RecordedCall& call) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = calls.find(function);
        if (found != calls.end() && !found->second.empty()) {
            call = std::move(found->second.front());
            found->second.pop_front();
            return true;
        }
    }
    std::fprintf(stderr, "zvsim replay: %s is not in the recording (refused with error %u)\n",
                 function, ZVSIM_NOT_RECORDED_ERROR);
    return false;
}

bool Replay::fill(const RecordedCall& call, const char* name, void* out, std::size_t size) {
    const RecordedArg* arg = call.arg(name);
    if (arg == nullptr || out == nullptr) return false;
    if (arg->kind == ArgKind::filledRecord || arg->kind == ArgKind::passedRecord) {
        std::memcpy(out, arg->bytes.data(), arg->bytes.size() < size ? arg->bytes.size() : size);
        return true;
    }
    if (arg->kind != ArgKind::signedNumber && arg->kind != ArgKind::unsignedNumber) return false;
    if (size == sizeof(std::uint32_t)) {
        const auto value = static_cast<std::uint32_t>(arg->number);
        std::memcpy(out, &value, size);
        return true;
    }
    return false;
}

std::vector<RecordedPacket> Replay::stream(std::int32_t playHandle) const {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = streams.find(playHandle);
    return found != streams.end() ? found->second : std::vector<RecordedPacket>();
}

std::vector<zv::recording::DecodedFrame> Replay::nextPortUse(std::int32_t port) {
    std::lock_guard<std::mutex> lock(mutex);
    auto& uses = portUses[port];
    if (uses.empty()) return {};
    std::vector<zv::recording::DecodedFrame> frames = std::move(uses.front());
    uses.pop_front();
    return frames;
}

}  // namespace zvsim::sim
