#include "core/recording/record_frame.h"

#include <cstring>

#include "core/recording/crc32.h"

namespace zv::recording {

void writeFileHeader(std::uint8_t* out) noexcept {
    PayloadWriter header(out, fileHeaderSize);
    for (const char letter : fileMagic) header.u8(static_cast<std::uint8_t>(letter));
    header.u16(formatVersion);
    header.u16(static_cast<std::uint16_t>(fileHeaderSize));
    header.u32(0);
}

void writeRecordHeader(std::uint8_t* out, RecordKind kind, std::uint64_t timeUs,
                       std::size_t payloadSize) noexcept {
    PayloadWriter header(out, recordHeaderSize);
    header.u32(static_cast<std::uint32_t>(payloadSize));
    header.u16(static_cast<std::uint16_t>(kind));
    header.u16(0);
    header.u64(timeUs);
}

void addChecksum(std::uint8_t* record, std::size_t size) noexcept {
    const std::size_t covered = size - checksumSize;
    PayloadWriter checksum(record + covered, checksumSize);
    checksum.u32(crc32(crcStart, record, covered));
}

}  // namespace zv::recording
