#pragma once
// What DynamicLibrary asks of the platform's own loader. Each platform's
// file (host_platform_windows.cpp, host_platform_posix.cpp) defines these.
#include <cstdint>
#include <string>

#include "tools/zvhost/host_platform.h"

namespace zvhost {
namespace loader {

bool isFile(const std::string& path);

// Loads the library at path. On failure returns null and fills failure: the
// loader's words and, when a library it imports was not found, which one,
// the file that imports it and the folders where it was looked for.
void* load(const std::string& path, LoadFailure& failure);

void* symbol(void* handle, const char* name);

#ifdef _WIN32
// Fills failure for a load of the plug-in at path that the loader refused
// with this error code: the system's words and what the files tell of the
// cause. load calls it on failure; it stands apart so that tests can feed it
// codes that Wine's loader never gives (127 for a missing function).
void explainFailure(std::uint32_t code, const std::string& path, LoadFailure& failure);
#endif

}  // namespace loader
}  // namespace zvhost
