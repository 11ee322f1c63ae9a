#include "live/camera_control.h"

namespace zv {

int ptzControl(const StreamHandle*, std::int32_t, std::int32_t) { return -1; }
int ptzPresetAndCruise(const StreamHandle&, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t, std::int32_t) {
    return 0;
}
int remoteControl(const DeviceLogin*, const StreamHandle*, std::int32_t, std::int32_t,
                  std::int32_t) {
    return -1;
}
int captureJpeg(const DeviceLogin*, const StreamHandle*, const char*, std::int32_t) { return -1; }
int registerDrawCallback(const StreamHandle*, void*, void*) { return -1; }

}  // namespace zv
