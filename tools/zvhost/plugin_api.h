#pragma once
// The plug-in as a host reaches it: loaded by path, every export resolved by
// its undecorated name into the public header's function-pointer type.
#include <string>
#include <vector>

#include "tools/zvhost/host_platform.h"
#include "tools/zvhost/plugin_exports.h"
#include "zvplugin.h"

namespace zvhost {

// One pointer for each export, named after it without "net_".
struct PluginApi {
#define ZVHOST_POINTER(member, Type) ZvNet##Type##Fn member = nullptr;
    ZVHOST_PLUGIN_EXPORTS(ZVHOST_POINTER)
#undef ZVHOST_POINTER
};

#define ZVHOST_ONE(member, Type) +1
constexpr int pluginExportCount = 0 ZVHOST_PLUGIN_EXPORTS(ZVHOST_ONE);
#undef ZVHOST_ONE

// The loaded plug-in and its resolved exports.
class LoadedPlugin {
public:
    // Loads the plug-in from an absolute path and resolves all exports. On
    // failure error says why: no file there, a library it imports that was
    // not found (and where it was looked for), another load failure, or the
    // names it lacks.
    bool load(const std::string& path, std::string& error);
    const PluginApi& exports() const { return api; }

private:
    DynamicLibrary library;
    PluginApi api;
};

// The plug-in beside the running program.
std::string defaultPluginPath();

}  // namespace zvhost
