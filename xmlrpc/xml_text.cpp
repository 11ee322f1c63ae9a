#include "xmlrpc/xml_text.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include "xmlrpc/rpc_value.h"

// Numbers are written with the C99 formatted print ("%lld", full "%f"
// digits); on mingw that is the runtime's own printf, not msvcrt's.
#if defined(__MINGW32__) && !(defined(__USE_MINGW_ANSI_STDIO) && __USE_MINGW_ANSI_STDIO)
#error "the XML writer needs __USE_MINGW_ANSI_STDIO"
#endif

namespace XmlRpc {

namespace {

constexpr std::size_t numberBufferSize = 256;
constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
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

std::string enclose(std::string_view open, std::string_view body, std::string_view close) {
    std::string out;
    out.reserve(open.size() + body.size() + close.size());
    out.append(open.data(), open.size());
    out.append(body.data(), body.size());
    out.append(close.data(), close.size());
    return out;
}

struct SpecialTable {
    bool special[256] = {};
    constexpr SpecialTable() {
        for (const char c : {'<', '>', '&', '\'', '"'}) {
            special[static_cast<unsigned char>(c)] = true;
        }
    }
};
constexpr SpecialTable specialTable;

bool isSpecial(char c) { return specialTable.special[static_cast<unsigned char>(c)]; }

void appendEscaped(std::string& out, std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && !isSpecial(text[first])) {
        ++first;
    }
    if (first == text.size()) {
        out.append(text.data(), text.size());
        return;
    }
    out.append(text.data(), first);
    for (std::size_t i = first; i < text.size(); ++i) {
        switch (text[i]) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += text[i];
            break;
        }
    }
}

std::size_t saturatingAdd(std::size_t a, std::size_t b) {
    return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

std::size_t saturatingMultiply(std::size_t a, std::size_t b) {
    return a != 0 && b > std::numeric_limits<std::size_t>::max() / a ? std::numeric_limits<std::size_t>::max()
                                                                      : a * b;
}

// The text of an array or struct, built child by child.
//
// When the text must grow, it grows to what the remaining children will
// likely need (the average child so far plus 1/16), so a homogeneous
// container is reallocated only a few times. One growth step is capped at
// 16 times the bytes needed now (or 64 KiB more), so early large children
// cannot cause a runaway reservation.
//
// A child text longer than the text so far, with spare room for it, is
// taken over: the text so far is put in front of it, so the larger part is
// moved rather than copied (a root holding one big array is not copied).
class ContainerText {
public:
    ContainerText(std::string_view open, std::size_t childCount, std::string_view closeText)
        : childrenLeft(childCount), close(closeText) {
        out.reserve(open.size() + close.size());
        out.append(open.data(), open.size());
    }

    // Appends before, the child's text and after.
    void appendChild(std::string_view before, std::string&& child, std::string_view after) {
        const std::size_t bytes = before.size() + child.size() + after.size();
        childBytes += bytes;
        ++childrenDone;
        --childrenLeft;
        const std::size_t head = out.size() + before.size();
        if (child.size() > head && child.capacity() - child.size() >= head + after.size() + close.size()) {
            out.append(before.data(), before.size());
            child.insert(0, out);
            out.swap(child);
        } else {
            makeRoom(bytes);
            out.append(before.data(), before.size());
            out += child;
        }
        out.append(after.data(), after.size());
    }

    std::string finish() {
        out.append(close.data(), close.size());
        return std::move(out);
    }

private:
    static constexpr std::size_t growthFactor = 16;
    static constexpr std::size_t smallGrowth = std::size_t{64} * 1024;

    void makeRoom(std::size_t bytes) {
        const std::size_t needed = saturatingAdd(out.size(), bytes);
        if (needed <= out.capacity()) {
            return;
        }
        const std::size_t average = childBytes / childrenDone;
        const std::size_t expected = saturatingMultiply(average, childrenLeft);
        const std::size_t projected =
            saturatingAdd(saturatingAdd(needed, close.size()), saturatingAdd(expected, expected / 16));
        const std::size_t scaled = saturatingMultiply(needed, growthFactor);
        const std::size_t padded = saturatingAdd(needed, smallGrowth);
        const std::size_t limit = scaled > padded ? scaled : padded;
        std::size_t target = projected < limit ? projected : limit;
        if (target > out.max_size()) {
            target = needed;
        }
        out.reserve(target);
    }

    std::string out;
    std::size_t childrenLeft;
    std::string_view close;
    std::size_t childBytes = 0;
    std::size_t childrenDone = 0;
};

constexpr std::string_view memberOpen = "<member><name>";
constexpr std::string_view nameClose = "</name>";
constexpr std::string_view memberClose = "</member>";

std::string arrayText(const RpcValue::ValueArray& elements) {
    ContainerText container("<value><array><data>", elements.size(), "</data></array></value>");
    for (const RpcValue& element : elements) {
        container.appendChild({}, element.xmlText(), {});
    }
    return container.finish();
}

std::string structText(const RpcValue::ValueStruct& members) {
    ContainerText container("<value><struct>", members.size(), "</struct></value>");
    std::string before;
    for (const auto& [name, value] : members) {
        before.assign(memberOpen.data(), memberOpen.size());
        appendEscaped(before, name);  // escapeXml(name), without a temporary
        before.append(nameClose.data(), nameClose.size());
        container.appendChild(before, value.xmlText(), memberClose);
    }
    return container.finish();
}

std::size_t base64Length(std::size_t count) {
    const std::size_t groups = count / 3 + (count % 3 != 0 ? 1 : 0);
    const std::size_t lineFeeds = (count / 3) / groupsPerLine;
    return saturatingAdd(saturatingMultiply(groups, 4), lineFeeds);
}

} // namespace

std::string escapeXml(std::string_view text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

void encodeBase64(const unsigned char* bytes, std::size_t count, std::string& out) {
    const std::size_t wanted = saturatingAdd(out.size(), base64Length(count));
    if (wanted <= out.max_size()) {
        out.reserve(wanted);
    }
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
    case TypeInvalid:
        return std::string();
    case TypeBoolean:
        return std::string(payload.asBoolean != 0 ? "<value><boolean>1</boolean></value>"
                                                  : "<value><boolean>0</boolean></value>");
    case TypeInt: {
        const int printed = std::snprintf(buffer, numberBufferSize, "%d", static_cast<int>(payload.asInt));
        return enclose("<value><int>", {buffer, printedLength(buffer, printed)}, "</int></value>");
    }
    case TypeLong: {
        const int printed =
            std::snprintf(buffer, numberBufferSize, "%lld", static_cast<long long>(payload.asLong));
        return enclose("<value><long>", {buffer, printedLength(buffer, printed)}, "</long></value>");
    }
    case TypeDouble: {
        // Texts beyond 255 characters (magnitudes past about 1e247) are cut.
        const int printed = std::snprintf(buffer, numberBufferSize, doubleTextFormat, payload.asDouble);
        return enclose("<value><double>", {buffer, printedLength(buffer, printed)}, "</double></value>");
    }
    case TypeString: {
        const std::string& text = *payload.asString;
        std::string out;
        out.reserve(std::string_view("<value></value>").size() + text.size());
        out += "<value>";
        appendEscaped(out, text);
        out += "</value>";
        return out;
    }
    case TypeDateTime: {
        const CalendarTime& time = *payload.asDateTime;
        // Year and month are widened so that +1900 and +1 cannot overflow;
        // in range the text is that of "%04d%02d%02dT%02d:%02d:%02d".
        const int printed = std::snprintf(buffer, numberBufferSize, "%04lld%02lld%02dT%02d:%02d:%02d",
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
    case TypeArray:
        return arrayText(*payload.asArray);
    case TypeStruct:
        return structText(*payload.asStruct);
    }
    return std::string();
}

} // namespace XmlRpc
