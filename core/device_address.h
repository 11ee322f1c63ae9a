#pragma once
#include <cstddef>
#include <cstdint>

namespace zv {

constexpr char addressScheme[] = "zv://";
constexpr std::size_t hostBufferSize = 32;

// Splits "zv://host:port[@suffix]" into the host, copied into the caller's
// zero-filled buffer of hostBufferSize bytes, and the low 16 bits of the port.
// Refuses addresses without a port colon, with the last at sign before the
// last colon, a host of hostBufferSize bytes or more, or a port text of
// hostBufferSize bytes or more before an at sign.
bool parseDeviceAddress(const char* address, char* hostBuffer, std::uint16_t& port);

}  // namespace zv
