#include "xmlrpc/xml_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

#include "core/platform.h"
#include "xmlrpc/member_table.h"
#include "xmlrpc/rpc_value.h"
#include "xmlrpc/short_copy.h"

// Doubles and date-times are written with the C99 formatted print (full
// "%f" digits, "%lld").
static_assert(zv::standardFormattedPrint, "the XML writer needs the C99 formatted print");

// The text is made in two passes over the tree, one that counts its bytes
// and one that writes them into room of exactly that size; the writing pass
// allocates nothing. Every piece is counted and written by the same rule, so
// the two passes agree byte for byte.

namespace XmlRpc {

namespace {

constexpr std::string_view valueOpen = "<value>";
constexpr std::string_view valueClose = "</value>";
constexpr std::string_view booleanTrue = "<value><boolean>1</boolean></value>";
constexpr std::string_view booleanFalse = "<value><boolean>0</boolean></value>";
constexpr std::string_view intOpen = "<value><int>";
constexpr std::string_view intClose = "</int></value>";
constexpr std::string_view longOpen = "<value><long>";
constexpr std::string_view longClose = "</long></value>";
constexpr std::string_view doubleOpen = "<value><double>";
constexpr std::string_view doubleClose = "</double></value>";
constexpr std::string_view dateTimeOpen = "<value><dateTime.iso8601>";
constexpr std::string_view dateTimeClose = "</dateTime.iso8601></value>";
constexpr std::string_view base64Open = "<value><base64>";
constexpr std::string_view base64Close = "</base64></value>";
constexpr std::string_view arrayOpen = "<value><array><data>";
constexpr std::string_view arrayClose = "</data></array></value>";
constexpr std::string_view structOpen = "<value><struct>";
constexpr std::string_view structClose = "</struct></value>";
constexpr std::string_view memberOpen = "<member><name>";
constexpr std::string_view nameClose = "</name>";
constexpr std::string_view memberClose = "</member>";

constexpr std::size_t mostBytes = std::numeric_limits<std::size_t>::max();

std::size_t saturatingAdd(std::size_t a, std::size_t b) {
    return a > mostBytes - b ? mostBytes : a + b;
}

std::size_t saturatingMultiply(std::size_t a, std::size_t b) {
    return a != 0 && b > mostBytes / a ? mostBytes : a * b;
}

char* put(char* at, std::string_view piece) {
    copyShort(at, piece.data(), piece.size());
    return at + piece.size();
}

// --- escapes -------------------------------------------------------------

// The five characters that are escaped, with their entity references. Every
// escaper below works from this one table.
struct Entity {
    char character;
    std::string_view reference;
};
constexpr Entity entities[] = {
    {'<', "&lt;"}, {'>', "&gt;"}, {'&', "&amp;"}, {'\'', "&apos;"}, {'"', "&quot;"},
};
constexpr std::size_t longestEntity = 6;

// For every byte, one more than its place in entities (0 for a byte that is
// written as it is), and the bytes its escape adds.
struct EntitySlots {
    unsigned char slot[256] = {};
    unsigned char added[256] = {};
    constexpr EntitySlots() {
        for (std::size_t i = 0; i < std::size(entities); ++i) {
            const auto c = static_cast<unsigned char>(entities[i].character);
            slot[c] = static_cast<unsigned char>(i + 1);
            added[c] = static_cast<unsigned char>(entities[i].reference.size() - 1);
        }
    }
};
constexpr EntitySlots entitySlots;

bool isSpecial(char c) { return entitySlots.slot[static_cast<unsigned char>(c)] != 0; }

// The reference that replaces c; empty for a byte written as it is.
std::string_view entityOf(char c) {
    const unsigned slot = entitySlots.slot[static_cast<unsigned char>(c)];
    return slot != 0 ? entities[slot - 1].reference : std::string_view();
}

// Size of text once escaped; saturates rather than wrap.
std::size_t escapedLength(std::string_view text) {
    std::size_t added = 0;
    if (text.size() <= mostBytes / longestEntity) {
        // At most longestEntity bytes a byte: no sum below can wrap.
        for (const char c : text) added += entitySlots.added[static_cast<unsigned char>(c)];
        return text.size() + added;
    }
    std::size_t length = text.size();
    for (const char c : text)
        length = saturatingAdd(length, entitySlots.added[static_cast<unsigned char>(c)]);
    return length;
}

// Writes text escaped: the unescaped prefix in one step, then byte by byte.
char* putEscaped(char* at, std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && !isSpecial(text[first])) ++first;
    at = put(at, text.substr(0, first));
    for (const char c : text.substr(first)) {
        const std::string_view entity = entityOf(c);
        if (entity.empty())
            *at++ = c;
        else
            at = put(at, entity);
    }
    return at;
}

// --- base64 --------------------------------------------------------------

constexpr char base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned groupsPerLine = 18;

std::size_t base64Length(std::size_t count) {
    const std::size_t groups = count / 3 + (count % 3 != 0 ? 1 : 0);
    const std::size_t lineFeeds = (count / 3) / groupsPerLine;
    return saturatingAdd(saturatingMultiply(groups, 4), lineFeeds);
}

// Writes the base64Length(count) characters of the bytes.
char* putBase64(char* at, const unsigned char* bytes, std::size_t count) {
    unsigned groups = 0;
    std::size_t i = 0;
    for (; count - i >= 3; i += 3) {
        const unsigned b0 = bytes[i];
        const unsigned b1 = bytes[i + 1];
        const unsigned b2 = bytes[i + 2];
        *at++ = base64Alphabet[b0 >> 2];
        *at++ = base64Alphabet[((b0 & 3u) << 4) + (b1 >> 4)];
        *at++ = base64Alphabet[((b1 & 15u) << 2) + (b2 >> 6)];
        *at++ = base64Alphabet[b2 & 63u];
        if (groups == groupsPerLine - 1) {
            *at++ = '\n';
            groups = 0;
        } else {
            ++groups;
        }
    }
    if (count - i == 2) {
        const unsigned b0 = bytes[i];
        const unsigned b1 = bytes[i + 1];
        *at++ = base64Alphabet[b0 >> 2];
        *at++ = base64Alphabet[((b0 & 3u) << 4) + (b1 >> 4)];
        *at++ = base64Alphabet[(b1 & 15u) << 2];
        *at++ = '=';
    } else if (count - i == 1) {
        const unsigned b0 = bytes[i];
        *at++ = base64Alphabet[b0 >> 2];
        *at++ = base64Alphabet[(b0 & 3u) << 4];
        *at++ = '=';
        *at++ = '=';
    }
    return at;
}

// --- numbers -------------------------------------------------------------

// Digits of an integer, with its sign: the bytes of "%d" and "%lld".
std::size_t decimalLength(std::int64_t value) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    std::size_t length = 1;
    if (value < 0) {
        magnitude = 0 - magnitude;
        length = 2;
    }
    // 10^19 bounds every magnitude, so the bound never wraps.
    for (std::uint64_t bound = 10; magnitude >= bound; bound *= 10) ++length;
    return length;
}

template <typename Integer>
char* putDecimal(char* at, Integer value) {
    return std::to_chars(at, at + decimalLength(value), value).ptr;
}

// Doubles and date-times are printed with the bounded formatted print into
// a buffer of this size: a text longer than 255 characters is cut there.
constexpr std::size_t numberBufferSize = 256;
using NumberBuffer = char[numberBufferSize];

// Terminates the buffer of a bounded print and returns the length of the
// text it holds: at most numberBufferSize - 1 characters.
std::size_t printedLength(NumberBuffer& buffer, int printed) {
    buffer[numberBufferSize - 1] = '\0';
    if (printed < 0) {
        buffer[0] = '\0';
        return 0;
    }
    const auto length = static_cast<std::size_t>(printed);
    return length < numberBufferSize ? length : numberBufferSize - 1;
}

std::string_view printDouble(NumberBuffer& buffer, double value) {
    // Texts beyond 255 characters (magnitudes past about 1e247) are cut.
    const int printed = std::snprintf(buffer, numberBufferSize, doubleTextFormat, value);
    return {buffer, printedLength(buffer, printed)};
}

std::string_view printDateTime(NumberBuffer& buffer, const CalendarTime& time) {
    // Year and month are widened so that +1900 and +1 cannot overflow; in
    // range the text is that of "%04d%02d%02dT%02d:%02d:%02d".
    const int printed = std::snprintf(
        buffer, numberBufferSize, "%04lld%02lld%02dT%02d:%02d:%02d",
        static_cast<long long>(time.yearsSince1900) + 1900, static_cast<long long>(time.month) + 1,
        static_cast<int>(time.dayOfMonth), static_cast<int>(time.hours),
        static_cast<int>(time.minutes), static_cast<int>(time.seconds));
    return {buffer, printedLength(buffer, printed)};
}

constexpr std::size_t memberPieces = memberOpen.size() + nameClose.size() + memberClose.size();

}  // namespace

bool escapeFree(std::string_view text) {
    for (const char c : text)
        if (isSpecial(c)) return false;
    return true;
}

std::string escapeXml(std::string_view text) {
    // A length past max_size makes the constructor throw.
    std::string out(escapedLength(text), '\0');
    if (!out.empty()) putEscaped(&out[0], text);
    return out;
}

void encodeBase64(const unsigned char* bytes, std::size_t count, std::string& out) {
    const std::size_t at = out.size();
    out.resize(saturatingAdd(at, base64Length(count)));  // throws past max_size
    putBase64(&out[0] + at, bytes, count);
}

std::string RpcValue::xmlText() const {
    // A length past max_size (a saturated count among them) makes the
    // constructor throw.
    std::string text(xmlTextLength(), '\0');
    if (!text.empty()) writeXmlText(&text[0]);
    return text;
}

std::size_t RpcValue::xmlTextLength() const {
    switch (type()) {
    case TypeInvalid: return 0;
    case TypeBoolean: return booleanTrue.size();
    case TypeInt: return intOpen.size() + decimalLength(payload<std::int32_t>()) + intClose.size();
    case TypeLong:
        return longOpen.size() + decimalLength(payload<std::int64_t>()) + longClose.size();
    case TypeDouble: {
        NumberBuffer buffer;
        return doubleOpen.size() + printDouble(buffer, payload<double>()).size() +
               doubleClose.size();
    }
    case TypeString:
        return saturatingAdd(valueOpen.size() + valueClose.size(), escapedLength(textBytes()));
    case TypeDateTime: {
        NumberBuffer buffer;
        return dateTimeOpen.size() + printDateTime(buffer, *payload<CalendarTime*>()).size() +
               dateTimeClose.size();
    }
    case TypeBase64:
        return saturatingAdd(base64Open.size() + base64Close.size(),
                             base64Length(payload<ByteSequence*>()->size()));
    case TypeArray: {
        std::size_t length = arrayOpen.size() + arrayClose.size();
        for (const RpcValue& element : *payload<ValueArray*>())
            length = saturatingAdd(length, element.xmlTextLength());
        return length;
    }
    case TypeStruct: {
        std::size_t length = structOpen.size() + structClose.size();
        const MemberTable& members = *payload<MemberTable*>();
        for (std::size_t i = 0; i < members.size(); ++i) {
            const MemberTable::Member& member = members.at(i);
            const std::string_view name = member.name();
            const std::size_t nameBytes = member.nameIsPlain() ? name.size() : escapedLength(name);
            length = saturatingAdd(length, saturatingAdd(memberPieces, nameBytes));
            length = saturatingAdd(length, member.value.xmlTextLength());
        }
        return length;
    }
    }
    return 0;
}

char* RpcValue::writeXmlText(char* at) const {
    switch (type()) {
    case TypeInvalid: return at;
    case TypeBoolean: return put(at, payload<unsigned char>() != 0 ? booleanTrue : booleanFalse);
    case TypeInt:
        at = put(at, intOpen);
        at = putDecimal(at, payload<std::int32_t>());
        return put(at, intClose);
    case TypeLong:
        at = put(at, longOpen);
        at = putDecimal(at, payload<std::int64_t>());
        return put(at, longClose);
    case TypeDouble: {
        NumberBuffer buffer;
        at = put(at, doubleOpen);
        at = put(at, printDouble(buffer, payload<double>()));
        return put(at, doubleClose);
    }
    case TypeString:
        at = put(at, valueOpen);
        at = putEscaped(at, textBytes());
        return put(at, valueClose);
    case TypeDateTime: {
        NumberBuffer buffer;
        at = put(at, dateTimeOpen);
        at = put(at, printDateTime(buffer, *payload<CalendarTime*>()));
        return put(at, dateTimeClose);
    }
    case TypeBase64: {
        const ByteSequence& bytes = *payload<ByteSequence*>();
        at = put(at, base64Open);
        at = putBase64(at, bytes.data(), bytes.size());
        return put(at, base64Close);
    }
    case TypeArray:
        at = put(at, arrayOpen);
        for (const RpcValue& element : *payload<ValueArray*>()) at = element.writeXmlText(at);
        return put(at, arrayClose);
    case TypeStruct:
        at = put(at, structOpen);
        const MemberTable& members = *payload<MemberTable*>();
        for (std::size_t i = 0; i < members.size(); ++i) {
            // The name is escaped as a text is, but written straight into
            // the struct's text: it does not pass through escapeXml.
            const MemberTable::Member& member = members.at(i);
            const std::string_view name = member.name();
            at = put(at, memberOpen);
            at = member.nameIsPlain() ? put(at, name) : putEscaped(at, name);
            at = put(at, nameClose);
            at = member.value.writeXmlText(at);
            at = put(at, memberClose);
        }
        return put(at, structClose);
    }
    return at;
}

}  // namespace XmlRpc
