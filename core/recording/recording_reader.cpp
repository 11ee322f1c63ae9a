#include "core/recording/recording_reader.h"

#include <algorithm>
#include <cstring>

#include "core/recording/crc32.h"
#include "core/recording/payload_reader.h"

namespace zv::recording {

namespace {
constexpr std::size_t readStep = 64 * 1024;
}  // namespace

std::size_t MemorySource::read(void* to, std::size_t size) {
    const std::size_t given = size < left ? size : left;
    if (given != 0) std::memcpy(to, data, given);
    data += given;
    left -= given;
    return given;
}

std::size_t FileSource::read(void* to, std::size_t size) { return std::fread(to, 1, size, file); }

ReadStatus RecordingReader::stop(ReadStatus status, std::uint64_t at) {
    stopped = status;
    fault = at;
    return status;
}

ReadStatus RecordingReader::readHeader() {
    started = true;
    std::uint8_t header[fileHeaderSize];
    if (bytes.read(header, sizeof header) != sizeof header)
        return stop(ReadStatus::notRecording, 0);
    if (std::memcmp(header, fileMagic, sizeof fileMagic) != 0)
        return stop(ReadStatus::notRecording, 0);
    PayloadReader fields(header + sizeof fileMagic, sizeof header - sizeof fileMagic);
    fileVersion = fields.u16();
    const std::uint16_t headerSize = fields.u16();
    if (fileVersion > formatVersion) return stop(ReadStatus::newerVersion, 0);
    if (fileVersion == 0 || headerSize != fileHeaderSize || fields.u32() != 0)
        return stop(ReadStatus::damaged, 0);
    position = fileHeaderSize;
    return ReadStatus::record;
}

ReadStatus RecordingReader::next(Record& record) {
    if (stopped != ReadStatus::record) return stopped;
    if (!started && readHeader() != ReadStatus::record) return stopped;

    const std::uint64_t at = position;
    std::uint8_t header[recordHeaderSize];
    const std::size_t got = bytes.read(header, sizeof header);
    if (got == 0) return stop(ReadStatus::end, at);
    if (got != sizeof header) return stop(ReadStatus::cutShort, at);
    PayloadReader fields(header, sizeof header);
    const std::uint32_t size = fields.u32();
    const std::uint16_t kind = fields.u16();
    const std::uint16_t reserved = fields.u16();
    const std::uint64_t timeUs = fields.u64();
    // A damaged length must not make the reader take, or wait for, 4 GiB.
    if (size > largestPayload || kind == 0 || reserved != 0) return stop(ReadStatus::damaged, at);

    // The buffer grows with the bytes that come, not with what the length
    // claims: a cut or damaged length costs no more than the bytes there are.
    buffer.assign(header, header + sizeof header);
    const std::size_t whole = recordHeaderSize + size + checksumSize;
    while (buffer.size() < whole) {
        const std::size_t had = buffer.size();
        const std::size_t step = std::min<std::size_t>(whole - had, readStep);
        buffer.resize(had + step);
        if (bytes.read(buffer.data() + had, step) != step) return stop(ReadStatus::cutShort, at);
    }
    PayloadReader checksum(buffer.data() + recordHeaderSize + size, checksumSize);
    if (checksum.u32() != crc32(crcStart, buffer.data(), recordHeaderSize + size))
        return stop(ReadStatus::damaged, at);

    position += buffer.size();
    record.kind = kind;
    record.timeUs = timeUs;
    record.offset = at;
    record.payload = buffer.data() + recordHeaderSize;
    record.size = size;
    return ReadStatus::record;
}

const char* RecordingReader::explain() {
    const auto offset = static_cast<unsigned long long>(fault);
    switch (stopped) {
    case ReadStatus::record: return "reading";
    case ReadStatus::end: return "end of the recording";
    case ReadStatus::cutShort:
        std::snprintf(explanation, sizeof explanation,
                      "recording cut short in the record at offset %llu", offset);
        break;
    case ReadStatus::damaged:
        std::snprintf(explanation, sizeof explanation, "damaged record at offset %llu", offset);
        break;
    case ReadStatus::notRecording: return "not a recording";
    case ReadStatus::newerVersion: return "recording of a newer format";
    }
    return explanation;
}

}  // namespace zv::recording
