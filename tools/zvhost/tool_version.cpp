#include "tools/zvhost/tool_version.h"

#include "zv_build_state.h"

namespace zvhost {

const char* toolVersionText() { return ZV_PRODUCT_VERSION_TEXT; }

}  // namespace zvhost
