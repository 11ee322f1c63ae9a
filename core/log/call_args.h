#pragma once
// The arguments of one call as the log shows them: name=value, with numbers
// in decimal, addresses in hexadecimal, outside texts quoted and escaped,
// records by their named fields and secrets as a fixed mask, never their
// bytes.
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "core/log/line_text.h"

namespace zv::log {

// What stands in the log for a password, whatever its length or content.
constexpr char secretMask[] = "********";

class Arg {
public:
    // Writes a record's named fields, without the braces.
    using Fields = void (*)(LineText& line, const void* record);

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

    // The mask in place of the value.
    static Arg secret(const char* argName);
    // A device address: its scheme, host and port (core/log/address_text.h).
    static Arg deviceAddress(const char* argName, const char* address);
    // {field=value, ...}, or null for no record.
    static Arg fields(const char* argName, const void* record, Fields fields);

    void appendTo(LineText& line) const;

private:
    enum class Kind { signedNumber, unsignedNumber, address, text, secret, deviceAddress, fields };
    explicit Arg(const char* argName, Kind argKind) : name(argName), kind(argKind) {}

    const char* name;
    Kind kind;
    std::int64_t signedValue = 0;
    std::uint64_t unsignedValue = 0;
    const void* record = nullptr;
    const char* text = nullptr;
    Fields recordFields = nullptr;
};

// A function's address as an argument.
template <typename Function>
const void* codeAddress(Function function) {
    return reinterpret_cast<const void*>(function);
}

// "name=value, name=value"
void appendArgs(LineText& line, std::initializer_list<Arg> args);

}  // namespace zv::log
