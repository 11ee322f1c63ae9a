#include "core/log/call_args.h"

#include "core/log/address_text.h"

namespace zv::log {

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
