#include "playback/playback_stream.h"

namespace zv {

StreamHandle* openPlayback(const DeviceLogin*, const char*, std::uint32_t, std::uint32_t, void*,
                           ZvFrameCallback, void*) {
    return nullptr;
}

void closePlayback(StreamHandle* stream) { delete stream; }

}  // namespace zv
