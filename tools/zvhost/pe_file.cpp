#include "tools/zvhost/pe_file.h"

#include <algorithm>
#include <utility>

#include "core/version_resource.h"

namespace zvhost {

namespace {

constexpr std::uint32_t dosMagic = 0x5A4D;         // "MZ"
constexpr std::uint32_t peSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint64_t sectionEntrySize = 40;
constexpr std::uint64_t importDescriptorSize = 20;
constexpr std::uint32_t resourceVersionType = 16;  // RT_VERSION
constexpr std::uint32_t subdirectoryFlag = 0x80000000u;

// Bounds for a damaged table that never closes.
constexpr std::uint32_t mostImportDescriptors = 4096;
constexpr std::uint32_t mostFunctions = 65536;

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

// Calls each(dll name, the RVA of its function table) for every import
// descriptor up to the closing one; false when the table is damaged or each
// says so.
template <typename Each>
bool PeFile::eachImport(Each each) const {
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
        // Without a lookup table the address table holds the same entries
        // until the loader fills it.
        if (!each(file.text(name), lookup != 0 ? lookup : addresses)) return false;
    }
    return true;
}

bool PeFile::importedDlls(std::vector<std::string>& names) const {
    return eachImport([&names](const std::string& dll, std::uint32_t) {
        if (!dll.empty()) names.push_back(dll);
        return true;
    });
}

bool PeFile::imports(std::vector<PeImport>& found) const {
    return eachImport([this, &found](const std::string& dll, std::uint32_t functionTable) {
        PeImport entry{dll, {}};
        if (!importedFunctions(functionTable, entry.functions)) return false;
        if (!entry.dll.empty()) found.push_back(std::move(entry));
        return true;
    });
}

bool PeFile::importedFunctions(std::uint32_t tableRva, std::vector<std::string>& functions) const {
    std::uint64_t table = 0;
    if (!fileOffset(tableRva, table)) return false;
    const bool wide = fields.magic == pe32PlusMagic;
    const std::uint64_t entrySize = wide ? 8 : 4;
    for (std::uint32_t i = 0; i < mostFunctions; ++i) {
        const std::uint64_t at = table + std::uint64_t{i} * entrySize;
        std::uint32_t low = 0, high = 0;
        if (!file.u32(at, low) || (wide && !file.u32(at + 4, high))) return false;
        if (low == 0 && high == 0) return true;
        const bool byOrdinal = wide ? (high & 0x80000000u) != 0 : (low & 0x80000000u) != 0;
        if (byOrdinal) {
            functions.push_back("#" + std::to_string(low & 0xFFFFu));
            continue;
        }
        std::uint64_t hint = 0;
        if (!fileOffset(low & 0x7FFFFFFFu, hint)) return false;
        const std::string function = file.text(hint + 2);
        if (function.empty()) return false;
        functions.push_back(function);
    }
    return false;
}

bool PeFile::exportedNames(std::vector<std::string>& names) const {
    std::uint32_t exportRva = 0, exportSize = 0;
    if (!directory(PeDirectory::exports, exportRva, exportSize)) return true;
    std::uint64_t table = 0;
    std::uint32_t count = 0, namesRva = 0;
    if (!fileOffset(exportRva, table) || !file.u32(table + 24, count) ||
        !file.u32(table + 32, namesRva))
        return false;
    if (count == 0) return true;
    std::uint64_t list = 0;
    if (count > mostFunctions || !fileOffset(namesRva, list)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameRva = 0;
        std::uint64_t name = 0;
        if (!file.u32(list + std::uint64_t{i} * 4, nameRva) || !fileOffset(nameRva, name))
            return false;
        names.push_back(file.text(name));
    }
    return true;
}

// The version resource: the first entry of type RT_VERSION, whatever its
// name and language, three levels down the resource tree.
bool PeFile::versionBlock(std::uint64_t& at, std::uint64_t& size) const {
    std::uint32_t rootRva = 0, rootSize = 0;
    std::uint64_t root = 0;
    if (!directory(PeDirectory::resources, rootRva, rootSize) || !fileOffset(rootRva, root))
        return false;
    std::uint64_t level = root;
    for (int depth = 0; depth < 3; ++depth) {
        std::uint32_t named = 0, numbered = 0;
        if (!file.u16(level + 12, named) || !file.u16(level + 14, numbered)) return false;
        bool found = false;
        for (std::uint32_t i = 0; i < named + numbered && !found; ++i) {
            const std::uint64_t entry = level + 16 + std::uint64_t{i} * 8;
            std::uint32_t id = 0, offset = 0;
            if (!file.u32(entry, id) || !file.u32(entry + 4, offset)) return false;
            if (depth == 0 && id != resourceVersionType) continue;
            const bool isDirectory = (offset & subdirectoryFlag) != 0;
            if (isDirectory != (depth < 2)) return false;
            level = root + (offset & ~subdirectoryFlag);
            found = true;
        }
        if (!found) return false;
    }
    std::uint32_t dataRva = 0, dataSize = 0;
    if (!file.u32(level, dataRva) || !file.u32(level + 4, dataSize) || !fileOffset(dataRva, at))
        return false;
    size = dataSize;
    return true;
}

std::string PeFile::versionText(const std::string& key) const {
    std::uint64_t at = 0, size = 0;
    const std::string& bytes = file.all();
    if (!versionBlock(at, size) || at > bytes.size() || size > bytes.size() - at)
        return std::string();
    char text[256] = {};
    const auto* block = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return zv::versionResourceText(block, static_cast<std::size_t>(size), key.c_str(), text,
                                   sizeof text)
               ? std::string(text)
               : std::string();
}

}  // namespace zvhost
