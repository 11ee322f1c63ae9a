#include "live/live_stream.h"

namespace zv {

StreamHandle* openLive(const DeviceLogin*, std::int32_t, void*, ZvFrameCallback,
                       std::int32_t* status, void*) {
    if (status != nullptr) *status = -1;
    return nullptr;
}

void closeLive(StreamHandle* stream) { delete stream; }

}  // namespace zv
