#pragma once
// The arguments of one call as the log shows them: name=value, with numbers
// in decimal, addresses in hexadecimal, outside texts quoted and escaped,
// records by their named fields and secrets as a fixed mask, never their
// bytes. A field recording (core/recorder) reads the same arguments: it keeps
// a record's or buffer's bytes, with any secret in them replaced.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "core/log/line_text.h"

namespace zv::log {

// What stands in the log for a password, whatever its length or content.
constexpr char secretMask[] = "********";

// Whether a record or buffer argument holds what the caller passed in or
// what the callee filled in.
enum class RecordUse : std::uint8_t { passed, filled };

// The bytes of a record that hold a secret: wherever the record's bytes are
// kept, these are replaced first.
struct SecretBytes {
    std::size_t offset = 0;
    std::size_t size = 0;
};

class Arg {
public:
    enum class Kind {
        signedNumber,
        unsignedNumber,
        address,
        text,
        secret,
        deviceAddress,
        fields,
        buffer
    };

    // Writes a record's named fields, without the braces.
    using Fields = void (*)(LineText& line, const void* record);

    // An argument without name or value, to be assigned.
    Arg() : name(""), kind(Kind::address) {}

    template <
        typename Number,
        std::enable_if_t<std::is_integral_v<Number> && !std::is_same_v<Number, bool>, int> = 0>
    Arg(const char* argName, Number value) : name(argName) {
        if constexpr (std::is_signed_v<Number>) {
            kind = Kind::signedNumber;
            signedValue = value;
        } else {
            kind = Kind::unsignedNumber;
            unsignedValue = value;
        }
    }
    Arg(const char* argName, const void* pointer)
        : name(argName), kind(Kind::address), record(pointer) {}
    // An outside text: quoted and escaped; null shows as null.
    Arg(const char* argName, const char* outsideText)
        : name(argName), kind(Kind::text), text(outsideText) {}
    // A writable byte buffer is no text (it need not be terminated): pass
    // its address as a const void*.
    Arg(const char* argName, char* buffer) = delete;

    // Inline, as every vendor call that is logged or recorded forms them.
    // The mask in place of the value.
    static Arg secret(const char* argName) { return Arg(argName, Kind::secret); }
    // A device address: its scheme, host and port (core/log/address_text.h).
    static Arg deviceAddress(const char* argName, const char* address) {
        Arg arg(argName, Kind::deviceAddress);
        arg.text = address;
        return arg;
    }
    // {field=value, ...}, or null for no record; `size` bytes long.
    static Arg fields(const char* argName, const void* record, Fields fields, std::size_t size,
                      RecordUse use = RecordUse::passed, SecretBytes secret = {}) {
        Arg arg(argName, Kind::fields);
        arg.record = record;
        arg.recordFields = fields;
        arg.size = size;
        arg.use = use;
        arg.secretPart = secret;
        return arg;
    }
    // Bytes the log shows by their address only.
    static Arg buffer(const char* argName, const void* bytes, std::size_t size, RecordUse use) {
        Arg arg(argName, Kind::buffer);
        arg.record = bytes;
        arg.size = size;
        arg.use = use;
        return arg;
    }

    void appendTo(LineText& line) const;

    const char* argName() const { return name; }
    Kind argKind() const { return kind; }
    std::int64_t signedNumber() const { return signedValue; }
    std::uint64_t unsignedNumber() const { return unsignedValue; }
    const void* pointer() const { return record; }  // address, fields, buffer
    const char* textValue() const { return text; }
    std::size_t byteCount() const { return size; }  // fields, buffer
    RecordUse recordUse() const { return use; }
    SecretBytes secretBytes() const { return secretPart; }

private:
    explicit Arg(const char* argName, Kind argKind) : name(argName), kind(argKind) {}

    const char* name;
    Kind kind;
    std::int64_t signedValue = 0;
    std::uint64_t unsignedValue = 0;
    const void* record = nullptr;
    const char* text = nullptr;
    Fields recordFields = nullptr;
    std::size_t size = 0;
    RecordUse use = RecordUse::passed;
    SecretBytes secretPart;
};

// A function's address as an argument.
template <typename Function>
const void* codeAddress(Function function) {
    return reinterpret_cast<const void*>(function);
}

// "name=value, name=value"
void appendArgs(LineText& line, std::initializer_list<Arg> args);

}  // namespace zv::log
