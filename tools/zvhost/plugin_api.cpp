#include "tools/zvhost/plugin_api.h"

#include <type_traits>

namespace zvhost {

namespace {

// Each entry of the list names its export and the pointer type that the
// public header declares for it.
#define ZVHOST_SAME_TYPE(member, Type)                                      \
    static_assert(std::is_same_v<ZvNet##Type##Fn, decltype(&net_##member)>, \
                  "net_" #member " is not of the type ZvNet" #Type "Fn");
ZVHOST_PLUGIN_EXPORTS(ZVHOST_SAME_TYPE)
#undef ZVHOST_SAME_TYPE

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
    case LoadProblem::none: break;
    case LoadProblem::fileMissing: return "there is no file " + path;
    case LoadProblem::importMissing: {
        std::string text = "the file " + path + " is there, but ";
        if (failure.importer == path)
            text += roleOf(failure.importName) + " which it imports, was not found";
        else if (!failure.importer.empty())
            text += failure.importer + ", which it loads, imports " + roleOf(failure.importName) +
                    " which was not found";
        else
            text +=
                "a library it loads needs " + roleOf(failure.importName) + " which was not found";
        text += ".\nLooked for " + failure.importName + " in:";
        for (const auto& folder : failure.searched) text += "\n    " + folder;
        if (isNetworkLibrary(failure.importName) || isDecodingLibrary(failure.importName))
            text += "\nThe vendor library's files belong in the plug-in's folder.";
        return text;
    }
    case LoadProblem::other: return failure.systemText;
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
#define ZVHOST_RESOLVE(member, Type) resolve(library, "net_" #member, api.member, missing);
    ZVHOST_PLUGIN_EXPORTS(ZVHOST_RESOLVE)
#undef ZVHOST_RESOLVE
    if (missing.empty()) return true;
    error = "the plug-in lacks " + std::to_string(missing.size()) + " of its " +
            std::to_string(pluginExportCount) + " exports:";
    for (const auto& name : missing) error += " " + name;
    return false;
}

std::string defaultPluginPath() { return programFolder() + pluginFileName(); }

}  // namespace zvhost
