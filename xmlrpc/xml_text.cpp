#include "xmlrpc/xml_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/platform.h"
#include "xmlrpc/decimal_digits.h"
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

// The fixed pieces. A piece is copied by its own size, known here, and
// neighbouring pieces that always go together are one piece.
constexpr char valueOpen[] = "<value>";
constexpr char valueClose[] = "</value>";
constexpr char booleanTrue[] = "<value><boolean>1</boolean></value>";
constexpr char booleanFalse[] = "<value><boolean>0</boolean></value>";
constexpr char intOpen[] = "<value><int>";
constexpr char intClose[] = "</int></value>";
constexpr char longOpen[] = "<value><long>";
constexpr char longClose[] = "</long></value>";
constexpr char doubleOpen[] = "<value><double>";
constexpr char doubleClose[] = "</double></value>";
constexpr char dateTimeOpen[] = "<value><dateTime.iso8601>";
constexpr char dateTimeClose[] = "</dateTime.iso8601></value>";
constexpr char base64Open[] = "<value><base64>";
constexpr char base64Close[] = "</base64></value>";
constexpr char arrayOpen[] = "<value><array><data>";
constexpr char arrayClose[] = "</data></array></value>";
constexpr char structOpen[] = "<value><struct>";
constexpr char structClose[] = "</struct></value>";
constexpr char memberOpen[] = "<member><name>";
constexpr char nameClose[] = "</name>";
constexpr char memberClose[] = "</member>";
// A member's name closed together with its value's first piece, and its
// value's last piece together with the member's end.
constexpr char nameCloseIntOpen[] = "</name><value><int>";
constexpr char intCloseMemberClose[] = "</int></value></member>";
constexpr char nameCloseValueOpen[] = "</name><value>";
constexpr char valueCloseMemberClose[] = "</value></member>";
constexpr char emptyMember[] = "</name></member>";

template <std::size_t N>
constexpr std::size_t sizeOf(const char (&)[N]) {
    return N - 1;
}

// Counts are made in 64 bits, where no sum over a tree that fits in memory
// can wrap (each byte of a tree gives at most a few dozen bytes of text),
// and saturate to the largest size only at the end.
using Count = std::uint64_t;

std::size_t saturated(Count count) {
    constexpr std::size_t mostBytes = std::numeric_limits<std::size_t>::max();
    return count > mostBytes ? mostBytes : static_cast<std::size_t>(count);
}

template <std::size_t N>
char* put(char* at, const char (&piece)[N]) {
    std::memcpy(at, piece, N - 1);
    return at + (N - 1);
}

char* put(char* at, std::string_view piece) {
    copyShort(at, piece.data(), piece.size());
    return at + piece.size();
}

// --- escapes -------------------------------------------------------------

// The reference that replaces c; empty for a byte written as it is.
std::string_view entityOf(char c) {
    const unsigned slot = entitySlots.slot[static_cast<unsigned char>(c)];
    return slot != 0 ? entities[slot - 1].reference : std::string_view();
}

// Size of text once escaped.
Count escapedLength(std::string_view text) {
    Count added = 0;
    for (const char c : text) added += entitySlots.added[static_cast<unsigned char>(c)];
    return text.size() + added;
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

Count base64Length(std::size_t count) {
    const Count groups = count / 3 + (count % 3 != 0 ? 1 : 0);
    const Count lineFeeds = (count / 3) / groupsPerLine;
    return groups * 4 + lineFeeds;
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

// For each bit length of a 32-bit magnitude, the number whose sum with the
// magnitude holds its count of decimal digits in the upper half: a range of
// one bit length holds at most one power of ten, and reaching it carries.
struct DigitSteps {
    std::uint64_t step[32] = {};
    constexpr DigitSteps() {
        for (int highBit = 0; highBit < 32; ++highBit) {
            const std::uint64_t low = std::uint64_t{1} << highBit;
            const std::uint64_t high = (low << 1) - 1;
            std::uint64_t digits = 1;
            std::uint64_t power = 10;
            while (power <= low) {
                ++digits;
                power *= 10;
            }
            step[highBit] = power <= high ? ((digits + 1) << 32) - power : digits << 32;
        }
    }
};
constexpr DigitSteps digitSteps;

std::size_t digitCount(std::uint32_t magnitude) {
    const int highBit = 31 - __builtin_clz(magnitude | 1u);
    return static_cast<std::size_t>((magnitude + digitSteps.step[highBit]) >> 32);
}

// Digits of an integer, with its sign: the bytes of "%d" and "%lld".
std::size_t decimalLength(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return value < 0 ? 1 + digitCount(0 - bits) : digitCount(bits);
}

std::size_t decimalLength(std::int64_t value) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    std::size_t sign = 0;
    if (value < 0) {
        magnitude = 0 - magnitude;
        sign = 1;
    }
    if (magnitude <= 0xFFFFFFFFu) return sign + digitCount(static_cast<std::uint32_t>(magnitude));
    // 10^19 bounds every magnitude, so the bound never wraps.
    std::size_t length = 10;
    for (std::uint64_t bound = 10000000000u; magnitude >= bound; bound *= 10) ++length;
    return sign + length;
}

char* putDecimal(char* at, std::int64_t value) {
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

constexpr std::size_t memberPieces = sizeOf(memberOpen) + sizeOf(nameClose) + sizeOf(memberClose);
static_assert(sizeOf(nameCloseIntOpen) == sizeOf(nameClose) + sizeOf(intOpen) &&
                  sizeOf(intCloseMemberClose) == sizeOf(intClose) + sizeOf(memberClose) &&
                  sizeOf(nameCloseValueOpen) == sizeOf(nameClose) + sizeOf(valueOpen) &&
                  sizeOf(valueCloseMemberClose) == sizeOf(valueClose) + sizeOf(memberClose) &&
                  sizeOf(emptyMember) == sizeOf(nameClose) + sizeOf(memberClose),
              "joined pieces are their parts");

}  // namespace

// The counting and the writing of each kind. A struct's members of the
// kinds a catalogue row holds are counted and written in its own loop,
// without a call a member.
class RpcValue::TextForm {
public:
    static Count length(const RpcValue& value) {
        switch (value.type()) {
        case TypeInvalid: return 0;
        case TypeBoolean: return sizeOf(booleanTrue);
        case TypeInt: return intLength(value);
        case TypeLong:
            return sizeOf(longOpen) + decimalLength(value.payload<std::int64_t>()) +
                   sizeOf(longClose);
        case TypeDouble: return doubleLength(value);
        case TypeString: return textLength(value);
        case TypeDateTime: return dateTimeLength(value);
        case TypeBase64:
            return sizeOf(base64Open) + base64Length(value.payload<ByteSequence*>()->size()) +
                   sizeOf(base64Close);
        case TypeArray: {
            Count length = sizeOf(arrayOpen) + sizeOf(arrayClose);
            for (const RpcValue& element : *value.payload<ValueArray*>())
                length += TextForm::length(element);
            return length;
        }
        case TypeStruct: return structLength(*value.payload<MemberTable*>());
        }
        return 0;
    }

    static char* write(char* at, const RpcValue& value) {
        switch (value.type()) {
        case TypeInvalid: return at;
        case TypeBoolean:
            return put(at, value.payload<unsigned char>() != 0 ? booleanTrue : booleanFalse);
        case TypeInt:
            at = put(at, intOpen);
            at = putDecimal(at, value.payload<std::int32_t>());
            return put(at, intClose);
        case TypeLong:
            at = put(at, longOpen);
            at = putDecimal(at, value.payload<std::int64_t>());
            return put(at, longClose);
        case TypeDouble: return putDouble(at, value);
        case TypeString:
            at = put(at, valueOpen);
            at = putText(at, value);
            return put(at, valueClose);
        case TypeDateTime: return putDateTime(at, value);
        case TypeBase64: {
            const ByteSequence& bytes = *value.payload<ByteSequence*>();
            at = put(at, base64Open);
            at = putBase64(at, bytes.data(), bytes.size());
            return put(at, base64Close);
        }
        case TypeArray:
            at = put(at, arrayOpen);
            for (const RpcValue& element : *value.payload<ValueArray*>()) at = write(at, element);
            return put(at, arrayClose);
        case TypeStruct: return writeStruct(at, *value.payload<MemberTable*>());
        }
        return at;
    }

private:
    using Name = MemberTable::Name;

    // The printed kinds, apart, so that their buffer is not in the frame of
    // every value's call.
    [[gnu::noinline]] static Count doubleLength(const RpcValue& value) {
        NumberBuffer buffer;
        return sizeOf(doubleOpen) + printDouble(buffer, value.payload<double>()).size() +
               sizeOf(doubleClose);
    }
    [[gnu::noinline]] static Count dateTimeLength(const RpcValue& value) {
        NumberBuffer buffer;
        return sizeOf(dateTimeOpen) +
               printDateTime(buffer, *value.payload<CalendarTime*>()).size() +
               sizeOf(dateTimeClose);
    }
    [[gnu::noinline]] static char* putDouble(char* at, const RpcValue& value) {
        NumberBuffer buffer;
        at = put(at, doubleOpen);
        at = put(at, printDouble(buffer, value.payload<double>()));
        return put(at, doubleClose);
    }
    [[gnu::noinline]] static char* putDateTime(char* at, const RpcValue& value) {
        NumberBuffer buffer;
        at = put(at, dateTimeOpen);
        at = put(at, printDateTime(buffer, *value.payload<CalendarTime*>()));
        return put(at, dateTimeClose);
    }

    static char* putText(char* at, const RpcValue& value) {
        const std::string_view text = value.textBytes();
        if (!value.textIsPlain()) return putEscaped(at, text);
        if (text.size() <= inlineTextBytes) {
            copyFew(at, text.data(), text.size());
            return at + text.size();
        }
        std::memcpy(at, text.data(), text.size());
        return at + text.size();
    }

    static Count intLength(const RpcValue& value) {
        return sizeOf(intOpen) + decimalLength(value.payload<std::int32_t>()) + sizeOf(intClose);
    }

    static Count textLength(const RpcValue& value) {
        const std::string_view text = value.textBytes();
        return sizeOf(valueOpen) + (value.textIsPlain() ? text.size() : escapedLength(text)) +
               sizeOf(valueClose);
    }

    // The size of a name that holds escaped bytes, once escaped. The name
    // comes in its fields, in registers: a Name passed whole would be built
    // in memory at every member, as clang does, on the way to this rare call.
    [[gnu::noinline]] static Count escapedNameLength(std::uint64_t key, const char* held,
                                                     std::size_t size) {
        char buffer[MemberTable::shortName];
        return escapedLength(Name{key, held, size, false}.bytes(buffer));
    }

    // Writes a name that holds escaped bytes, escaped as a text is: straight
    // into the struct's text, not through escapeXml.
    [[gnu::noinline]] static char* putEscapedName(char* at, std::uint64_t key, const char* held,
                                                  std::size_t size) {
        char buffer[MemberTable::shortName];
        return putEscaped(at, Name{key, held, size, false}.bytes(buffer));
    }

    static Count structLength(const MemberTable& members) {
        const Count ends = sizeOf(structOpen) + sizeOf(structClose);
        // Each loop's body is forced inline, where its count or end stays in
        // a register: clang would leave it a call a member.
        return members.fold(
            ends, [](Count length, const Name& name,
                     const RpcValue& value) __attribute__((always_inline)) {
                length +=
                    memberPieces +
                    (name.plain ? name.size : escapedNameLength(name.key, name.held, name.size));
                switch (value.type()) {
                case TypeInt: return length + intLength(value);
                case TypeString: return length + textLength(value);
                default: return length + TextForm::length(value);
                }
            });
    }

    static char* putName(char* at, const Name& name) {
        if (!name.plain) return putEscapedName(at, name.key, name.held, name.size);
        if (name.held != nullptr) {
            std::memcpy(at, name.held, name.size);
            return at + name.size;
        }
        // A short name is the key's bytes, stored whole: "</name>" and at
        // least "</member>" follow it in the text, so the bytes past the
        // name stay inside the text and are written over next.
        const std::uint64_t bytes = keyBytes(name.key);
        std::memcpy(at, &bytes, sizeof(bytes));
        return at + name.size;
    }

    static char* writeStruct(char* at, const MemberTable& members) {
        at = put(at, structOpen);
        at = members.fold(
            at,
            [](char* at, const Name& name, const RpcValue& value) __attribute__((always_inline)) {
                at = put(at, memberOpen);
                at = putName(at, name);
                switch (value.type()) {
                case TypeInvalid: at = put(at, emptyMember); break;
                case TypeInt:
                    at = put(at, nameCloseIntOpen);
                    at = putDecimal(at, value.payload<std::int32_t>());
                    at = put(at, intCloseMemberClose);
                    break;
                case TypeString:
                    at = put(at, nameCloseValueOpen);
                    at = putText(at, value);
                    at = put(at, valueCloseMemberClose);
                    break;
                default:
                    at = put(at, nameClose);
                    at = write(at, value);
                    at = put(at, memberClose);
                    break;
                }
                return at;
            });
        return put(at, structClose);
    }
};

std::string escapeXml(std::string_view text) {
    // A length past max_size makes the constructor throw.
    std::string out(saturated(escapedLength(text)), '\0');
    if (!out.empty()) putEscaped(&out[0], text);
    return out;
}

void encodeBase64(const unsigned char* bytes, std::size_t count, std::string& out) {
    const std::size_t at = out.size();
    out.resize(saturated(at + base64Length(count)));  // throws past max_size
    putBase64(&out[0] + at, bytes, count);
}

std::string RpcValue::xmlText() const {
    // A length past max_size (a saturated count among them) makes the
    // constructor throw.
    std::string text(xmlTextLength(), '\0');
    if (!text.empty()) writeXmlText(&text[0]);
    return text;
}

std::size_t RpcValue::xmlTextLength() const { return saturated(TextForm::length(*this)); }

char* RpcValue::writeXmlText(char* at) const { return TextForm::write(at, *this); }

}  // namespace XmlRpc
