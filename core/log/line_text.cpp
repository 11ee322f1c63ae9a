#include "core/log/line_text.h"

#include <cstring>

namespace zv::log {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

bool needsEscape(unsigned char byte) {
    return byte < 0x20 || byte >= 0x7F || byte == '\\' || byte == '"';
}

}  // namespace

bool LineText::fits(std::size_t count) {
    if (cut || finished) return false;
    if (used + count <= textRoom) return true;
    cut = true;
    return false;
}

void LineText::put(const char* bytes, std::size_t count) {
    if (!fits(count)) return;
    std::memcpy(buffer + used, bytes, count);
    used += count;
}

std::size_t LineText::escapedSize(unsigned char byte) { return needsEscape(byte) ? 4 : 1; }

void LineText::putByte(unsigned char byte) {
    if (!needsEscape(byte)) {
        const char plain = static_cast<char>(byte);
        put(&plain, 1);
        return;
    }
    const char escape[4] = {'\\', 'x', hexDigits[byte >> 4], hexDigits[byte & 0xF]};
    put(escape, sizeof escape);
}

LineText& LineText::text(const char* bytes) {
    if (bytes == nullptr) return *this;
    for (const char* p = bytes; *p != '\0' && !cut; ++p) putByte(static_cast<unsigned char>(*p));
    return *this;
}

LineText& LineText::text(const char* bytes, std::size_t size) {
    if (bytes == nullptr) return *this;
    for (std::size_t i = 0; i < size && !cut; ++i) putByte(static_cast<unsigned char>(bytes[i]));
    return *this;
}

LineText& LineText::quoted(const char* bytes) {
    return quoted(bytes, bytes != nullptr ? std::strlen(bytes) : 0);
}

LineText& LineText::quoted(const char* bytes, std::size_t size) {
    return quoted(bytes, size, size);
}

LineText& LineText::quoted(const char* bytes, std::size_t size, std::size_t fullSize) {
    if (bytes == nullptr) {
        put("null", 4);
        return *this;
    }
    put("\"", 1);
    std::size_t shown = 0;
    std::size_t escaped = 0;
    for (; shown < size && !cut; ++shown) {
        const unsigned char byte = static_cast<unsigned char>(bytes[shown]);
        escaped += escapedSize(byte);
        if (escaped > quotedCap) break;
        putByte(byte);
    }
    put("\"", 1);
    if (shown < fullSize) text("[cut, ").unsignedNumber(fullSize).text(" bytes]");
    return *this;
}

LineText& LineText::unsignedNumber(std::uint64_t value) {
    char digits[20];
    std::size_t count = 0;
    do {
        digits[sizeof digits - ++count] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    put(digits + sizeof digits - count, count);
    return *this;
}

LineText& LineText::number(std::int64_t value) {
    if (value >= 0) return unsignedNumber(static_cast<std::uint64_t>(value));
    // The magnitude of the most negative value does not fit its own type.
    const std::uint64_t magnitude = ~static_cast<std::uint64_t>(value) + 1;
    char sign[21];
    sign[0] = '-';
    std::size_t count = 0;
    std::uint64_t rest = magnitude;
    do {
        ++count;
        rest /= 10;
    } while (rest != 0);
    rest = magnitude;
    for (std::size_t i = count; i > 0; --i) {
        sign[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    put(sign, count + 1);
    return *this;
}

LineText& LineText::padded(std::uint64_t value, int digits) {
    char text[20];
    if (digits < 1 || digits > static_cast<int>(sizeof text)) return unsignedNumber(value);
    for (int i = digits - 1; i >= 0; --i) {
        text[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    put(text, static_cast<std::size_t>(digits));
    return *this;
}

LineText& LineText::address(const void* pointer) {
    if (pointer == nullptr) {
        put("null", 4);
        return *this;
    }
    auto value = reinterpret_cast<std::uintptr_t>(pointer);
    char text[2 + 2 * sizeof value];
    std::size_t count = 0;
    do {
        text[sizeof text - ++count] = hexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0 || count < 8);
    text[sizeof text - ++count] = 'x';
    text[sizeof text - ++count] = '0';
    put(text + sizeof text - count, count);
    return *this;
}

void LineText::finish() {
    if (finished) return;
    if (cut) {
        std::memcpy(buffer + used, cutMark, sizeof cutMark - 1);
        used += sizeof cutMark - 1;
    }
    buffer[used++] = '\n';
    buffer[used] = '\0';
    finished = true;
}

}  // namespace zv::log
