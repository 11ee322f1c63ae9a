#include "tools/zvhost/file_bytes.h"

#include <cstdio>

namespace zvhost {

bool readFile(const std::string& path, std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.append(chunk, got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

std::string FileBytes::text(std::uint64_t at) const {
    if (at >= bytes.size()) return std::string();
    const auto end = bytes.find('\0', static_cast<std::size_t>(at));
    if (end == std::string::npos) return std::string();
    return bytes.substr(static_cast<std::size_t>(at), end - static_cast<std::size_t>(at));
}

bool FileBytes::little(std::uint64_t at, int size, std::uint32_t& value) const {
    if (at + static_cast<std::uint64_t>(size) > bytes.size()) return false;
    value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(at) + i]);
    return true;
}

}  // namespace zvhost
