// A failed load of the plug-in explained from its folder's files: a vendor
// DLL that lacks a function (error 127) and an image of the wrong kind (193)
// named as the deployment check names them. Under Wine also with the system's
// own words and, for 193, through a real load.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_folder.h"
#include "tests/tools/pe_image_builder.h"
#include "tools/zvhost/load_error.h"

#ifdef _WIN32
#include <iterator>

#include "tools/zvhost/host_platform.h"
#include "tools/zvhost/library_loader.h"
#endif

namespace {

namespace fs = std::filesystem;
using namespace zvhost;
using zvhosttest::ImageBuilder;

// This run's own folder (tests/support/run_folder.h).
fs::path runFolder() {
    static const fs::path folder = zvtest::makeRunFolder("load-error-test");
    return folder;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string randomBytes() {
    std::string bytes(4096, '\0');
    std::uint32_t state = 1;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string image64() {
    ImageBuilder builder;
    builder.magic = 0x20B;
    return builder.build();
}

// The plug-in imports NET_DVR_Init and one function by ordinal from the
// network library; this one exports other names and imports nothing.
std::string networkLibraryWithoutTheFunction() {
    ImageBuilder builder;
    builder.importRva = 0;
    return builder.build();
}

struct Case {
    const char* what;
    std::uint32_t code;
    std::string plugin;
    std::string finding;  // "<plugin>" and "<folder>" stand for the paths; empty: none
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"a vendor release without a function the plug-in imports", windowsProcedureNotFound,
         ImageBuilder().build(),
         "HCNetSDK.dll in <folder> lacks NET_DVR_Init: the plug-in needs the 2 functions listed in "
         "the reference; install the vendor release that has them"},
        {"a 64-bit plug-in", windowsBadImage, image64(),
         "<plugin> is a 64-bit (x86-64) image: the plug-in is a 32-bit (x86) DLL for a 32-bit "
         "host; put bin\\zvPlugin.dll of the kit there"},
        {"a plug-in of random bytes", windowsBadImage, randomBytes(),
         "<plugin> is not a Windows DLL (no PE image): put bin\\zvPlugin.dll of the kit there"},
        // Other errors are not the files' to explain, even where they are wrong.
        {"access denied", 5, image64(), ""},
    };
    return all;
}

// The case's folder: the plug-in and the network library beside it.
std::string deploy(std::size_t index) {
    const fs::path folder = runFolder() / ("case-" + std::to_string(index));
    fs::create_directories(folder);
    writeFile(folder / "zvPlugin.dll", cases()[index].plugin);
    writeFile(folder / "HCNetSDK.dll", networkLibraryWithoutTheFunction());
    return (folder / "zvPlugin.dll").string();
}

std::string finding(const Case& c, const std::string& pluginPath) {
    std::string text = c.finding;
    const std::string folder = fs::path(pluginPath).parent_path().string();
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"<plugin>", pluginPath}, {"<folder>", folder}})
        if (const auto at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), value);
    return text.empty() ? text : "\n" + text;
}

class LoadError : public ::testing::Test {
protected:
    static void TearDownTestSuite() { fs::remove_all(runFolder()); }
};

TEST_F(LoadError, FillsInTheFileAndTrimsTheSystemsText) {
    EXPECT_EQ(windowsErrorLine(193, "Bad EXE format for %1.\r\n", "C:\\host\\zvPlugin.dll"),
              "Windows error 193: Bad EXE format for C:\\host\\zvPlugin.dll.");
    // A file whose name holds the insert is filled in once.
    EXPECT_EQ(windowsErrorLine(2, "%1 and %1 ", "a%1"), "Windows error 2: a%1 and a%1");
}

TEST_F(LoadError, NamesTheFaultsOfTheFolderForMissingFunctionsAndBadImages) {
    for (std::size_t i = 0; i < cases().size(); ++i) {
        const Case& c = cases()[i];
        const std::string path = deploy(i);
        EXPECT_EQ(loadErrorText(c.code, "Text of %1.\r\n", path, loadErrorFaults(c.code, path, {})),
                  windowsErrorLine(c.code, "Text of %1.", path) + finding(c, path))
            << c.what;
    }
}

#ifdef _WIN32
// The same with the system's own words, which must name the file.
TEST_F(LoadError, SaysWhatTheSystemSaysWithItsInsertsFilledIn) {
    for (std::size_t i = 0; i < cases().size(); ++i) {
        const Case& c = cases()[i];
        const std::string path = deploy(i);
        LoadFailure failure;
        loader::explainFailure(c.code, path, failure);
        const std::string& text = failure.systemText;
        const std::string expected = finding(c, path);
        const std::string start = "Windows error " + std::to_string(c.code) + ": ";
        ASSERT_GT(text.size(), start.size() + expected.size()) << text;
        const std::string line = text.substr(0, text.size() - expected.size());
        EXPECT_EQ(failure.problem, LoadProblem::other) << c.what;
        EXPECT_EQ(line.rfind(start, 0), 0u) << text;
        EXPECT_EQ(line.find('\n'), std::string::npos) << text;
        EXPECT_EQ(text.substr(line.size()), expected) << text;
        EXPECT_EQ(text.find("%1"), std::string::npos) << text;
        if (c.code == windowsBadImage) {
            EXPECT_NE(line.find(path), std::string::npos) << text;
        }
    }
}

// A real load of an image of the wrong kind: the loader's code comes
// through the same explanation.
TEST_F(LoadError, ARealLoadOfABadImageIsExplained) {
    for (std::size_t i = 0; i < cases().size(); ++i) {
        const Case& c = cases()[i];
        if (c.code != windowsBadImage) continue;
        const std::string path = deploy(i);
        LoadFailure failure;
        ASSERT_EQ(loader::load(path, failure), nullptr) << c.what;
        LoadFailure explained;
        loader::explainFailure(windowsBadImage, path, explained);
        EXPECT_EQ(failure.systemText, explained.systemText) << c.what;
    }
}

std::string fileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Windows refuses a DLL of the wrong kind that a vendor DLL imports from the
// search path with 193, though the plug-in's folder is sound: the import
// tables name it. The built files, the decoding library made to import a
// DLL that only a folder on the PATH holds.
TEST_F(LoadError, NamesAnImageOfTheWrongKindOnTheSearchPath) {
    const fs::path built = programFolder();
    const fs::path folder = runFolder() / "sound";
    const fs::path other = runFolder() / "on-the-path";
    fs::create_directories(folder);
    fs::create_directories(other);
    for (const char* name : {"zvPlugin.dll", "HCNetSDK.dll"})
        fs::copy_file(built / name, folder / name);
    std::string decoding = fileBytes(built / "PlayCtrl.dll");
    const auto at = decoding.find("HCNetSDK.dll");
    ASSERT_NE(at, std::string::npos);
    decoding.replace(at, 12, "HCNetSDQ.dll");
    writeFile(folder / "PlayCtrl.dll", decoding);
    writeFile(other / "HCNetSDQ.dll", image64());

    std::string path;
    ASSERT_TRUE(environmentValue("PATH", path));
    setEnvironmentValue("PATH", (other.string() + ";" + path).c_str());
    LoadFailure failure;
    const std::string plugin = (folder / "zvPlugin.dll").string();
    loader::explainFailure(windowsBadImage, plugin, failure);
    setEnvironmentValue("PATH", path.c_str());

    const std::string expected = "\nHCNetSDQ.dll in " + other.string() + ", which " +
                                 (folder / "PlayCtrl.dll").string() +
                                 " imports, is a 64-bit (x86-64) image: a load takes the first "
                                 "HCNetSDQ.dll on the search path; put its 32-bit (x86) release in "
                                 "the plug-in's folder, which is searched first";
    const std::string& text = failure.systemText;
    ASSERT_GT(text.size(), expected.size()) << text;
    EXPECT_EQ(text.substr(text.find('\n')), expected) << text;
}
#endif

}  // namespace
