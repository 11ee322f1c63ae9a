#include "xmlrpc/xml_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

#include "core/platform.h"
#include "xmlrpc/member_table.h"
#include "xmlrpc/rpc_value.h"

// Numbers are written with the C99 formatted print ("%lld", full "%f" digits).
static_assert(zv::standardFormattedPrint, "the XML writer needs the C99 formatted print");

namespace XmlRpc {

namespace {

constexpr std::size_t numberBufferSize = 256;
constexpr char base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned groupsPerLine = 18;

// Terminates the buffer of a bounded print and returns the length of the
// text it holds: at most numberBufferSize - 1 characters.
std::size_t printedLength(char* buffer, int printed) {
    buffer[numberBufferSize - 1] = '\0';
    if (printed < 0) {
        buffer[0] = '\0';
        return 0;
    }
    const auto length = static_cast<std::size_t>(printed);
    return length < numberBufferSize ? length : numberBufferSize - 1;
}

// The five characters that are escaped, with their entity references. Every
// escaper below works from this one table.
struct Entity {
    char character;
    std::string_view reference;
};
constexpr Entity entities[] = {
    {'<', "&lt;"}, {'>', "&gt;"}, {'&', "&amp;"}, {'\'', "&apos;"}, {'"', "&quot;"},
};

// For every byte, one more than its place in entities; 0 for a byte that is
// written as it is.
struct EntitySlots {
    unsigned char slot[256] = {};
    constexpr EntitySlots() {
        for (std::size_t i = 0; i < std::size(entities); ++i)
            slot[static_cast<unsigned char>(entities[i].character)] =
                static_cast<unsigned char>(i + 1);
    }
};
constexpr EntitySlots entitySlots;

bool isSpecial(char c) { return entitySlots.slot[static_cast<unsigned char>(c)] != 0; }

// The reference that replaces c; empty for a byte written as it is.
std::string_view entityOf(char c) {
    const unsigned slot = entitySlots.slot[static_cast<unsigned char>(c)];
    return slot != 0 ? entities[slot - 1].reference : std::string_view();
}

void appendEscaped(std::string& out, std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && !isSpecial(text[first])) ++first;
    if (first == text.size()) {
        out.append(text.data(), text.size());
        return;
    }
    out.append(text.data(), first);
    for (std::size_t i = first; i < text.size(); ++i) {
        const std::string_view entity = entityOf(text[i]);
        if (entity.empty())
            out += text[i];
        else
            out.append(entity.data(), entity.size());
    }
}

std::size_t saturatingAdd(std::size_t a, std::size_t b) {
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
    return a > most - b ? most : a + b;
}

std::size_t saturatingMultiply(std::size_t a, std::size_t b) {
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
    return a != 0 && b > most / a ? most : a * b;
}

// Length of text once escaped; saturates rather than wrap.
std::size_t escapedLength(std::string_view text) {
    std::size_t length = text.size();
    for (const char c : text) {
        const std::size_t entityBytes = entityOf(c).size();
        if (entityBytes != 0) length = saturatingAdd(length, entityBytes - 1);
    }
    return length;
}

char* put(char* at, std::string_view piece) {
    if (!piece.empty()) std::memcpy(at, piece.data(), piece.size());
    return at + piece.size();
}

// Writes text escaped at `at`, which has room for escapedLength(text) bytes:
// the unescaped prefix in one step, then byte by byte.
char* putEscaped(char* at, std::string_view text, std::size_t escapedBytes) {
    if (escapedBytes == text.size()) return put(at, text);
    std::size_t first = 0;
    while (!isSpecial(text[first])) ++first;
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

// open, body escaped and close, in one allocation.
std::string enclose(std::string_view open, std::string_view body, std::size_t escapedBytes,
                    std::string_view close) {
    // A length past max_size makes the constructor throw.
    std::string out(saturatingAdd(saturatingAdd(open.size(), escapedBytes), close.size()), '\0');
    char* at = &out[0];
    at = put(at, open);
    at = putEscaped(at, body, escapedBytes);
    put(at, close);
    return out;
}

std::string enclose(std::string_view open, std::string_view body, std::string_view close) {
    return enclose(open, body, body.size(), close);
}

// The text of an array or struct, built child by child.
//
// Nothing is reserved before the first child: its size, times the number of
// children, plus 1/16, is the first estimate, so a homogeneous container
// needs one allocation. When the text must grow later, it grows to what the
// remaining children will likely need at the average so far, but one step
// is capped at 16 times the bytes needed now (or 64 KiB more), so children
// that start large and then shrink cannot cause a runaway reservation.
// Any step grows the text by at least an eighth.
//
// A child text longer than the text so far, with spare room for it, is
// taken over: the text so far is put in front of it, so the larger part is
// moved rather than copied (a root holding one big array is not copied).
class ContainerText {
public:
    ContainerText(std::string_view openText, std::size_t childCount, std::string_view closeText)
        : close(closeText), childrenLeft(childCount) {
        if (childCount == 0) out.reserve(openText.size() + close.size());
        out.append(openText.data(), openText.size());
    }

    // Appends head, then the name escaped, then middle, the child's text and
    // tail; the name is empty for array elements.
    void appendChild(std::string_view head, std::string_view name, std::string_view middle,
                     std::string&& child, std::string_view tail) {
        const std::size_t nameBytes = escapedLength(name);
        const std::size_t before =
            saturatingAdd(saturatingAdd(head.size(), nameBytes), middle.size());
        const std::size_t bytes = saturatingAdd(saturatingAdd(before, child.size()), tail.size());
        childBytes += bytes;
        ++childrenDone;
        --childrenLeft;
        const std::size_t front = saturatingAdd(out.size(), before);
        const std::size_t around = saturatingAdd(saturatingAdd(front, tail.size()), close.size());
        if (child.size() > front && child.capacity() - child.size() >= around) {
            appendPieces(head, name, nameBytes, middle);
            child.insert(0, out);
            out.swap(child);
            out.append(tail.data(), tail.size());
        } else {
            makeRoom(bytes);
            if (before == 0 && tail.empty()) {
                out.append(child);
            } else {
                // Within the room made: no reallocation.
                const std::size_t at = out.size();
                out.resize(at + bytes);
                char* next = &out[at];
                next = put(next, head);
                next = putEscaped(next, name, nameBytes);
                next = put(next, middle);
                next = put(next, child);
                put(next, tail);
            }
        }
    }

    std::string finish() {
        out.append(close.data(), close.size());
        return std::move(out);
    }

private:
    static constexpr std::size_t growthFactor = 16;
    static constexpr std::size_t smallGrowth = std::size_t{64} * 1024;

    void appendPieces(std::string_view head, std::string_view name, std::size_t nameBytes,
                      std::string_view middle) {
        out.append(head.data(), head.size());
        if (nameBytes == name.size())
            out.append(name.data(), name.size());
        else
            appendEscaped(out, name);
        out.append(middle.data(), middle.size());
    }

    void makeRoom(std::size_t bytes) {
        const std::size_t needed = saturatingAdd(out.size(), bytes);
        if (needed <= out.capacity()) return;
        const std::size_t average = childBytes / childrenDone;
        const std::size_t expected = saturatingMultiply(average, childrenLeft);
        const std::size_t projected = saturatingAdd(saturatingAdd(needed, close.size()),
                                                    saturatingAdd(expected, expected / 16));
        // The projection is only a guess: children that shrink (long texts
        // first, short ones after) would have it reserve far more than the
        // text will need, so one step never grows past a bounded multiple.
        const std::size_t scaled = saturatingMultiply(needed, growthFactor);
        const std::size_t padded = saturatingAdd(needed, smallGrowth);
        const std::size_t limit = scaled > padded ? scaled : padded;
        std::size_t target = projected < limit ? projected : limit;
        // Children larger than the average so far must not cause a run of
        // small steps, each copying the whole text.
        const std::size_t geometric = saturatingAdd(needed, needed / 8);
        if (target < geometric) target = geometric;
        if (target > out.max_size()) target = needed;
        out.reserve(target);
    }

    std::string out;
    std::string_view close;
    std::size_t childrenLeft;
    std::size_t childBytes = 0;
    std::size_t childrenDone = 0;
};

constexpr std::string_view memberOpen = "<member><name>";
constexpr std::string_view nameClose = "</name>";
constexpr std::string_view memberClose = "</member>";

std::string arrayText(const RpcValue::ValueArray& elements) {
    ContainerText container("<value><array><data>", elements.size(), "</data></array></value>");
    for (const RpcValue& element : elements)
        container.appendChild({}, {}, {}, element.xmlText(), {});
    return container.finish();
}

std::size_t base64Length(std::size_t count) {
    const std::size_t groups = count / 3 + (count % 3 != 0 ? 1 : 0);
    const std::size_t lineFeeds = (count / 3) / groupsPerLine;
    return saturatingAdd(saturatingMultiply(groups, 4), lineFeeds);
}

}  // namespace

std::size_t escapedSize(std::string_view text) { return escapedLength(text); }

std::string escapeXml(std::string_view text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

void encodeBase64(const unsigned char* bytes, std::size_t count, std::string& out) {
    const std::size_t wanted = saturatingAdd(out.size(), base64Length(count));
    if (wanted <= out.max_size()) out.reserve(wanted);
    unsigned groups = 0;
    std::size_t i = 0;
    for (; count - i >= 3; i += 3) {
        const unsigned b0 = bytes[i];
        const unsigned b1 = bytes[i + 1];
        const unsigned b2 = bytes[i + 2];
        const char quad[4] = {
            base64Alphabet[b0 >> 2],
            base64Alphabet[((b0 & 3u) << 4) + (b1 >> 4)],
            base64Alphabet[((b1 & 15u) << 2) + (b2 >> 6)],
            base64Alphabet[b2 & 63u],
        };
        out.append(quad, 4);
        if (groups == groupsPerLine - 1) {
            out += '\n';
            groups = 0;
        } else {
            ++groups;
        }
    }
    if (count - i == 2) {
        const unsigned b0 = bytes[i];
        const unsigned b1 = bytes[i + 1];
        const char quad[4] = {
            base64Alphabet[b0 >> 2],
            base64Alphabet[((b0 & 3u) << 4) + (b1 >> 4)],
            base64Alphabet[(b1 & 15u) << 2],
            '=',
        };
        out.append(quad, 4);
    } else if (count - i == 1) {
        const unsigned b0 = bytes[i];
        const char quad[4] = {base64Alphabet[b0 >> 2], base64Alphabet[(b0 & 3u) << 4], '=', '='};
        out.append(quad, 4);
    }
}

std::string RpcValue::xmlText() const {
    char buffer[numberBufferSize];
    switch (kind) {
    case TypeInvalid: return std::string();
    case TypeBoolean:
        return std::string(payload.asBoolean != 0 ? "<value><boolean>1</boolean></value>"
                                                  : "<value><boolean>0</boolean></value>");
    case TypeInt: {
        const int printed =
            std::snprintf(buffer, numberBufferSize, "%d", static_cast<int>(payload.asInt));
        return enclose("<value><int>", {buffer, printedLength(buffer, printed)}, "</int></value>");
    }
    case TypeLong: {
        const int printed =
            std::snprintf(buffer, numberBufferSize, "%lld", static_cast<long long>(payload.asLong));
        return enclose("<value><long>", {buffer, printedLength(buffer, printed)},
                       "</long></value>");
    }
    case TypeDouble: {
        // Texts beyond 255 characters (magnitudes past about 1e247) are cut.
        const int printed =
            std::snprintf(buffer, numberBufferSize, doubleTextFormat, payload.asDouble);
        return enclose("<value><double>", {buffer, printedLength(buffer, printed)},
                       "</double></value>");
    }
    case TypeString: {
        const std::string_view text = textBytes();
        return enclose("<value>", text, escapedLength(text), "</value>");
    }
    case TypeDateTime: {
        const CalendarTime& time = *payload.asDateTime;
        // Year and month are widened so that +1900 and +1 cannot overflow;
        // in range the text is that of "%04d%02d%02dT%02d:%02d:%02d".
        const int printed =
            std::snprintf(buffer, numberBufferSize, "%04lld%02lld%02dT%02d:%02d:%02d",
                          static_cast<long long>(time.yearsSince1900) + 1900,
                          static_cast<long long>(time.month) + 1, static_cast<int>(time.dayOfMonth),
                          static_cast<int>(time.hours), static_cast<int>(time.minutes),
                          static_cast<int>(time.seconds));
        return enclose("<value><dateTime.iso8601>", {buffer, printedLength(buffer, printed)},
                       "</dateTime.iso8601></value>");
    }
    case TypeBase64: {
        const ByteSequence& bytes = *payload.asBase64;
        std::string encoded;
        encodeBase64(bytes.data(), bytes.size(), encoded);
        return enclose("<value><base64>", encoded, "</base64></value>");
    }
    case TypeArray: return arrayText(*payload.asArray);
    case TypeStruct: {
        ContainerText container("<value><struct>", payload.asStruct->size(), "</struct></value>");
        for (const MemberTable::Member* member : *payload.asStruct) {
            // The name is escaped as a text is, but written straight into the
            // struct's text: it does not pass through escapeXml.
            container.appendChild(memberOpen, member->name(), nameClose, member->value.xmlText(),
                                  memberClose);
        }
        return container.finish();
    }
    }
    return std::string();
}

}  // namespace XmlRpc
