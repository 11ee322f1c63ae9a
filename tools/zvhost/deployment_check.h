#pragma once
// The deployment check: the plug-in file and the vendor DLLs beside it read
// as files, before anything is loaded, so that each fault a host would meet
// is named with what to do: no PE image, a 64-bit or other-machine image, a
// vendor DLL missing from the plug-in's folder (or found only elsewhere on
// the search path), a vendor release that lacks functions the plug-in
// imports. Plain file reading: it checks Windows files on any platform.
#include <string>
#include <vector>

namespace zvhost {

struct DeploymentFinding {
    bool fault = false;
    std::string text;
    // Sound, but not for a site: the simulated device's DLLs in the folder.
    bool warning = false;
};

struct DeploymentCheck {
    std::vector<DeploymentFinding> findings;
    bool sound() const;
};

// Checks the Windows plug-in at an absolute path and the DLLs it imports from
// its own folder. laterFolders are the folders a load searches after the
// plug-in's own, where a DLL missing there would be taken from instead
// (none where Windows images are not loaded).
DeploymentCheck checkWindowsDeployment(const std::string& pluginPath,
                                       const std::vector<std::string>& laterFolders);

// The product version text of a Windows image's version resource, read from
// the file; empty when it is no image or has none.
std::string imageVersionText(const std::string& path);

// What keeps the file at a path from loading into a 32-bit process as a DLL
// ("not a Windows DLL (no PE image)", "a 64-bit (x86-64) image", ...); empty
// for a 32-bit x86 DLL.
std::string imageKindFault(const std::string& path);

// True when the file begins as a Windows image does ("MZ").
bool looksLikeWindowsImage(const std::string& path);

class PeFile;

// True when a vendor DLL's version resource names the simulated device: the
// stand-ins under the vendor's names, for tests.
bool isSimulatedDeviceLibrary(const PeFile& dll);

// The vendor library a Windows DLL name stands for ("the vendor's network
// library"), or null for any other DLL.
const char* vendorLibraryRole(const std::string& dllName);

}  // namespace zvhost
