#pragma once
// The vendor function that a reader of a field recording looks for by name
// (the name a vendor-call record holds is the function's own).
namespace zv::sdk {

// The decoding library giving out a port: a new use of its number starts.
constexpr char getPortName[] = "PlayM4_GetPort";

}  // namespace zv::sdk
