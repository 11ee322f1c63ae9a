#include "catalogue/device_query.h"

namespace zv {

int queryDevice(const DeviceLogin&, char*, std::uint32_t, std::uint32_t*) { return -1; }

}  // namespace zv
