#include "xmlrpc/rpc_value.h"

#include <cstring>
#include <limits>
#include <memory>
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

RpcValue::RpcValue(const char* text) : RpcValue(std::string_view(text != nullptr ? text : "")) {}

RpcValue::RpcValue(std::string_view text) : RpcValue() { takeText(text); }

void RpcValue::takeText(std::string_view text) {
    if (text.size() <= inlineTextBytes) {
        copyFew(payload.asInlineText, text.data(), text.size());
        shortTextSize = static_cast<std::uint32_t>(text.size());
    } else {
        payload.asHeapText.bytes = new char[text.size()];
        std::memcpy(payload.asHeapText.bytes, text.data(), text.size());
        payload.asHeapText.size = text.size();
        shortTextSize = textOnHeap;
    }
    kind = TypeString;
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
    switch (other.kind) {
    case TypeInvalid: return;
    case TypeBoolean:
    case TypeInt:
    case TypeLong:
    case TypeDouble: payload = other.payload; break;
    case TypeString: takeText(other.textBytes()); return;
    case TypeDateTime: payload.asDateTime = new CalendarTime(*other.payload.asDateTime); break;
    case TypeBase64: payload.asBase64 = new ByteSequence(*other.payload.asBase64); break;
    case TypeArray: payload.asArray = new ValueArray(*other.payload.asArray); break;
    case TypeStruct: {
        auto copy = std::make_unique<MemberTable>();
        copy->copyMembers(*other.payload.asStruct);
        payload.asStruct = copy.release();
        break;
    }
    }
    kind = other.kind;
}

RpcValue RpcValue::boolean(bool value) {
    RpcValue result;
    result.payload.asBoolean = value ? 1 : 0;
    result.kind = TypeBoolean;
    return result;
}

RpcValue RpcValue::int64(std::int64_t value) {
    RpcValue result;
    result.payload.asLong = value;
    result.kind = TypeLong;
    return result;
}

RpcValue RpcValue::float64(double value) {
    RpcValue result;
    result.payload.asDouble = value;
    result.kind = TypeDouble;
    return result;
}

RpcValue RpcValue::dateTime(const CalendarTime& time) {
    RpcValue result;
    result.payload.asDateTime = new CalendarTime(time);
    result.kind = TypeDateTime;
    return result;
}

RpcValue RpcValue::base64(const void* bytes, std::size_t count) {
    const auto* first = static_cast<const unsigned char*>(bytes);
    RpcValue result;
    result.payload.asBase64 =
        count != 0 ? new ByteSequence(first, first + count) : new ByteSequence();
    result.kind = TypeBase64;
    return result;
}

void RpcValue::releaseOwned() noexcept {
    switch (kind) {
    case TypeString: delete[] payload.asHeapText.bytes; break;
    case TypeDateTime: delete payload.asDateTime; break;
    case TypeBase64: delete payload.asBase64; break;
    case TypeArray: delete payload.asArray; break;
    case TypeStruct: delete payload.asStruct; break;
    case TypeInvalid:
    case TypeBoolean:
    case TypeInt:
    case TypeLong:
    case TypeDouble: break;
    }
}

RpcValue& RpcValue::member(std::string_view name) {
    if (kind == TypeString && textBytes().empty()) reset();
    if (kind == TypeInvalid) {
        payload.asStruct = new MemberTable();
        kind = TypeStruct;
    } else if (kind != TypeStruct) {
        throwExpectedStruct(name);
    }
    return payload.asStruct->member(name);
}

RpcValue& RpcValue::element(std::int32_t index) {
    // index + 1 must be a valid count.
    if (index < 0 || index == std::numeric_limits<std::int32_t>::max()) throwExpectedArray();
    ensureElements(index + 1);
    return (*payload.asArray)[static_cast<std::size_t>(index)];
}

void RpcValue::ensureElements(std::int32_t count) {
    if (count < 0) throwExpectedArray();
    const auto wanted = static_cast<std::size_t>(count);
    if (kind == TypeInvalid) {
        payload.asArray = new ValueArray(wanted);
        kind = TypeArray;
    } else if (kind == TypeArray) {
        if (payload.asArray->size() < wanted) payload.asArray->resize(wanted);
    } else {
        throwExpectedArray();
    }
}

std::int32_t RpcValue::length() const {
    switch (kind) {
    case TypeString: return static_cast<std::int32_t>(textBytes().size());
    case TypeBase64: return static_cast<std::int32_t>(payload.asBase64->size());
    case TypeArray: return static_cast<std::int32_t>(payload.asArray->size());
    case TypeStruct: return static_cast<std::int32_t>(payload.asStruct->size());
    case TypeInvalid:
    case TypeBoolean:
    case TypeInt:
    case TypeLong:
    case TypeDouble:
    case TypeDateTime: break;
    }
    // The message names TypeInvalid whatever the kind.
    throw XmlRpcException("can not get size of TypeInvalid", errorCode);
}

}  // namespace XmlRpc
