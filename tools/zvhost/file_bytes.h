#pragma once
// A file's bytes read whole, with bounded little-endian reads for the file
// readers (PE imports, ELF dependencies): a damaged or cut file gives a
// false answer, never a read past its end.
#include <cstdint>
#include <string>
#include <utility>

namespace zvhost {

// The whole content of a file; false when it cannot be read.
bool readFile(const std::string& path, std::string& bytes);

class FileBytes {
public:
    FileBytes() = default;
    explicit FileBytes(std::string content) : bytes(std::move(content)) {}

    bool load(const std::string& path) { return readFile(path, bytes); }
    bool u16(std::uint64_t at, std::uint32_t& value) const { return little(at, 2, value); }
    bool u32(std::uint64_t at, std::uint32_t& value) const { return little(at, 4, value); }
    // A NUL-terminated text at an offset; empty when there is none.
    std::string text(std::uint64_t at) const;
    const std::string& all() const { return bytes; }

private:
    bool little(std::uint64_t at, int size, std::uint32_t& value) const;

    std::string bytes;
};

}  // namespace zvhost
