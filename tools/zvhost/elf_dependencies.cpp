#include "tools/zvhost/elf_dependencies.h"

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>

#include "tools/zvhost/file_bytes.h"

namespace zvhost {

bool readElfDependencies(const std::string& path, ElfDependencies& out) {
    std::string bytes;
    if (!readFile(path, bytes)) return false;
    // Copies a record out of the bytes; false when it does not fit.
    auto read = [&](std::uint64_t at, auto& record) {
        if (at > bytes.size() || bytes.size() - at < sizeof(record)) return false;
        std::memcpy(&record, bytes.data() + at, sizeof(record));
        return true;
    };
    ElfW(Ehdr) header{};
    if (!read(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_phentsize != sizeof(ElfW(Phdr)))
        return false;
    std::vector<ElfW(Phdr)> loads;
    ElfW(Phdr) dynamic{};
    bool haveDynamic = false;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        if (!read(header.e_phoff + std::uint64_t{i} * sizeof(segment), segment)) return false;
        if (segment.p_type == PT_LOAD) loads.push_back(segment);
        if (segment.p_type == PT_DYNAMIC) {
            dynamic = segment;
            haveDynamic = true;
        }
    }
    if (!haveDynamic) return false;
    std::uint64_t strings = 0, stringsSize = 0;
    std::vector<std::uint64_t> needed;
    std::uint64_t runPath = 0, rPath = 0;
    bool haveRunPath = false, haveRPath = false;
    for (std::uint64_t at = 0; at + sizeof(ElfW(Dyn)) <= dynamic.p_filesz;
         at += sizeof(ElfW(Dyn))) {
        ElfW(Dyn) entry{};
        if (!read(dynamic.p_offset + at, entry) || entry.d_tag == DT_NULL) break;
        const std::uint64_t value = entry.d_un.d_val;
        if (entry.d_tag == DT_STRTAB) strings = value;
        if (entry.d_tag == DT_STRSZ) stringsSize = value;
        if (entry.d_tag == DT_NEEDED) needed.push_back(value);
        if (entry.d_tag == DT_RUNPATH) {
            runPath = value;
            haveRunPath = true;
        }
        if (entry.d_tag == DT_RPATH) {
            rPath = value;
            haveRPath = true;
        }
    }
    // The string table is given by its address in memory.
    std::uint64_t table = 0;
    bool mapped = false;
    for (const auto& segment : loads) {
        if (strings >= segment.p_vaddr && strings - segment.p_vaddr < segment.p_filesz) {
            table = segment.p_offset + (strings - segment.p_vaddr);
            mapped = true;
        }
    }
    if (!mapped || table > bytes.size() || bytes.size() - table < stringsSize) return false;
    auto text = [&](std::uint64_t offset) {
        if (offset >= stringsSize) return std::string();
        const char* begin = bytes.data() + table + offset;
        return std::string(begin, strnlen(begin, static_cast<std::size_t>(stringsSize - offset)));
    };
    for (const auto offset : needed) out.needed.push_back(text(offset));
    if (haveRunPath) out.runPath = text(runPath);
    if (haveRPath) out.rPath = text(rPath);
    return true;
}

}  // namespace zvhost
