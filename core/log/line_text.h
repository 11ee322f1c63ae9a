#pragma once
// One log line, built in a bounded buffer on the caller's stack: plain ASCII.
// Every text goes in escaped, whoever wrote it: control characters, DEL,
// bytes of 128 and above, the backslash and the quotation mark become \xNN,
// so no input can end a line early or forge one, and a quotation mark in a
// line is always one that quoted() put there. A quoted text shows at most
// quotedCap bytes of its escaped form, then its length: "abc"[cut, 900 bytes],
// so that however long the outside texts, the end of the line (a call's
// result and error code) still fits. What does not fit the line is left out
// whole (an escape is never split) and the line then ends with cutMark.
#include <cstddef>
#include <cstdint>

namespace zv::log {

constexpr std::size_t lineCapacity = 1024;  // bytes, the line feed included
constexpr char cutMark[] = " [cut]";
// Escaped bytes of one quoted text at most. No line holds more than two
// outside texts, and the rest of the longest line takes under 300 bytes.
constexpr std::size_t quotedCap = 256;

class LineText {
public:
    LineText() = default;
    LineText(const LineText&) = delete;
    LineText& operator=(const LineText&) = delete;

    LineText& text(const char* bytes);  // a null text writes nothing
    LineText& text(const char* bytes, std::size_t size);
    // In quotation marks, capped at quotedCap; null shows as null without them.
    LineText& quoted(const char* bytes);
    LineText& quoted(const char* bytes, std::size_t size);
    // The first `size` bytes of a text of `fullSize` bytes, which the cut
    // mark names when they are fewer.
    LineText& quoted(const char* bytes, std::size_t size, std::size_t fullSize);
    LineText& number(std::int64_t value);
    LineText& unsignedNumber(std::uint64_t value);
    // Eight or more hexadecimal digits after 0x; null shows as null.
    LineText& address(const void* pointer);
    // A number of exactly `digits` decimal digits, zeros in front.
    LineText& padded(std::uint64_t value, int digits);

    std::size_t size() const { return used; }
    // The time at the start of a line, written over when the line is written.
    char* time() { return buffer; }
    bool wasCut() const { return cut; }
    // The bytes written so far, from offset `from` on.
    const char* data(std::size_t from = 0) const { return buffer + from; }

    // Ends the line with the cut mark (if it was cut) and a line feed, and
    // terminates it. Nothing can be added afterwards.
    void finish();

private:
    // Room for text: the cut mark, the line feed and the terminator stay free.
    static constexpr std::size_t textRoom = lineCapacity - sizeof(cutMark) - 1;

    bool fits(std::size_t count);
    void put(const char* bytes, std::size_t count);
    void putByte(unsigned char byte);
    static std::size_t escapedSize(unsigned char byte);

    char buffer[lineCapacity + 1];
    std::size_t used = 0;
    bool cut = false;
    bool finished = false;
};

}  // namespace zv::log
