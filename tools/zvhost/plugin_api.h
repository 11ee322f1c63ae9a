#pragma once
// The plug-in as a host reaches it: loaded by path, every export resolved by
// its undecorated name, with the types of the host header.
#include <string>
#include <vector>

#include "plugin/zvplugin.h"
#include "tools/zvhost/host_platform.h"

namespace zvhost {

struct PluginApi {
    decltype(&::net_init) init = nullptr;
    decltype(&::net_uninit) uninit = nullptr;
    decltype(&::net_vendorGet) vendorGet = nullptr;
    decltype(&::net_login) login = nullptr;
    decltype(&::net_logout) logout = nullptr;
    decltype(&::net_hello) hello = nullptr;
    decltype(&::net_deviceQuery) deviceQuery = nullptr;
    decltype(&::net_realOpen) realOpen = nullptr;
    decltype(&::net_realOpenXlate) realOpenXlate = nullptr;
    decltype(&::net_realClose) realClose = nullptr;
    decltype(&::net_realPtzControl) realPtzControl = nullptr;
    decltype(&::net_realPtzPresetAndCruise) realPtzPresetAndCruise = nullptr;
    decltype(&::net_remoteControl) remoteControl = nullptr;
    decltype(&::net_realCapture) realCapture = nullptr;
    decltype(&::net_rigisterDrawFun) rigisterDrawFun = nullptr;
    decltype(&::net_archiveOpen) archiveOpen = nullptr;
    decltype(&::net_archiveClose) archiveClose = nullptr;
    decltype(&::net_archiveSeek) archiveSeek = nullptr;
    decltype(&::net_archiveGetState) archiveGetState = nullptr;
    decltype(&::net_archiveSetState) archiveSetState = nullptr;
    decltype(&::net_archivePlay) archivePlay = nullptr;
    decltype(&::net_archivePause) archivePause = nullptr;
    decltype(&::net_archivePlayFast) archivePlayFast = nullptr;
    decltype(&::net_archivePlaySlow) archivePlaySlow = nullptr;
    decltype(&::net_archiveStep) archiveStep = nullptr;
    decltype(&::net_archiveCapPic) archiveCapPic = nullptr;
    decltype(&::net_archiveGetCurPlayTime) archiveGetCurPlayTime = nullptr;
};

constexpr int pluginExportCount = 27;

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
