#pragma once
// The vendor functions that a reader of a field recording looks for by name
// (the name a vendor-call record holds is the function's own).
namespace zv::sdk {

// The decoding library giving out a port: a new use of its number starts.
constexpr char getPortName[] = "PlayM4_GetPort";
// The network library's stop, which net_uninit calls.
constexpr char cleanupName[] = "NET_DVR_Cleanup";

}  // namespace zv::sdk
