#include "core/log/call_args.h"

#include "core/log/address_text.h"

namespace zv::log {

Arg Arg::secret(const char* argName) { return Arg(argName, Kind::secret); }

Arg Arg::deviceAddress(const char* argName, const char* address) {
    Arg arg(argName, Kind::deviceAddress);
    arg.text = address;
    return arg;
}

Arg Arg::fields(const char* argName, const void* record, Fields fields, std::size_t size,
                RecordUse use, SecretBytes secret) {
    Arg arg(argName, Kind::fields);
    arg.record = record;
    arg.recordFields = fields;
    arg.size = size;
    arg.use = use;
    arg.secretPart = secret;
    return arg;
}

Arg Arg::buffer(const char* argName, const void* bytes, std::size_t size, RecordUse use) {
    Arg arg(argName, Kind::buffer);
    arg.record = bytes;
    arg.size = size;
    arg.use = use;
    return arg;
}

void Arg::appendTo(LineText& line) const {
    line.text(name).text("=");
    switch (kind) {
    case Kind::signedNumber: line.number(signedValue); break;
    case Kind::unsignedNumber: line.unsignedNumber(unsignedValue); break;
    case Kind::address:
    case Kind::buffer: line.address(record); break;
    case Kind::text: line.quoted(text); break;
    case Kind::secret: line.text(secretMask); break;
    case Kind::deviceAddress: writeDeviceAddress(line, text); break;
    case Kind::fields:
        if (record == nullptr) {
            line.text("null");
        } else {
            line.text("{");
            recordFields(line, record);
            line.text("}");
        }
        break;
    }
}

void appendArgs(LineText& line, std::initializer_list<Arg> args) {
    const char* separator = "";
    for (const Arg& arg : args) {
        line.text(separator);
        arg.appendTo(line);
        separator = ", ";
    }
}

}  // namespace zv::log
