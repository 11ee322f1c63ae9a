#include "tools/zvhost/pe_file.h"

#include <utility>

namespace zvhost {

namespace {

constexpr std::uint32_t dosMagic = 0x5A4D;         // "MZ"
constexpr std::uint32_t peSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint32_t pe32Magic = 0x10B;
constexpr std::uint32_t pe32PlusMagic = 0x20B;
constexpr std::uint64_t sectionEntrySize = 40;
constexpr std::uint64_t importDescriptorSize = 20;
// A bound for a damaged table that never closes.
constexpr std::uint32_t mostImportDescriptors = 4096;

}  // namespace

bool PeFile::load(const std::string& path) {
    file = FileBytes();
    return file.load(path) && readHeaders();
}

bool PeFile::parse(std::string bytes) {
    file = FileBytes(std::move(bytes));
    return readHeaders();
}

bool PeFile::readHeaders() {
    fields = PeHeaders{};
    std::uint32_t mz = 0, header = 0, signature = 0;
    if (!file.u16(0, mz) || mz != dosMagic || !file.u32(0x3C, header) ||
        !file.u32(header, signature) || signature != peSignature)
        return false;
    const std::uint64_t coff = std::uint64_t{header} + 4;
    std::uint32_t optionalSize = 0;
    if (!file.u16(coff, fields.machine) || !file.u16(coff + 2, fields.sectionCount) ||
        !file.u16(coff + 16, optionalSize) || !file.u16(coff + 18, fields.characteristics))
        return false;
    const std::uint64_t optional = coff + 20;
    if (!file.u16(optional, fields.magic)) return false;
    // The data directories of PE32 and of PE32+ begin at different places.
    std::uint64_t countAt = 0;
    if (fields.magic == pe32Magic) {
        directories = optional + 96;
        countAt = optional + 92;
    } else if (fields.magic == pe32PlusMagic) {
        directories = optional + 112;
        countAt = optional + 108;
    } else {
        return false;
    }
    if (!file.u32(countAt, directoryCount) || !file.u16(optional + 70, fields.dllCharacteristics))
        return false;
    sections = optional + optionalSize;
    return true;
}

bool PeFile::directory(PeDirectory which, std::uint32_t& rva, std::uint32_t& size) const {
    const auto index = static_cast<unsigned>(which);
    if (index >= directoryCount) return false;
    const std::uint64_t at = directories + std::uint64_t{index} * 8;
    return file.u32(at, rva) && file.u32(at + 4, size) && rva != 0;
}

bool PeFile::fileOffset(std::uint32_t rva, std::uint64_t& offset) const {
    for (std::uint32_t i = 0; i < fields.sectionCount; ++i) {
        const std::uint64_t at = sections + std::uint64_t{i} * sectionEntrySize;
        std::uint32_t virtualAddress = 0, rawSize = 0, rawOffset = 0;
        if (!file.u32(at + 12, virtualAddress) || !file.u32(at + 16, rawSize) ||
            !file.u32(at + 20, rawOffset))
            return false;
        if (rva >= virtualAddress && rva - virtualAddress < rawSize) {
            offset = std::uint64_t{rawOffset} + (rva - virtualAddress);
            return true;
        }
    }
    return false;
}

bool PeFile::importedDlls(std::vector<std::string>& names) const {
    std::uint32_t importRva = 0, importSize = 0;
    if (!directory(PeDirectory::imports, importRva, importSize)) return true;
    std::uint64_t table = 0;
    if (!fileOffset(importRva, table)) return false;
    for (std::uint32_t i = 0; i < mostImportDescriptors; ++i) {
        const std::uint64_t descriptor = table + std::uint64_t{i} * importDescriptorSize;
        std::uint32_t lookup = 0, nameRva = 0, addresses = 0;
        if (!file.u32(descriptor, lookup) || !file.u32(descriptor + 12, nameRva) ||
            !file.u32(descriptor + 16, addresses))
            return false;
        if (lookup == 0 && nameRva == 0 && addresses == 0) return true;  // the closing entry
        std::uint64_t name = 0;
        if (!fileOffset(nameRva, name)) return false;
        const std::string text = file.text(name);
        if (!text.empty()) names.push_back(text);
    }
    return true;
}

}  // namespace zvhost
