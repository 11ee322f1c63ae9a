// The PE reader on small images made here: what a good image says, and that
// a damaged one is refused rather than read past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tools/pe_image_builder.h"
#include "tools/zvhost/pe_file.h"

namespace {

using zvhost::PeFile;
using zvhosttest::ImageBuilder;

TEST(PeFile, ReadsTheHeadersAndTheImportsOfPe32AndPe32Plus) {
    for (const std::uint32_t magic : {0x10Bu, 0x20Bu}) {
        ImageBuilder builder;
        builder.magic = magic;
        PeFile image;
        ASSERT_TRUE(image.parse(builder.build())) << magic;
        EXPECT_EQ(image.headers().machine, magic == 0x10B ? 0x14Cu : 0x8664u);
        EXPECT_EQ(image.headers().characteristics & 0x2000u, 0x2000u);
        EXPECT_EQ(image.headers().dllCharacteristics, 0x0140u);
        EXPECT_EQ(image.headers().magic, magic);
        std::vector<std::string> names;
        ASSERT_TRUE(image.importedDlls(names));
        EXPECT_EQ(names, (std::vector<std::string>{"HCNetSDK.dll", "KERNEL32.dll"}));
    }
}

TEST(PeFile, ReadsTheFunctionsImportedAndTheNamesExported) {
    for (const std::uint32_t magic : {0x10Bu, 0x20Bu}) {
        ImageBuilder builder;
        builder.magic = magic;
        PeFile image;
        ASSERT_TRUE(image.parse(builder.build())) << magic;
        std::vector<zvhost::PeImport> imports;
        ASSERT_TRUE(image.imports(imports)) << magic;
        ASSERT_EQ(imports.size(), 2u);
        EXPECT_EQ(imports[0].dll, "HCNetSDK.dll");
        EXPECT_EQ(imports[0].functions, (std::vector<std::string>{"NET_DVR_Init", "#7"})) << magic;
        EXPECT_EQ(imports[1].dll, "KERNEL32.dll");
        EXPECT_TRUE(imports[1].functions.empty());
        std::vector<std::string> exported;
        ASSERT_TRUE(image.exportedNames(exported));
        EXPECT_EQ(exported, (std::vector<std::string>{"net_init", "net_login"}));
    }
    // A function's name outside every section, an export list cut off.
    ImageBuilder badFunction;
    badFunction.functionNameRva = 0x9000;
    std::vector<zvhost::PeImport> imports;
    PeFile image;
    ASSERT_TRUE(image.parse(badFunction.build()));
    EXPECT_FALSE(image.imports(imports));
    ImageBuilder cut;
    cut.size = 0x444;
    ASSERT_TRUE(image.parse(cut.build()));
    std::vector<std::string> exported;
    EXPECT_FALSE(image.exportedNames(exported));
}

TEST(PeFile, AnImageWithoutAnImportDirectoryImportsNothing) {
    for (const bool noAddress : {true, false}) {
        ImageBuilder builder;
        if (noAddress)
            builder.importRva = 0;
        else
            builder.directoryCount = 1;  // the directories end before the imports
        PeFile image;
        ASSERT_TRUE(image.parse(builder.build()));
        std::vector<std::string> names;
        EXPECT_TRUE(image.importedDlls(names));
        EXPECT_TRUE(names.empty());
    }
}

TEST(PeFile, RefusesWhatIsNoImageAndADamagedImportTable) {
    EXPECT_FALSE(PeFile().parse(""));
    EXPECT_FALSE(PeFile().parse("MZ"));
    std::string elsewhere = ImageBuilder().build();
    elsewhere[0x40] = 'X';  // no PE signature where the DOS header points
    EXPECT_FALSE(PeFile().parse(elsewhere));
    ImageBuilder unknownKind;
    unknownKind.magic = 0x107;
    EXPECT_FALSE(PeFile().parse(unknownKind.build()));

    struct Damage {
        const char* what;
        ImageBuilder builder;
    };
    std::vector<Damage> damages(3);
    damages[0] = {"table outside every section", {}};
    damages[0].builder.importRva = 0x5000;
    damages[1] = {"a name outside every section", {}};
    damages[1].builder.secondNameRva = 0x9000;
    damages[2] = {"the file cut inside the table", {}};
    damages[2].builder.size = 0x210;
    for (const auto& damage : damages) {
        PeFile image;
        ASSERT_TRUE(image.parse(damage.builder.build())) << damage.what;
        std::vector<std::string> names;
        EXPECT_FALSE(image.importedDlls(names)) << damage.what;
    }
}

}  // namespace
