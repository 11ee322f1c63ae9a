#include "tools/zvhost/log_tail.h"

#include <fstream>

namespace zvhost {

std::vector<std::string> LogTail::newLines() {
    std::vector<std::string> lines;
    // Opened only for the look: the plug-in may rename the file meanwhile.
    std::ifstream log(file, std::ios::binary);
    if (!log) return lines;
    log.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(log.tellg());
    if (size < offset) offset = 0;  // a new file after the plug-in's rotation
    log.seekg(static_cast<std::streamoff>(offset));
    std::string line;
    while (std::getline(log, line)) {
        if (log.eof()) break;  // a line still being written
        offset += line.size() + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace zvhost
