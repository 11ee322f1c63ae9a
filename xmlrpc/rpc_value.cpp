#include "xmlrpc/rpc_value.h"

#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "xmlrpc/member_table.h"
#include "xmlrpc/short_copy.h"

namespace XmlRpc {

namespace {

constexpr std::int32_t errorCode = -1;

[[noreturn]] void throwExpectedArray() {
    throw XmlRpcException("type error: expected an array", errorCode);
}

[[noreturn]] void throwExpectedStruct(std::string_view name) {
    std::string message = "type error: expected a struct, [\"";
    message.append(name.data(), name.size());
    message += "\"]";
    throw XmlRpcException(std::move(message), errorCode);
}

}  // namespace

static_assert(sizeof(RpcValue) == 16, "a value is a record of 16 bytes");

void RpcValue::takeText(std::string_view text) {
    if (text.size() <= inlineTextBytes) {
        takeShortText(text);
        return;
    }
    if (text.size() > maxTextBytes) throw std::length_error("text too long");
    char* bytes = new char[text.size()];
    std::memcpy(bytes, text.data(), text.size());
    const auto size = static_cast<std::uint32_t>(text.size());
    std::memcpy(body + heapTextSizeAt, &size, sizeof(size));
    setPayload(bytes);
    textSize = static_cast<std::uint8_t>(textOnHeap | (escapeFree(text) ? 0 : textEscaped));
    kind = TypeString;
}

void RpcValue::replaceOwnedByText(std::string_view text) {
    // The text may lie in what this value owns: copied first.
    *this = RpcValue(text);
}

RpcValue::RpcValue(const RpcValue& other) : RpcValue() { copyFrom(other); }

RpcValue& RpcValue::operator=(const RpcValue& other) {
    if (this == &other) return *this;
    // The copy is made before the old payload goes, so a source that lives
    // inside this value (v = v.member("x")) is still intact while it is read.
    RpcValue copy;
    try {
        copy.copyFrom(other);
    } catch (...) {
        reset();
        throw;
    }
    return *this = std::move(copy);
}

void RpcValue::copyFrom(const RpcValue& other) {
    // The kind is set only once the payload is complete; a failed
    // allocation leaves this value empty.
    switch (other.type()) {
    case TypeInvalid: return;
    case TypeBoolean:
    case TypeInt:
    case TypeLong:
    case TypeDouble: setPayload(other.payload<std::int64_t>()); break;
    case TypeString: takeText(other.textBytes()); return;
    case TypeDateTime: setPayload(new CalendarTime(*other.payload<CalendarTime*>())); break;
    case TypeBase64: setPayload(new ByteSequence(*other.payload<ByteSequence*>())); break;
    case TypeArray: setPayload(new ValueArray(*other.payload<ValueArray*>())); break;
    case TypeStruct: {
        auto copy = std::make_unique<MemberTable>();
        copy->copyMembers(*other.payload<MemberTable*>());
        setPayload(copy.release());
        break;
    }
    }
    kind = other.kind;
}

RpcValue RpcValue::boolean(bool value) {
    RpcValue result;
    result.setPayload<unsigned char>(value ? 1 : 0);
    result.kind = TypeBoolean;
    return result;
}

RpcValue RpcValue::int64(std::int64_t value) {
    RpcValue result;
    result.setPayload(value);
    result.kind = TypeLong;
    return result;
}

RpcValue RpcValue::float64(double value) {
    RpcValue result;
    result.setPayload(value);
    result.kind = TypeDouble;
    return result;
}

RpcValue RpcValue::dateTime(const CalendarTime& time) {
    RpcValue result;
    result.setPayload(new CalendarTime(time));
    result.kind = TypeDateTime;
    return result;
}

RpcValue RpcValue::base64(const void* bytes, std::size_t count) {
    const auto* first = static_cast<const unsigned char*>(bytes);
    RpcValue result;
    result.setPayload(count != 0 ? new ByteSequence(first, first + count) : new ByteSequence());
    result.kind = TypeBase64;
    return result;
}

void RpcValue::releaseOwned() noexcept {
    switch (type()) {
    case TypeString: delete[] payload<char*>(); break;
    case TypeDateTime: delete payload<CalendarTime*>(); break;
    case TypeBase64: delete payload<ByteSequence*>(); break;
    case TypeArray: delete payload<ValueArray*>(); break;
    case TypeStruct: delete payload<MemberTable*>(); break;
    case TypeInvalid:
    case TypeBoolean:
    case TypeInt:
    case TypeLong:
    case TypeDouble: break;
    }
}

RpcValue& RpcValue::memberOfKey(const MemberName& name) {
    if (kind != TypeStruct) becomeStruct(name.text);
    return payload<MemberTable*>()->member(name);
}

void RpcValue::becomeStruct(std::string_view name) {
    if (kind == TypeString && textBytes().empty()) reset();
    if (kind != TypeInvalid) throwExpectedStruct(name);
    setPayload(new MemberTable());
    kind = TypeStruct;
}

RpcValue& RpcValue::element(std::int32_t index) {
    // index + 1 must be a valid count.
    if (index < 0 || index == std::numeric_limits<std::int32_t>::max()) throwExpectedArray();
    ensureElements(index + 1);
    return (*payload<ValueArray*>())[static_cast<std::size_t>(index)];
}

void RpcValue::ensureElements(std::int32_t count) {
    if (count < 0) throwExpectedArray();
    const auto wanted = static_cast<std::size_t>(count);
    if (kind == TypeInvalid) {
        setPayload(new ValueArray(wanted));
        kind = TypeArray;
    } else if (kind == TypeArray) {
        ValueArray& elements = *payload<ValueArray*>();
        if (elements.size() < wanted) elements.resize(wanted);
    } else {
        throwExpectedArray();
    }
}

std::int32_t RpcValue::length() const {
    switch (type()) {
    case TypeString: return static_cast<std::int32_t>(textBytes().size());
    case TypeBase64: return static_cast<std::int32_t>(payload<ByteSequence*>()->size());
    case TypeArray: return static_cast<std::int32_t>(payload<ValueArray*>()->size());
    case TypeStruct: return static_cast<std::int32_t>(payload<MemberTable*>()->size());
    case TypeInvalid:
    case TypeBoolean:
    case TypeInt:
    case TypeLong:
    case TypeDouble:
    case TypeDateTime: break;
    }
    // The message names TypeInvalid whatever the kind: 1.0's text, kept for
    // callers that match it.
    throw XmlRpcException("can not get size of TypeInvalid", errorCode);
}

}  // namespace XmlRpc
