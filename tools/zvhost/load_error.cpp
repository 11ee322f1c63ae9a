#include "tools/zvhost/load_error.h"

#include <cctype>

#include "tools/zvhost/deployment_check.h"

namespace zvhost {

std::string windowsErrorLine(std::uint32_t code, const std::string& systemText,
                             const std::string& file) {
    std::string line = "Windows error " + std::to_string(code) + ": " + systemText;
    for (auto at = line.find("%1"); at != std::string::npos; at = line.find("%1", at + file.size()))
        line.replace(at, 2, file);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())) != 0)
        line.pop_back();
    return line;
}

std::vector<std::string> loadErrorFaults(std::uint32_t code, const std::string& pluginPath,
                                         const std::vector<std::string>& laterFolders) {
    std::vector<std::string> faults;
    // The loader names neither the function nor the image; the files do.
    if (code != windowsProcedureNotFound && code != windowsBadImage) return faults;
    for (const DeploymentFinding& finding :
         checkWindowsDeployment(pluginPath, laterFolders).findings)
        if (finding.fault) faults.push_back(finding.text);
    return faults;
}

std::string loadErrorText(std::uint32_t code, const std::string& systemText,
                          const std::string& pluginPath, const std::vector<std::string>& faults) {
    std::string text = windowsErrorLine(code, systemText, pluginPath);
    for (const std::string& fault : faults) text += "\n" + fault;
    return text;
}

}  // namespace zvhost
