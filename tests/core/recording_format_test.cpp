// The recording format: what is written reads back, a recording cut short
// reads up to its last whole record, and a changed byte is refused with the
// offset of its record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/recording/crc32.h"
#include "core/recording/record_frame.h"
#include "core/recording/recorded_events.h"
#include "core/recording/recording_reader.h"

namespace {

using namespace zv::recording;

// A recording in memory: the file header, then each appended record.
struct MemoryRecording {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(fileHeaderSize);
    std::vector<std::uint64_t> offsets;

    MemoryRecording() { writeFileHeader(bytes.data()); }

    template <typename Event>
    void append(RecordKind kind, std::uint64_t timeUs, const Event& event) {
        offsets.push_back(bytes.size());
        const std::size_t at = bytes.size();
        bytes.resize(at + recordSize(event));
        ASSERT_EQ(frameRecord(bytes.data() + at, bytes.size() - at, kind, timeUs, event),
                  bytes.size() - at);
    }
};

struct ReadBack {
    std::vector<Record> records;
    std::vector<std::string> payloads;
    ReadStatus status;
    std::uint64_t faultOffset;
};

ReadBack readAll(const std::vector<std::uint8_t>& bytes) {
    MemorySource source(bytes.data(), bytes.size());
    RecordingReader reader(source);
    ReadBack back;
    Record record;
    while ((back.status = reader.next(record)) == ReadStatus::record) {
        back.records.push_back(record);
        back.payloads.emplace_back(reinterpret_cast<const char*>(record.payload), record.size);
    }
    back.faultOffset = reader.faultOffset();
    EXPECT_EQ(reader.next(record), back.status) << "a stopped reader stays stopped";
    return back;
}

MemoryRecording sampleRecording() {
    MemoryRecording recording;
    recording.append(RecordKind::start, 0, Start{"zvPlugin 1.1.0", 1'700'000'000'000'000});
    const std::string filled = std::string("\x01\x00\x02", 3) + std::string(40, 'd');
    const Argument args[] = {
        {"user", ArgKind::signedNumber, -1, 0, {}},
        {"command", ArgKind::unsignedNumber, 0, 0xFFFFFFFFu, {}},
        {"window", ArgKind::address, 0, 0x1234, {}},
        {"fileName", ArgKind::text, 0, 0, "C:\\snap.jpg"},
        {"request", ArgKind::passedRecord, 0, 0, std::string_view("\0\1\2", 3)},
        {"info", ArgKind::filledRecord, 0, 0, filled},
        {"password", ArgKind::withheld, 0, 0, {}},
    };
    recording.append(RecordKind::vendorCall, 10,
                     VendorCall{Library::network, "NET_DVR_Login_V40", -1, true, 7, args, 7});
    recording.append(RecordKind::exportCall, 20, ExportCall{"net_login", 0, args, 2});
    recording.append(RecordKind::streamHeader, 30, StreamData{4, 1, std::string(40, 'h')});
    recording.append(RecordKind::packet, 40, StreamData{4, 2, std::string(3000, 'p')});
    recording.append(RecordKind::decodedFrame, 50, DecodedFrame{3, 704, 576, 40, 3, 25, 608256});
    recording.append(RecordKind::packetsLeftOut, 60, PacketsLeftOut{5, 9});
    recording.append(RecordKind::end, 70, End{EndReason::cap, 9, 1});
    return recording;
}

TEST(RecordingFormatTest, EveryKindReadsBackAsWritten) {
    const MemoryRecording recording = sampleRecording();
    const ReadBack back = readAll(recording.bytes);
    ASSERT_EQ(back.status, ReadStatus::end);
    ASSERT_EQ(back.records.size(), 8u);
    for (std::size_t i = 0; i < back.records.size(); ++i) {
        EXPECT_EQ(back.records[i].offset, recording.offsets[i]);
        EXPECT_EQ(back.records[i].timeUs, i * 10);
    }
    // The records' own payload pointers last only until the next read.
    const auto payload = [&](std::size_t i) {
        return PayloadReader(reinterpret_cast<const std::uint8_t*>(back.payloads[i].data()),
                             back.payloads[i].size());
    };

    Start start;
    ASSERT_TRUE(decode(payload(0), start));
    EXPECT_EQ(start.producer, "zvPlugin 1.1.0");
    EXPECT_EQ(start.wallClockUs, 1'700'000'000'000'000);

    VendorCall call;
    std::vector<Argument> args;
    ASSERT_TRUE(decode(payload(1), call, args));
    EXPECT_EQ(call.function, "NET_DVR_Login_V40");
    EXPECT_EQ(call.result, -1);
    EXPECT_TRUE(call.refused);
    EXPECT_EQ(call.errorCode, 7u);
    ASSERT_EQ(call.argCount, 7u);
    EXPECT_EQ(args[0].signedValue, -1);
    EXPECT_EQ(args[1].unsignedValue, 0xFFFFFFFFu);
    EXPECT_EQ(args[2].kind, ArgKind::address);
    EXPECT_EQ(args[3].bytes, "C:\\snap.jpg");
    EXPECT_EQ(args[4].bytes, std::string_view("\0\1\2", 3));
    EXPECT_EQ(args[5].bytes.size(), 43u);
    EXPECT_EQ(args[6].name, "password");
    EXPECT_EQ(args[6].kind, ArgKind::withheld);

    ExportCall exported;
    ASSERT_TRUE(decode(payload(2), exported, args));
    EXPECT_EQ(exported.function, "net_login");
    EXPECT_EQ(exported.argCount, 2u);

    StreamData packet;
    ASSERT_TRUE(decode(payload(4), packet));
    EXPECT_EQ(packet.playHandle, 4);
    EXPECT_EQ(packet.bytes, std::string(3000, 'p'));

    DecodedFrame frame;
    ASSERT_TRUE(decode(payload(5), frame));
    EXPECT_EQ(frame.width, 704);
    EXPECT_EQ(frame.dataSize, 608256u);

    End end;
    ASSERT_TRUE(decode(payload(7), end));
    EXPECT_EQ(end.reason, EndReason::cap);
    EXPECT_EQ(end.packetsLeftOut, 9u);

    // A payload of another kind, or one cut by a byte, does not decode.
    EXPECT_FALSE(decode(payload(4), frame));
    EXPECT_FALSE(
        decode(PayloadReader(reinterpret_cast<const std::uint8_t*>(back.payloads[1].data()),
                             back.payloads[1].size() - 1),
               call, args));
}

// Every cut point reads the whole records before it and says where it was cut.
TEST(RecordingFormatTest, ACutRecordingReadsUpToItsLastWholeRecord) {
    const MemoryRecording recording = sampleRecording();
    for (std::size_t cut = fileHeaderSize; cut < recording.bytes.size(); ++cut) {
        const std::vector<std::uint8_t> bytes(recording.bytes.begin(),
                                              recording.bytes.begin() + cut);
        const ReadBack back = readAll(bytes);
        std::size_t whole = 0;
        while (whole < recording.offsets.size() && recording.offsets[whole] < cut) ++whole;
        if (whole < recording.offsets.size() && recording.offsets[whole] == cut) {
            ASSERT_EQ(back.status, ReadStatus::end) << "cut at " << cut;
            ASSERT_EQ(back.records.size(), whole);
        } else {
            ASSERT_EQ(back.status, ReadStatus::cutShort) << "cut at " << cut;
            ASSERT_EQ(back.records.size(), whole - 1) << "cut at " << cut;
            ASSERT_EQ(back.faultOffset, recording.offsets[whole - 1]);
        }
    }
}

// Any byte of any record changed: the records before it read, that record is
// refused with its offset.
TEST(RecordingFormatTest, AChangedByteIsRefusedWithItsRecordsOffset) {
    const MemoryRecording recording = sampleRecording();
    for (std::size_t at = fileHeaderSize; at < recording.bytes.size(); ++at) {
        std::vector<std::uint8_t> bytes = recording.bytes;
        bytes[at] ^= 0x20;
        std::size_t record = 0;
        while (record + 1 < recording.offsets.size() && recording.offsets[record + 1] <= at)
            ++record;
        const ReadBack back = readAll(bytes);
        ASSERT_EQ(back.records.size(), record) << "byte " << at;
        // A changed length may reach past the end: then it reads as cut short.
        if (back.status != ReadStatus::cutShort) {
            ASSERT_EQ(back.status, ReadStatus::damaged);
        }
        ASSERT_EQ(back.faultOffset, recording.offsets[record]) << "byte " << at;
    }
}

TEST(RecordingFormatTest, FileHeaderIsCheckedBeforeAnyRecord) {
    MemoryRecording recording = sampleRecording();
    struct Case {
        std::size_t at;
        std::uint8_t value;
        ReadStatus expected;
    };
    const Case cases[] = {
        {0, 'X', ReadStatus::notRecording},  // magic
        {8, 2, ReadStatus::newerVersion},    // version 2
        {8, 0, ReadStatus::damaged},         // version 0
        {10, 20, ReadStatus::damaged},       // header size
        {12, 1, ReadStatus::damaged},        // reserved
    };
    for (const Case& change : cases) {
        std::vector<std::uint8_t> bytes = recording.bytes;
        bytes[change.at] = change.value;
        const ReadBack back = readAll(bytes);
        EXPECT_EQ(back.status, change.expected) << "byte " << change.at;
        EXPECT_TRUE(back.records.empty());
    }
    EXPECT_EQ(readAll({}).status, ReadStatus::notRecording);
}

TEST(RecordingFormatTest, ExplanationNamesTheOffset) {
    MemoryRecording recording = sampleRecording();
    recording.bytes[recording.offsets[3] + 20] ^= 1;
    MemorySource source(recording.bytes.data(), recording.bytes.size());
    RecordingReader reader(source);
    Record record;
    while (reader.next(record) == ReadStatus::record) {}
    EXPECT_EQ(std::string(reader.explain()),
              "damaged record at offset " + std::to_string(recording.offsets[3]));
}

TEST(RecordingFormatTest, ChecksumIsCrc32) {
    EXPECT_EQ(crc32(crcStart, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32(crc32(crcStart, "1234", 4), "56789", 5), 0xCBF43926u);
}

}  // namespace
