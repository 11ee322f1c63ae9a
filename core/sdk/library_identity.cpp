#include "core/sdk/library_identity.h"

#include <cstring>

#include "core/platform.h"
#include "core/sdk/simulated_device.h"
#include "core/version_resource.h"

namespace zv::sdk {

bool networkLibraryIsSimulated() noexcept {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if (!loadedModuleVersion(networkLibraryFile, data, size)) return false;
    char product[64] = {};
    return versionResourceText(data, size, "ProductName", product, sizeof(product)) &&
           std::strcmp(product, ZV_SIMULATED_DEVICE_PRODUCT) == 0;
}

}  // namespace zv::sdk
