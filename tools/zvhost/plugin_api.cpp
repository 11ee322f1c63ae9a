#include "tools/zvhost/plugin_api.h"

namespace zvhost {

namespace {

template <typename Function>
void resolve(const DynamicLibrary& library, const char* name, Function& target,
             std::vector<std::string>& missing) {
    void* address = library.symbol(name);
    if (address == nullptr) {
        missing.emplace_back(name);
        return;
    }
    // A data address becomes a function address: the one conversion that a
    // host resolving exports by name cannot avoid.
    target = reinterpret_cast<Function>(address);
}

// What a missing library is, in the documents' words.
std::string roleOf(const std::string& name) {
    if (isNetworkLibrary(name)) return name + ", the vendor's network library,";
    if (isDecodingLibrary(name)) return name + ", the vendor's decoding library,";
    return name + ",";
}

std::string failureText(const std::string& path, const LoadFailure& failure) {
    switch (failure.problem) {
        case LoadProblem::none:
            break;
        case LoadProblem::fileMissing:
            return "there is no file " + path;
        case LoadProblem::importMissing: {
            std::string text = "the file " + path + " is there, but ";
            if (failure.importer == path)
                text += roleOf(failure.importName) + " which it imports, was not found";
            else if (!failure.importer.empty())
                text += failure.importer + ", which it loads, imports " +
                        roleOf(failure.importName) + " which was not found";
            else
                text += "a library it loads needs " + roleOf(failure.importName) +
                        " which was not found";
            text += ".\nLooked for " + failure.importName + " in:";
            for (const auto& folder : failure.searched) text += "\n    " + folder;
            if (isNetworkLibrary(failure.importName) || isDecodingLibrary(failure.importName))
                text += "\nThe vendor library's files belong in the plug-in's folder.";
            return text;
        }
        case LoadProblem::other:
            return failure.systemText;
    }
    return "it did not load";
}

}  // namespace

bool LoadedPlugin::load(const std::string& path, std::string& error) {
    LoadFailure failure;
    if (!library.open(path, failure)) {
        error = failureText(path, failure);
        return false;
    }
    std::vector<std::string> missing;
    PluginApi& a = api;
    resolve(library, "net_init", a.init, missing);
    resolve(library, "net_uninit", a.uninit, missing);
    resolve(library, "net_vendorGet", a.vendorGet, missing);
    resolve(library, "net_login", a.login, missing);
    resolve(library, "net_logout", a.logout, missing);
    resolve(library, "net_hello", a.hello, missing);
    resolve(library, "net_deviceQuery", a.deviceQuery, missing);
    resolve(library, "net_realOpen", a.realOpen, missing);
    resolve(library, "net_realOpenXlate", a.realOpenXlate, missing);
    resolve(library, "net_realClose", a.realClose, missing);
    resolve(library, "net_realPtzControl", a.realPtzControl, missing);
    resolve(library, "net_realPtzPresetAndCruise", a.realPtzPresetAndCruise, missing);
    resolve(library, "net_remoteControl", a.remoteControl, missing);
    resolve(library, "net_realCapture", a.realCapture, missing);
    resolve(library, "net_rigisterDrawFun", a.rigisterDrawFun, missing);
    resolve(library, "net_archiveOpen", a.archiveOpen, missing);
    resolve(library, "net_archiveClose", a.archiveClose, missing);
    resolve(library, "net_archiveSeek", a.archiveSeek, missing);
    resolve(library, "net_archiveGetState", a.archiveGetState, missing);
    resolve(library, "net_archiveSetState", a.archiveSetState, missing);
    resolve(library, "net_archivePlay", a.archivePlay, missing);
    resolve(library, "net_archivePause", a.archivePause, missing);
    resolve(library, "net_archivePlayFast", a.archivePlayFast, missing);
    resolve(library, "net_archivePlaySlow", a.archivePlaySlow, missing);
    resolve(library, "net_archiveStep", a.archiveStep, missing);
    resolve(library, "net_archiveCapPic", a.archiveCapPic, missing);
    resolve(library, "net_archiveGetCurPlayTime", a.archiveGetCurPlayTime, missing);
    if (missing.empty()) return true;
    error = "the plug-in lacks " + std::to_string(missing.size()) + " of its " +
            std::to_string(pluginExportCount) + " exports:";
    for (const auto& name : missing) error += " " + name;
    return false;
}

std::string defaultPluginPath() { return programFolder() + pluginFileName(); }

}  // namespace zvhost
