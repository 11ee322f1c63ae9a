#pragma once
// The layout of a field recording (docs/recording.md): a file header, then
// records, each a record header, its payload and the CRC-32 of both. All
// numbers are little-endian, whatever the machine.
#include <cstddef>
#include <cstdint>

namespace zv::recording {

constexpr char fileMagic[8] = {'Z', 'V', 'R', 'E', 'C', 'O', 'R', 'D'};
constexpr std::uint16_t formatVersion = 1;
// magic, version (u16), header size (u16), reserved (u32, zero)
constexpr std::size_t fileHeaderSize = 16;
// payload length (u32), kind (u16), reserved (u16, zero), time (u64, us)
constexpr std::size_t recordHeaderSize = 16;
constexpr std::size_t checksumSize = 4;
// A longer payload is taken for a damaged length: no record the plug-in
// writes comes near it (the largest is a packet or a configuration buffer).
constexpr std::uint32_t largestPayload = 16u * 1024 * 1024;

enum class RecordKind : std::uint16_t {
    start = 1,           // who wrote the recording, and when
    vendorCall = 2,      // a call into a vendor library
    exportCall = 3,      // a call of the host into the plug-in
    streamHeader = 4,    // a live stream's header
    packet = 5,          // a live stream's packet; the record's time is its arrival
    decodedFrame = 6,    // what the decoder said of a frame (never its picture)
    packetsLeftOut = 7,  // packets the full buffer kept out since the last such record
    end = 8,             // the last record: why the recording ended, what it left out
};

// The largest kind a reader knows; it skips records of later kinds whole.
constexpr std::uint16_t lastKnownKind = static_cast<std::uint16_t>(RecordKind::end);

}  // namespace zv::recording
