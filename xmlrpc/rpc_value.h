#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "xmlrpc/member_storage.h"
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

// Orders member names byte by byte as unsigned bytes, a prefix first
// (B < a < ab < b). Transparent, so lookups need no std::string.
struct MemberNameOrder {
    using is_transparent = void;
    bool operator()(std::string_view left, std::string_view right) const;
};

// A self-describing variant value; arrays and structs nest to any depth.
// Empty values turn into a struct or an array when a member or an element
// is asked of them.
class RpcValue {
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
    using ValueStruct = std::map<std::string, RpcValue, MemberNameOrder,
                                 MemberAllocator<std::pair<const std::string, RpcValue>>>;
    using ByteSequence = std::vector<unsigned char>;

    RpcValue() noexcept : kind(TypeInvalid) { payload.asLong = 0; }
    RpcValue(std::int32_t value) : kind(TypeInt) {
        payload.asLong = 0;
        payload.asInt = value;
    }
    // Copies the bytes before the terminator; a null pointer gives an empty text.
    RpcValue(const char* text);
    // These two copy every byte of the text, NUL bytes included.
    RpcValue(std::string_view text);
    RpcValue(const std::string& text) : RpcValue(std::string_view(text)) {}
    // A bool or a floating-point number never becomes an Int silently;
    // use boolean() or float64().
    template <typename T,
              std::enable_if_t<std::is_same_v<T, bool> || std::is_floating_point_v<T>, int> = 0>
    RpcValue(T) = delete;

    RpcValue(const RpcValue& other);
    RpcValue(RpcValue&& other) noexcept;
    // Deep copy. When memory runs out the target is left empty and the
    // allocation failure propagates.
    RpcValue& operator=(const RpcValue& other);
    // Takes the payload; the source is left empty.
    RpcValue& operator=(RpcValue&& other) noexcept;
    ~RpcValue() { reset(); }

    static RpcValue boolean(bool value);
    static RpcValue int64(std::int64_t value);
    static RpcValue float64(double value);
    static RpcValue dateTime(const CalendarTime& time);
    static RpcValue base64(const void* bytes, std::size_t count);

    Type type() const { return kind; }

    // Releases the payload; the value becomes empty.
    void reset() noexcept;

    // The member's value, inserted empty when absent. An empty value or an
    // empty text first becomes an empty struct.
    RpcValue& member(std::string_view name);
    // The element at index, growing the array to index + 1 elements.
    RpcValue& element(std::int32_t index);
    // Makes the value an array of at least count elements; never shrinks.
    void ensureElements(std::int32_t count);
    // Bytes of a text or base64, elements of an array, members of a struct.
    std::int32_t length() const;

    // The value in the XML-RPC value encoding; empty for an empty value.
    std::string xmlText() const;

private:
    class MemberMap;

    union Payload {
        unsigned char asBoolean;
        std::int32_t asInt;
        std::int64_t asLong;
        double asDouble;
        std::string* asString;
        CalendarTime* asDateTime;
        ByteSequence* asBase64;
        ValueArray* asArray;
        MemberMap* asStruct;
    };
    static_assert(sizeof(Payload) == 8, "the payload is 8 bytes wide");

    // Builds a deep copy of other's payload into this empty value.
    void copyFrom(const RpcValue& other);

    Type kind;
    Payload payload;
};

// The payload of a struct: its member map, whose nodes come from storage
// that starts inside this record (room for a few members) and lives as long
// as the map.
class RpcValue::MemberMap {
    // Estimated size of one map node: the name and value plus the tree links.
    static constexpr std::size_t nodeEstimate = sizeof(ValueStruct::value_type) + 4 * sizeof(void*);
    static constexpr std::size_t firstPieces = 2;

    // Declared in this order: the map goes before its storage.
    alignas(ValueStruct::value_type) unsigned char firstBlock[firstPieces * nodeEstimate];
    MemberStorage storage{firstBlock, sizeof(firstBlock)};

public:
    MemberMap() : members(ValueStruct::allocator_type(storage)) {}
    MemberMap(const MemberMap&) = delete;
    MemberMap& operator=(const MemberMap&) = delete;

    ValueStruct members;
};

}  // namespace XmlRpc
