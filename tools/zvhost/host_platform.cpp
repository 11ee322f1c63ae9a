#include "tools/zvhost/host_platform.h"

#include <cstdlib>

#include "tools/zvhost/library_loader.h"

namespace zvhost {

bool DynamicLibrary::open(const std::string& path, LoadFailure& failure) {
    failure = LoadFailure{};
    if (!loader::isFile(path)) {
        failure.problem = LoadProblem::fileMissing;
        return false;
    }
    handle = loader::load(path, failure);
    return handle != nullptr;
}

void* DynamicLibrary::symbol(const char* name) const {
    return handle == nullptr ? nullptr : loader::symbol(handle, name);
}

bool fileExists(const std::string& path) { return loader::isFile(path); }

bool environmentValue(const char* name, std::string& value) {
    const char* text = std::getenv(name);
    if (text == nullptr) return false;
    value = text;
    return true;
}

}  // namespace zvhost
