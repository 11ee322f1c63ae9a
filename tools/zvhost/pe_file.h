#pragma once
// A Windows image (PE32 or PE32+, an .exe or a DLL) read from its file: the
// header fields that say what it was built for, its data directories and the
// DLLs it imports when it loads. Plain byte reading with bounds checks, so it
// reads Windows files on any platform and refuses a damaged one.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/zvhost/file_bytes.h"

namespace zvhost {

struct PeHeaders {
    std::uint32_t machine = 0;             // 0x14C: i386, 0x8664: x86-64
    std::uint32_t characteristics = 0;     // the file header's flags (0x2000: a DLL)
    std::uint32_t magic = 0;               // 0x10B: PE32, 0x20B: PE32+
    std::uint32_t dllCharacteristics = 0;  // 0x40: relocatable (ASLR), 0x100: DEP, ...
    std::uint32_t sectionCount = 0;
};

// The functions an image imports from one DLL, by name ("#N" for one
// imported by ordinal only).
struct PeImport {
    std::string dll;
    std::vector<std::string> functions;
};

// The machine field's values that the tool names.
enum PeMachine : std::uint32_t {
    peMachineI386 = 0x14C,
    peMachineAmd64 = 0x8664,
    peMachineArm = 0x1C4,
    peMachineArm64 = 0xAA64,
};
constexpr std::uint32_t pe32Magic = 0x10B;
constexpr std::uint32_t pe32PlusMagic = 0x20B;
constexpr std::uint32_t peDllFlag = 0x2000;  // in the file header's characteristics

// Indexes of the data directories.
enum class PeDirectory : unsigned { exports = 0, imports = 1, resources = 2 };

class PeFile {
public:
    // False when the file cannot be read or is no PE image.
    bool load(const std::string& path);
    bool parse(std::string bytes);

    const PeHeaders& headers() const { return fields; }
    // A data directory's address and size; false when the image has none.
    bool directory(PeDirectory which, std::uint32_t& rva, std::uint32_t& size) const;
    // The file offset of a relative virtual address; false outside every section.
    bool fileOffset(std::uint32_t rva, std::uint64_t& offset) const;
    // The DLLs named by the import directory, in its order (delayed imports
    // are left out, as they load later); none without an import directory.
    // False when the table is damaged.
    bool importedDlls(std::vector<std::string>& names) const;
    // The same DLLs with the functions taken from each. False when a table is damaged.
    bool imports(std::vector<PeImport>& found) const;
    // The names the export directory lists; none without one. False when it is damaged.
    bool exportedNames(std::vector<std::string>& names) const;
    // A text of the version resource's string table ("ProductVersion",
    // "FileVersion"); empty without a version resource or that text.
    std::string versionText(const std::string& key) const;
    const FileBytes& bytes() const { return file; }

private:
    bool readHeaders();
    template <typename Each>
    bool eachImport(Each each) const;
    bool importedFunctions(std::uint32_t tableRva, std::vector<std::string>& functions) const;
    bool versionBlock(std::uint64_t& at, std::uint64_t& size) const;

    FileBytes file;
    PeHeaders fields;
    std::uint64_t sections = 0;     // offset of the section table
    std::uint64_t directories = 0;  // offset of the data directories
    std::uint32_t directoryCount = 0;
};

}  // namespace zvhost
