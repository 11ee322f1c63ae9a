#pragma once
// The plug-in's log file while a run goes on: the lines written since the
// last look, for printing under a step that failed.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zvhost {

class LogTail {
public:
    explicit LogTail(std::string path) : file(std::move(path)) {}

    // The whole lines written since the last call; none when the file is not there.
    std::vector<std::string> newLines();
    const std::string& path() const { return file; }

private:
    std::string file;
    std::uint64_t offset = 0;
};

}  // namespace zvhost
