#pragma once
// The plug-in as a host reaches it: loaded by path, every export resolved by
// its undecorated name into the public header's function-pointer type.
#include <string>
#include <vector>

#include "tools/zvhost/host_platform.h"
#include "zvplugin.h"

namespace zvhost {

struct PluginApi {
    ZvNetInitFn init = nullptr;
    ZvNetUninitFn uninit = nullptr;
    ZvNetVendorGetFn vendorGet = nullptr;
    ZvNetLoginFn login = nullptr;
    ZvNetLogoutFn logout = nullptr;
    ZvNetHelloFn hello = nullptr;
    ZvNetDeviceQueryFn deviceQuery = nullptr;
    ZvNetRealOpenFn realOpen = nullptr;
    ZvNetRealOpenXlateFn realOpenXlate = nullptr;
    ZvNetRealCloseFn realClose = nullptr;
    ZvNetRealPtzControlFn realPtzControl = nullptr;
    ZvNetRealPtzPresetAndCruiseFn realPtzPresetAndCruise = nullptr;
    ZvNetRemoteControlFn remoteControl = nullptr;
    ZvNetRealCaptureFn realCapture = nullptr;
    ZvNetRigisterDrawFunFn rigisterDrawFun = nullptr;
    ZvNetArchiveOpenFn archiveOpen = nullptr;
    ZvNetArchiveCloseFn archiveClose = nullptr;
    ZvNetArchiveSeekFn archiveSeek = nullptr;
    ZvNetArchiveGetStateFn archiveGetState = nullptr;
    ZvNetArchiveSetStateFn archiveSetState = nullptr;
    ZvNetArchivePlayFn archivePlay = nullptr;
    ZvNetArchivePauseFn archivePause = nullptr;
    ZvNetArchivePlayFastFn archivePlayFast = nullptr;
    ZvNetArchivePlaySlowFn archivePlaySlow = nullptr;
    ZvNetArchiveStepFn archiveStep = nullptr;
    ZvNetArchiveCapPicFn archiveCapPic = nullptr;
    ZvNetArchiveGetCurPlayTimeFn archiveGetCurPlayTime = nullptr;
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
