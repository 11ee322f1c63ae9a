#pragma once
// One whole record laid out in a buffer: header, payload, checksum. The
// plug-in frames each record where it will be written from, so that the
// writer thread only copies finished records to the file.
#include <cstddef>
#include <cstdint>

#include "core/recording/payload_writer.h"
#include "core/recording/recording_format.h"

namespace zv::recording {

constexpr std::size_t framedSize(std::size_t payloadSize) {
    return recordHeaderSize + payloadSize + checksumSize;
}

// The file header, fileHeaderSize bytes.
void writeFileHeader(std::uint8_t* out) noexcept;

// The header of a record whose payload is at out + recordHeaderSize;
// addChecksum() completes the record, maybe later, so that a thread that
// must not be held up leaves the checksum to another.
void writeRecordHeader(std::uint8_t* out, RecordKind kind, std::uint64_t timeUs,
                       std::size_t payloadSize) noexcept;
// The checksum of a record whose header and payload are in place; `size` is
// the whole record's.
void addChecksum(std::uint8_t* record, std::size_t size) noexcept;

// Like frameRecord, without the checksum (see addChecksum).
template <typename Event>
std::size_t frameUnsealed(std::uint8_t* out, std::size_t room, RecordKind kind,
                          std::uint64_t timeUs, const Event& event) {
    PayloadWriter counter;
    encode(counter, event);
    const std::size_t size = framedSize(counter.size());
    if (counter.size() > largestPayload || size > room) return 0;
    PayloadWriter payload(out + recordHeaderSize, counter.size());
    encode(payload, event);
    writeRecordHeader(out, kind, timeUs, counter.size());
    return size;
}

// The event framed as a record of its kind at `out`, when framedSize of its
// payload fits `room`: the bytes used, or 0 when it does not fit.
template <typename Event>
std::size_t frameRecord(std::uint8_t* out, std::size_t room, RecordKind kind, std::uint64_t timeUs,
                        const Event& event) {
    const std::size_t size = frameUnsealed(out, room, kind, timeUs, event);
    if (size != 0) addChecksum(out, size);
    return size;
}

// The bytes the event's record takes.
template <typename Event>
std::size_t recordSize(const Event& event) {
    PayloadWriter counter;
    encode(counter, event);
    return framedSize(counter.size());
}

}  // namespace zv::recording
