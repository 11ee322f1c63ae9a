#pragma once
// Small Windows images for the tool's tests: a DLL with one section that
// holds an import table and an export directory, its fields set to good or
// damaged values.
#include <cstdint>
#include <string>

namespace zvhosttest {

// A DLL with one section that holds an import table of two entries.
struct ImageBuilder {
    std::uint32_t magic = 0x10B;
    std::uint32_t directoryCount = 16;
    std::uint32_t importRva = 0x1000;
    std::uint32_t secondNameRva = 0x1090;
    std::uint32_t functionNameRva = 0x1180;  // the first DLL's one function by name
    std::uint32_t exportRva = 0x1200;
    std::size_t size = 0x600;

    std::string build() const {
        std::string bytes(0x600, '\0');
        auto put = [&bytes](std::size_t at, std::uint32_t value, int width) {
            for (int i = 0; i < width; ++i)
                bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
        };
        auto text = [&bytes](std::size_t at, const std::string& name) {
            bytes.replace(at, name.size(), name);
        };
        const bool plus = magic == 0x20B;
        const std::uint32_t optionalSize = plus ? 240 : 224;
        put(0, 0x5A4D, 2);
        put(0x3C, 0x40, 4);
        put(0x40, 0x00004550, 4);
        put(0x44, plus ? 0x8664 : 0x14C, 2);  // machine
        put(0x46, 1, 2);                      // one section
        put(0x54, optionalSize, 2);
        put(0x56, 0x2102, 2);  // a 32-bit executable DLL
        const std::size_t optional = 0x58;
        put(optional, magic, 2);
        put(optional + 70, 0x0140, 2);  // ASLR, DEP
        const std::size_t directories = optional + (plus ? 112 : 96);
        put(directories - 4, directoryCount, 4);
        put(directories, exportRva, 4);
        put(directories + 4, 40, 4);
        put(directories + 8, importRva, 4);
        put(directories + 12, 40, 4);
        const std::size_t section = optional + optionalSize;
        put(section + 12, 0x1000, 4);  // its address
        put(section + 16, 0x400, 4);   // its size in the file
        put(section + 20, 0x200, 4);   // its place in the file
        put(0x200, 0x1100, 4);         // first descriptor: lookup table, name
        put(0x200 + 12, 0x1080, 4);
        put(0x214, 0x1110, 4);  // second descriptor
        put(0x214 + 12, secondNameRva, 4);
        text(0x280, "HCNetSDK.dll");
        text(0x290, "KERNEL32.dll");
        // The first DLL's functions: one by name, one by ordinal. Its entries
        // are as wide as the image's addresses.
        const int entry = plus ? 8 : 4;
        put(0x300, functionNameRva, 4);
        put(0x300 + entry, 7, 2);
        put(0x300 + entry + (plus ? 7 : 3), 0x80, 1);
        text(0x382, "NET_DVR_Init");
        // Exports: two names.
        put(0x400 + 24, 2, 4);       // the number of names
        put(0x400 + 32, 0x1240, 4);  // their list
        put(0x440, 0x1260, 4);
        put(0x444, 0x1270, 4);
        text(0x460, "net_init");
        text(0x470, "net_login");
        bytes.resize(size);
        return bytes;
    }
};

}  // namespace zvhosttest
