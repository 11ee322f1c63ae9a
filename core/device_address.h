#pragma once
#include <cstddef>
#include <cstdint>

namespace zv {

constexpr char addressScheme[] = "zv://";
constexpr std::size_t hostBufferSize = 32;
// The longest port text before an at sign, its closing zero included.
constexpr std::size_t portTextSize = 32;

// Splits "zv://host:port[@suffix]" into the host, copied into the caller's
// zero-filled buffer of hostBufferSize bytes, and the low 16 bits of the port.
// Refuses addresses without a port colon, with the last at sign before the
// last colon, a host of hostBufferSize bytes or more, or a port text of
// portTextSize bytes or more before an at sign. As in 1.0, whose addresses
// hosts keep: the suffix after the at sign is ignored, a port text without
// digits ("zv://cam:") gives port 0, passed on as it is, and a port above
// 65535 keeps its low 16 bits.
bool parseDeviceAddress(const char* address, char* hostBuffer, std::uint16_t& port);

}  // namespace zv
