#pragma once
// What an ELF library of this program's own kind (32- or 64-bit) needs from
// the loader: the libraries it names and its run paths. Used on POSIX only.
#include <string>
#include <vector>

namespace zvhost {

struct ElfDependencies {
    std::vector<std::string> needed;  // DT_NEEDED, in the file's order
    std::string runPath;              // DT_RUNPATH
    std::string rPath;                // DT_RPATH, used only without a run path
};

// False when the file cannot be read or is no dynamic ELF file of this kind.
bool readElfDependencies(const std::string& path, ElfDependencies& out);

}  // namespace zvhost
