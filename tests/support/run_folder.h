#pragma once
// A new folder in the temporary folder for one test program's run, named by
// the prefix and the moment it is made: another run of the tests, or
// anything that tidies the temporary folder by name, cannot touch its files.
#include <chrono>
#include <filesystem>
#include <string>

namespace zvtest {

inline std::filesystem::path makeRunFolder(const std::string& prefix) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path made =
        std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(stamp));
    std::filesystem::create_directories(made);
    return made;
}

}  // namespace zvtest
