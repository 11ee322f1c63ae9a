#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "xmlrpc/escape_table.h"
#include "xmlrpc/name_key.h"
#include "xmlrpc/short_copy.h"
#include "xmlrpc/xmlrpc_exception.h"

namespace XmlRpc {

// Broken-down calendar time, field for field the runtime's `tm` record:
// nine 32-bit signed fields in the runtime's order.
struct CalendarTime {
    std::int32_t seconds;
    std::int32_t minutes;
    std::int32_t hours;
    std::int32_t dayOfMonth;  // 1 to 31
    std::int32_t month;       // 0 to 11
    std::int32_t yearsSince1900;
    std::int32_t dayOfWeek;
    std::int32_t dayOfYear;
    std::int32_t daylightSaving;
};
static_assert(sizeof(CalendarTime) == 36, "CalendarTime is nine 32-bit fields");

// Compares member names byte by byte as unsigned bytes, a prefix first
// (B < a < ab < b): negative, zero or positive as left sorts before, with or
// after right.
inline int compareMemberNames(std::string_view left, std::string_view right) {
    // Names are short, so a plain loop beats a call to memcmp.
    const std::size_t common = left.size() < right.size() ? left.size() : right.size();
    for (std::size_t i = 0; i < common; ++i) {
        const auto l = static_cast<unsigned char>(left[i]);
        const auto r = static_cast<unsigned char>(right[i]);
        if (l != r) return l < r ? -1 : 1;
    }
    if (left.size() == right.size()) return 0;
    return left.size() < right.size() ? -1 : 1;
}

// The order of member names above, as a less-than.
struct MemberNameOrder {
    bool operator()(std::string_view left, std::string_view right) const {
        return compareMemberNames(left, right) < 0;
    }
};

// A self-describing variant value; arrays and structs nest to any depth.
// Empty values turn into a struct or an array when a member or an element
// is asked of them.
//
// A value is a record of 16 bytes: its kind, and a text of up to 14 bytes
// held in place or else an 8-byte payload (a scalar, or a pointer to what it
// owns on the heap). A struct keeps its members in one table
// (member_table.h): slots that never move, in few blocks, with an index in
// name order.
class alignas(8) RpcValue {
public:
    enum Type : std::int32_t {
        TypeInvalid = 0,
        TypeBoolean = 1,
        TypeInt = 2,
        TypeLong = 3,
        TypeDouble = 4,
        TypeString = 5,
        TypeDateTime = 6,
        TypeBase64 = 7,
        TypeArray = 8,
        TypeStruct = 9,
    };

    using ValueArray = std::vector<RpcValue>;
    using ByteSequence = std::vector<unsigned char>;

    RpcValue() noexcept : kind(TypeInvalid), textSize(0), body{} {}
    RpcValue(std::int32_t value) noexcept : RpcValue() {
        setPayload(value);
        kind = TypeInt;
    }
    // Copies the bytes before the terminator; a null pointer gives an empty text.
    RpcValue(const char* text)
        : RpcValue(text != nullptr ? std::string_view(text) : std::string_view()) {}
    // These two copy every byte of the text, NUL bytes included.
    RpcValue(std::string_view text) : RpcValue() {
        if (text.size() <= inlineTextBytes)
            takeShortText(text);
        else
            takeText(text);
    }
    RpcValue(const std::string& text) : RpcValue(std::string_view(text)) {}
    // A bool or a floating-point number never becomes an Int silently;
    // use boolean() or float64().
    template <typename T,
              std::enable_if_t<std::is_same_v<T, bool> || std::is_floating_point_v<T>, int> = 0>
    RpcValue(T) = delete;

    RpcValue(const RpcValue& other);
    RpcValue(RpcValue&& other) noexcept : kind(other.kind), textSize(other.textSize) {
        copyBody(other);
        other.kind = TypeInvalid;
        other.textSize = 0;
    }
    // Deep copy. When memory runs out the target is left empty and the
    // allocation failure propagates.
    RpcValue& operator=(const RpcValue& other);
    // Takes the payload; the source is left empty.
    RpcValue& operator=(RpcValue&& other) noexcept {
        if (this != &other) {
            // Detach first: the source may live inside this value.
            RpcValue taken(std::move(other));
            releasePayload();
            kind = taken.kind;
            textSize = taken.textSize;
            copyBody(taken);
            taken.kind = TypeInvalid;
        }
        return *this;
    }
    ~RpcValue() { releasePayload(); }

    // Make this value an Int, or a copy of the text's bytes, in place: the
    // same as assigning RpcValue(value), without a value in between.
    void setInt(std::int32_t value) noexcept {
        releasePayload();
        setPayload(value);
        kind = TypeInt;
        textSize = 0;
    }
    // When memory runs out the value is left as it was.
    void setText(std::string_view text) {
        if (ownsPayload()) {
            replaceOwnedByText(text);
        } else if (text.size() <= inlineTextBytes) {
            takeShortText(text);
        } else {
            takeText(text);
        }
    }

    static RpcValue boolean(bool value);
    static RpcValue int64(std::int64_t value);
    static RpcValue float64(double value);
    static RpcValue dateTime(const CalendarTime& time);
    static RpcValue base64(const void* bytes, std::size_t count);

    Type type() const { return static_cast<Type>(kind); }

    // Releases the payload; the value becomes empty.
    void reset() noexcept {
        releasePayload();
        kind = TypeInvalid;
        textSize = 0;
    }

    // The member's value, inserted empty when absent. An empty value or an
    // empty text first becomes an empty struct.
    RpcValue& member(std::string_view name) { return memberOfKey(MemberName(name)); }
    RpcValue& member(const MemberName& name) { return memberOfKey(name); }
    // The element at index, growing the array to index + 1 elements.
    RpcValue& element(std::int32_t index);
    // Makes the value an array of at least count elements; never shrinks.
    void ensureElements(std::int32_t count);
    // Bytes of a text or base64, elements of an array, members of a struct.
    std::int32_t length() const;

    // The value in the XML-RPC value encoding; empty for an empty value.
    std::string xmlText() const;
    // The bytes of xmlText(), counted without writing; a count past the
    // largest size saturates there. Allocates nothing.
    std::size_t xmlTextLength() const;
    // Writes the xmlTextLength() bytes of xmlText() at `at`, which has room
    // for them, and returns the end; nothing more is written, and nothing is
    // allocated, so the write cannot fail.
    char* writeXmlText(char* at) const;

private:
    class MemberTable;
    // The two passes of the text (xml_text.cpp).
    class TextForm;

    // The 14 bytes after the kind and textSize hold a text in place; else
    // the payload lies in their last 8 (8-byte aligned in the record) and a
    // heap text's size in the 4 before.
    static constexpr std::size_t inlineTextBytes = 14;
    static constexpr std::size_t heapTextSizeAt = 2;
    static constexpr std::size_t payloadAt = 6;
    // textSize of a text: its size when held in place, else textOnHeap, in
    // the low bits, and textEscaped when it holds some of the five escaped
    // bytes (told once, when the text is made, so that writing it is a copy).
    static constexpr std::uint8_t textSizeBits = 0x1F;
    static constexpr std::uint8_t textOnHeap = 0x1F;
    static constexpr std::uint8_t textEscaped = 0x80;
    // Longer texts are refused (they cannot arise on 32 bits).
    static constexpr std::size_t maxTextBytes = 0xFFFFFFFFu;

    template <typename T>
    T payload() const {
        static_assert(sizeof(T) <= 8, "a payload is at most 8 bytes");
        T value;
        std::memcpy(&value, body + payloadAt, sizeof(value));
        return value;
    }
    // Always writes all 8 bytes, which copyBody reads in one piece.
    template <typename T>
    void setPayload(T value) {
        static_assert(sizeof(T) <= 8, "a payload is at most 8 bytes");
        unsigned char word[8] = {};
        std::memcpy(word, &value, sizeof(value));
        std::memcpy(body + payloadAt, word, sizeof(word));
    }
    // Copies the body in the pieces that it is written in: the payload
    // apart from what comes before it.
    void copyBody(const RpcValue& other) {
        std::memcpy(body, other.body, payloadAt);
        std::memcpy(body + payloadAt, other.body + payloadAt, 8);
    }

    // The bytes of a TypeString value.
    std::string_view textBytes() const {
        const unsigned inlineSize = textSize & textSizeBits;
        if (inlineSize != textOnHeap) return {body, inlineSize};
        std::uint32_t size;
        std::memcpy(&size, body + heapTextSizeAt, sizeof(size));
        return {payload<const char*>(), size};
    }
    // Whether a text holds none of the escaped bytes.
    bool textIsPlain() const { return (textSize & textEscaped) == 0; }
    // Whether the payload is a heap object that this value owns.
    bool ownsPayload() const {
        return kind == TypeString ? (textSize & textSizeBits) == textOnHeap : kind >= TypeDateTime;
    }
    void releasePayload() noexcept {
        if (ownsPayload()) releaseOwned();
    }
    // Releases the owned heap object; the fields are left as they are.
    void releaseOwned() noexcept;
    // Makes this empty value a text holding a copy of the bytes.
    void takeText(std::string_view text);
    // setText() over a value that owns a payload. Apart, so that the value
    // it builds is in no frame of setText(): a local record holding an
    // array gives its function clang's stack guard.
    void replaceOwnedByText(std::string_view text);
    // The same for a text of at most inlineTextBytes.
    void takeShortText(std::string_view text) {
        copyFew(body, text.data(), text.size());
        textSize = static_cast<std::uint8_t>(text.size() | (escapeFree(text) ? 0 : textEscaped));
        kind = TypeString;
    }
    // member() with the name's key (name_key.h), made where the name is
    // known. By reference: a name passed by value is copied to the frame,
    // which gives the function clang's stack guard (GCC's has none).
    RpcValue& memberOfKey(const MemberName& name);
    // Makes this value, which is not a struct, an empty struct when it is
    // empty or an empty text; otherwise throws, naming the member.
    void becomeStruct(std::string_view name);
    // Builds a deep copy of other's payload into this empty value.
    void copyFrom(const RpcValue& other);

    std::uint8_t kind;  // a Type
    // For a text: its size when held in place (0 to 14) or textOnHeap, and
    // textEscaped.
    std::uint8_t textSize;
    char body[inlineTextBytes];
};

}  // namespace XmlRpc
