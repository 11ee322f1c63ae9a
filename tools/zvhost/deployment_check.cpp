#include "tools/zvhost/deployment_check.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "core/sdk/simulated_device.h"
#include "tools/zvhost/pe_file.h"

namespace zvhost {

namespace {

// A vendor DLL's own imports are followed this deep, no further.
constexpr int deepestImporter = 4;

std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash == 2 && path[1] == ':' ? 3 : slash);
}

std::string fileNameOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder's file, with the separator the folder's own path uses.
std::string inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    if (last == '\\' || last == '/') return folder + name;
    const bool windows = folder.find('\\') != std::string::npos;
    return folder + (windows ? "\\" : "/") + name;
}

bool isFile(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

std::string machineName(std::uint32_t machine) {
    switch (machine) {
    case peMachineI386: return "32-bit x86";
    case peMachineAmd64: return "64-bit x86-64";
    case peMachineArm: return "ARM";
    case peMachineArm64: return "ARM64";
    default: break;
    }
    char code[16];
    std::snprintf(code, sizeof(code), "0x%X", static_cast<unsigned>(machine));
    return std::string("machine ") + code;
}

// What is wrong with an image's kind for a 32-bit process; empty when nothing.
std::string kindFault(const PeFile& image) {
    const PeHeaders& h = image.headers();
    if (h.machine == peMachineI386 && h.magic == pe32Magic) {
        if ((h.characteristics & peDllFlag) == 0) return "a program, not a DLL";
        return "";
    }
    if (h.machine == peMachineAmd64 || h.magic == pe32PlusMagic) return "a 64-bit (x86-64) image";
    return "an image for " + machineName(h.machine) + ", not for 32-bit x86";
}

class Checker {
public:
    Checker(const std::string& pluginPath, const std::vector<std::string>& later)
        : plugin(pluginPath), folder(folderOf(pluginPath)), laterFolders(later) {}

    DeploymentCheck run() {
        PeFile image;
        if (!image.load(plugin)) {
            fault(plugin +
                  " is not a Windows DLL (no PE image): put bin\\zvPlugin.dll of the kit there");
            return std::move(result);
        }
        const std::string kind = kindFault(image);
        if (!kind.empty()) {
            fault(plugin + " is " + kind +
                  ": the plug-in is a 32-bit (x86) DLL for a 32-bit host; put bin\\zvPlugin.dll of "
                  "the kit there");
            return std::move(result);
        }
        ok(plugin + ": a 32-bit Windows DLL");
        followImports(image, plugin, 0);
        return std::move(result);
    }

private:
    void fault(std::string text) { result.findings.push_back({true, std::move(text)}); }
    void ok(std::string text) { result.findings.push_back({false, std::move(text)}); }
    void warn(std::string text) { result.findings.push_back({false, std::move(text), true}); }

    // Each DLL the image imports that the plug-in's folder holds, or that is
    // a vendor library and belongs there. DLLs of the system are the
    // system's business.
    void followImports(const PeFile& image, const std::string& importerPath, int depth) {
        std::vector<PeImport> imports;
        if (!image.imports(imports)) {
            fault(importerPath +
                  " has a damaged import table: replace it with the file as released");
            return;
        }
        const bool isPlugin = depth == 0;
        for (const PeImport& import : imports) {
            const std::string path = inFolder(folder, import.dll);
            const char* role = vendorLibraryRole(import.dll);
            if (!isFile(path)) {
                if (role != nullptr && isPlugin) missingVendorLibrary(import.dll, role);
                continue;
            }
            std::string where = import.dll + " in " + folder;
            PeFile dll;
            if (!dll.load(path)) {
                fault(where + " is not a Windows DLL (no PE image): install " +
                      (role != nullptr ? "the vendor's " : "the released ") + import.dll +
                      " there");
                continue;
            }
            // The vendor's own version numbers tell one release from another.
            const std::string version = dll.versionText("FileVersion");
            if (!version.empty()) where += " (file version " + version + ")";
            const std::string kind = kindFault(dll);
            if (!kind.empty()) {
                fault(where + " is " + kind +
                      ": the plug-in needs the vendor's 32-bit (x86) release");
                continue;
            }
            lackingFunctions(dll, where, import, role, isPlugin ? "" : fileNameOf(importerPath));
            if (role != nullptr) simulatedDevice(dll, where, import.dll);
            const std::string key = lowered(import.dll);
            if (depth < deepestImporter && followed.insert(key).second)
                followImports(dll, path, depth + 1);
        }
    }

    void missingVendorLibrary(const std::string& dll, const char* role) {
        std::string text = dll + ", " + role + ", is not in " + folder + ", the plug-in's folder";
        const auto elsewhere =
            std::find_if(laterFolders.begin(), laterFolders.end(),
                         [&dll](const std::string& f) { return isFile(inFolder(f, dll)); });
        if (elsewhere != laterFolders.end())
            text += "; a load from here would take " + inFolder(*elsewhere, dll) +
                    " from the search path instead, which the host's folder does not have";
        fault(text + ": put the vendor's DLLs beside the plug-in");
    }

    void simulatedDevice(const PeFile& dll, const std::string& where, const std::string& name) {
        // Once for each DLL, however many of the others import it.
        if (isSimulatedDeviceLibrary(dll) && warned.insert(lowered(name)).second)
            warn(where +
                 " is the simulated device of the simulator kit, for tests only: never "
                 "ship it with a host; install the vendor's DLLs at a site");
    }

    void lackingFunctions(const PeFile& dll, const std::string& where, const PeImport& import,
                          const char* role, const std::string& importer) {
        std::vector<std::string> exported;
        if (!dll.exportedNames(exported)) {
            fault(where + " has a damaged export table: install the vendor release as shipped");
            return;
        }
        std::sort(exported.begin(), exported.end());
        std::string missing;
        std::size_t count = 0;
        for (const std::string& function : import.functions) {
            if (function.rfind('#', 0) == 0) continue;  // by ordinal: the loader's to check
            if (std::binary_search(exported.begin(), exported.end(), function)) continue;
            missing += (count++ == 0 ? "" : ", ") + function;
        }
        const std::string needed = std::to_string(import.functions.size()) + " functions";
        if (count == 0) {
            if (importer.empty())
                ok(where + ": a 32-bit DLL with the " + needed + " the plug-in imports from it");
            return;
        }
        std::string text = where + " lacks " + missing;
        if (!importer.empty())
            text += ", which " + importer + " imports from it: install the releases of " +
                    importer + " and " + import.dll + " that belong together";
        else if (role != nullptr)
            text += ": the plug-in needs the " + needed +
                    " listed in the reference; install the vendor release that has them";
        else
            text +=
                ": the plug-in imports " + needed + " from it; install the release that has them";
        fault(text);
    }

    const std::string plugin;
    const std::string folder;
    const std::vector<std::string>& laterFolders;
    std::set<std::string> followed;
    std::set<std::string> warned;
    DeploymentCheck result;
};

}  // namespace

bool DeploymentCheck::sound() const {
    return std::none_of(findings.begin(), findings.end(),
                        [](const DeploymentFinding& f) { return f.fault; });
}

DeploymentCheck checkWindowsDeployment(const std::string& pluginPath,
                                       const std::vector<std::string>& laterFolders) {
    return Checker(pluginPath, laterFolders).run();
}

std::string imageVersionText(const std::string& path) {
    PeFile image;
    return image.load(path) ? image.versionText("ProductVersion") : std::string();
}

std::string imageKindFault(const std::string& path) {
    PeFile image;
    return image.load(path) ? kindFault(image) : "not a Windows DLL (no PE image)";
}

bool looksLikeWindowsImage(const std::string& path) {
    FileBytes file;
    std::uint32_t magic = 0;
    // Only the first bytes matter, but the reader takes files whole; a
    // plug-in is small.
    return file.load(path) && file.u16(0, magic) && magic == 0x5A4D;
}

bool isSimulatedDeviceLibrary(const PeFile& dll) {
    return dll.versionText("ProductName") == ZV_SIMULATED_DEVICE_PRODUCT;
}

const char* vendorLibraryRole(const std::string& dllName) {
    const std::string name = lowered(dllName);
    if (name == "hcnetsdk.dll") return "the vendor's network library";
    if (name == "playctrl.dll") return "the vendor's decoding library";
    return nullptr;
}

}  // namespace zvhost
