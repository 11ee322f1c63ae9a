#include "core/frame_callbacks.h"

namespace zv {

std::atomic<int> detail::decodedStreams{0};

}  // namespace zv
