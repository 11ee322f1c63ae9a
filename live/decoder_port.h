#pragma once
#include <cstdint>

#include "core/stream_handle.h"

namespace zv {

constexpr std::uint32_t decoderBufferSize = 0x100000;  // bytes per port

// Takes a fresh decoder port, opens it on the stream header and starts
// decoding into the stream's window with frames going to onDecodedFrame.
// False when no port was obtained or the port did not open on the header;
// the stream then holds no port.
bool openDecoderPort(StreamHandle& stream, std::uint8_t* header, std::uint32_t headerSize);

// Stops, closes and frees the stream's decoder port, if it holds one.
void releaseDecoderPort(StreamHandle& stream);

}  // namespace zv
