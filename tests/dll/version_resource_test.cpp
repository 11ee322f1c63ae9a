// The version resource of the built DLL and host tool, read as Windows
// shows it in a file's properties, against the public header's version and
// the tree's state at this build.
#include <windows.h>

#include "core/sdk/simulated_device.h"
#include "tests/support/child_process.h"
#include "zv_build_state.h"
#include "zvplugin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct VersionInfo {
    std::vector<char> block;
    bool read(const std::string& file) {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
        if (size == 0) return false;
        block.resize(size);
        return GetFileVersionInfoA(file.c_str(), 0, size, block.data()) != 0;
    }
    std::string text(const char* key) {
        void* value = nullptr;
        UINT length = 0;
        const std::string path = std::string("\\StringFileInfo\\040904B0\\") + key;
        if (!VerQueryValueA(block.data(), path.c_str(), &value, &length) || value == nullptr)
            return "";
        return static_cast<const char*>(value);
    }
    VS_FIXEDFILEINFO fixed() {
        void* value = nullptr;
        UINT length = 0;
        VS_FIXEDFILEINFO info{};
        if (VerQueryValueA(block.data(), "\\", &value, &length) && length >= sizeof(info))
            info = *static_cast<VS_FIXEDFILEINFO*>(value);
        return info;
    }
};

TEST(VersionResource, PluginAndHostCarryVersionBuildAndMaker) {
    const std::string build = std::to_string(ZV_BUILD_NUMBER);
    const std::string released =
        std::string(ZV_EXPECTED_VERSION) + " (build " + build + ", " + ZV_EXPECTED_COMMIT + ")";
    const struct {
        const char* file;
        const char* description;
    } files[] = {{"zvPlugin.dll", "zvPlugin: device plug-in"},
                 {"zvhost.exe", "zvhost: command-line host"}};
    for (const auto& f : files) {
        VersionInfo info;
        ASSERT_TRUE(info.read(childprocess::programFolder() + f.file)) << f.file;
        EXPECT_EQ(info.text("FileVersion"), ZV_EXPECTED_VERSION "." + build) << f.file;
        EXPECT_EQ(info.text("ProductVersion"), released + (ZV_MODIFIED ? "-modified" : ""))
            << f.file;
        EXPECT_EQ(info.text("ProductName"), "zvPlugin") << f.file;
        EXPECT_EQ(info.text("CompanyName"), "The zvPlugin authors") << f.file;
        EXPECT_EQ(info.text("LegalCopyright"), "Copyright (c) 2026 The zvPlugin authors") << f.file;
        EXPECT_EQ(info.text("OriginalFilename"), f.file) << f.file;
        EXPECT_EQ(info.text("FileDescription").rfind(f.description, 0), 0u)
            << f.file << ": " << info.text("FileDescription");
        const VS_FIXEDFILEINFO fixed = info.fixed();
        EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu) << f.file;
        EXPECT_EQ(fixed.dwFileVersionMS, (ZV_VERSION_MAJOR << 16u) | ZV_VERSION_MINOR) << f.file;
        EXPECT_EQ(fixed.dwFileVersionLS, (ZV_VERSION_PATCH << 16u) | ZV_BUILD_NUMBER) << f.file;
        EXPECT_EQ(fixed.dwProductVersionMS, fixed.dwFileVersionMS) << f.file;
        EXPECT_EQ(fixed.dwProductVersionLS, fixed.dwFileVersionLS) << f.file;
    }
}

// A build from a tree with changes to tracked files cannot pass for a
// released one: the private-build flag, and a PrivateBuild text naming it.
TEST(VersionResource, ModifiedTreeIsMarkedPrivate) {
    for (const char* file : {"zvPlugin.dll", "zvhost.exe"}) {
        VersionInfo info;
        ASSERT_TRUE(info.read(childprocess::programFolder() + file)) << file;
        const VS_FIXEDFILEINFO fixed = info.fixed();
        EXPECT_EQ(fixed.dwFileFlagsMask & VS_FF_PRIVATEBUILD, DWORD{VS_FF_PRIVATEBUILD}) << file;
        EXPECT_EQ((fixed.dwFileFlags & VS_FF_PRIVATEBUILD) != 0, ZV_MODIFIED != 0) << file;
        EXPECT_EQ(info.text("PrivateBuild"), ZV_MODIFIED ? ZV_PRIVATE_BUILD_TEXT : "") << file;
        EXPECT_EQ(fixed.dwFileFlags & ~DWORD{VS_FF_PRIVATEBUILD}, 0u) << file;
    }
}

// The header's comparable number is the DLL's major, minor and patch.
TEST(VersionResource, HeaderNumberIsTheResources) {
    VersionInfo info;
    ASSERT_TRUE(info.read(childprocess::programFolder() + "zvPlugin.dll"));
    const VS_FIXEDFILEINFO fixed = info.fixed();
    const unsigned long major = fixed.dwProductVersionMS >> 16u;
    const unsigned long minor = fixed.dwProductVersionMS & 0xFFFFu;
    const unsigned long patch = fixed.dwProductVersionLS >> 16u;
    EXPECT_EQ(static_cast<unsigned long>(ZVPLUGIN_VERSION_NUMBER),
              (major << 16u) | (minor << 8u) | patch);
    EXPECT_EQ(info.text("FileVersion").rfind(ZVPLUGIN_VERSION_STRING ".", 0), 0u)
        << info.text("FileVersion");
    EXPECT_TRUE(ZVPLUGIN_AT_LEAST(major, minor, patch));
    EXPECT_FALSE(ZVPLUGIN_AT_LEAST(major, minor, patch + 1));
    EXPECT_FALSE(ZVPLUGIN_AT_LEAST(major, minor + 1, 0));
    EXPECT_TRUE(ZVPLUGIN_AT_LEAST(major, minor, 0));
}

// The stand-ins under the vendor's file names say in their version resource
// that they are the simulated device, for tests only.
TEST(VersionResource, StandinsNameTheSimulatedDevice) {
    for (const char* file : {"HCNetSDK.dll", "PlayCtrl.dll"}) {
        VersionInfo info;
        ASSERT_TRUE(info.read(childprocess::programFolder() + file)) << file;
        EXPECT_EQ(info.text("ProductName"), ZV_SIMULATED_DEVICE_PRODUCT) << file;
        EXPECT_EQ(info.text("OriginalFilename"), file) << file;
        EXPECT_NE(info.text("FileDescription").find("for tests only"), std::string::npos)
            << file << ": " << info.text("FileDescription");
    }
}

// net_init reads the loaded network library's version resource: beside the
// simulated device the field log says so at error level.
TEST(VersionResource, PluginLogsTheSimulatedNetworkLibraryAtInit) {
    const std::string logFile = childprocess::programFolder() + "zv-simulated-device.log";
    DeleteFileA(logFile.c_str());
    ASSERT_TRUE(SetEnvironmentVariableA("ZV_LOG", "error"));
    ASSERT_TRUE(SetEnvironmentVariableA("ZV_LOG_FILE", logFile.c_str()));
    HMODULE plugin = LoadLibraryA((childprocess::programFolder() + "zvPlugin.dll").c_str());
    ASSERT_NE(plugin, nullptr);
    auto init = reinterpret_cast<ZvNetInitFn>(GetProcAddress(plugin, "net_init"));
    auto uninit = reinterpret_cast<ZvNetUninitFn>(GetProcAddress(plugin, "net_uninit"));
    ASSERT_TRUE(init != nullptr && uninit != nullptr);
    EXPECT_EQ(init(), 0);
    uninit();
    FreeLibrary(plugin);
    std::ifstream file(logFile, std::ios::binary);
    std::ostringstream log;
    log << file.rdbuf();
    EXPECT_NE(
        log.str().find(
            " error net_init: the network library HCNetSDK.dll is the " ZV_SIMULATED_DEVICE_PRODUCT
            ", for tests only"),
        std::string::npos)
        << log.str();
}

}  // namespace
