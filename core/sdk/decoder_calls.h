#pragma once
// The plug-in's only way into the decoding library: one function for each
// function it calls, which calls it, writes its line in the field log
// (core/sdk/call_report.h) and hands back its result unchanged. The library
// has no error code to ask for. A consequence names, for the log, what the
// caller does when the call is refused.
#include <cstdint>

#include "core/sdk/playctrl.h"

namespace zv::decoder {

// Refused when the library wrote no port: the field still holds noPort.
Bool getPort(std::int32_t& port, const char* consequence);
Bool setStreamOpenMode(std::int32_t port, std::uint32_t mode);
Bool openStream(std::int32_t port, std::uint8_t* header, std::uint32_t headerSize,
                std::uint32_t bufferSize, const char* consequence);
Bool setDecodeCallbackStreams(std::int32_t port, std::uint32_t streams);
Bool setDecodeCallback(std::int32_t port, DecodeCallback callback, void* user,
                       const char* consequence);
Bool play(std::int32_t port, void* window);
// On the frame path: not logged, since it runs for every packet.
Bool inputData(std::int32_t port, std::uint8_t* data, std::uint32_t size) noexcept;
Bool stop(std::int32_t port);
Bool closeStream(std::int32_t port);
Bool freePort(std::int32_t port);

}  // namespace zv::decoder
