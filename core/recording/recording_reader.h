#pragma once
// Reads a recording record by record, checking each one whole before it is
// handed out: a recording cut short ends at its last whole record, and a
// record whose length, reserved field or checksum fails stops the reading
// with the record's offset. No input makes it read past what it was given.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/recording/recording_format.h"

namespace zv::recording {

// Where the bytes come from: read() gives up to `size` bytes, fewer only at the end.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t read(void* to, std::size_t size) = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const void* bytes, std::size_t size)
        : data(static_cast<const std::uint8_t*>(bytes)), left(size) {}
    std::size_t read(void* to, std::size_t size) override;

private:
    const std::uint8_t* data;
    std::size_t left;
};

// The caller opens and closes the file.
class FileSource : public ByteSource {
public:
    explicit FileSource(std::FILE* opened) : file(opened) {}
    std::size_t read(void* to, std::size_t size) override;

private:
    std::FILE* file;
};

struct Record {
    std::uint16_t kind = 0;                 // a RecordKind, or a later kind to skip
    std::uint64_t timeUs = 0;               // since the recording started
    std::uint64_t offset = 0;               // of the record's header in the file
    const std::uint8_t* payload = nullptr;  // valid until the next read
    std::size_t size = 0;
};

enum class ReadStatus {
    record,        // a whole record
    end,           // the recording ends after its last record
    cutShort,      // the recording ends inside a record (at faultOffset)
    damaged,       // the record at faultOffset fails its checks
    notRecording,  // no recording's file header
    newerVersion,  // a format this reader does not know
};

class RecordingReader {
public:
    explicit RecordingReader(ByteSource& source) : bytes(source) {}

    // The next record; after anything but `record`, the same status again.
    ReadStatus next(Record& record);

    std::uint64_t faultOffset() const { return fault; }
    std::uint16_t version() const { return fileVersion; }
    // What the last status means, with the record's offset where there is one.
    const char* explain();

private:
    ReadStatus readHeader();
    ReadStatus stop(ReadStatus status, std::uint64_t at);

    ByteSource& bytes;
    bool started = false;
    ReadStatus stopped = ReadStatus::record;
    std::uint64_t position = 0;
    std::uint64_t fault = 0;
    std::uint16_t fileVersion = 0;
    std::vector<std::uint8_t> buffer;
    char explanation[96] = {};
};

}  // namespace zv::recording
