#pragma once
// A device address as the log shows it: the scheme, the host and the port,
// never what may hold a secret. A suffix after the last at sign, and a
// user-info part up to an at sign before the host, show as secretMask:
//
//     zv://operator:Pw-1@192.0.2.10:8000  ->  "zv://********@192.0.2.10:8000"
//     zv://192.0.2.10:8000@Pw-2           ->  "zv://192.0.2.10:8000@********"
//
// Malformed addresses are masked by the same rules.
#include <cstddef>

#include "core/log/line_text.h"

namespace zv::log {

// Quoted and escaped as any outside text; null shows as null.
void writeDeviceAddress(LineText& line, const char* address);

// A host taken from an address (`size` bytes): anything up to its last at
// sign is a user-info part.
void writeDeviceHost(LineText& line, const char* host, std::size_t size);

}  // namespace zv::log
