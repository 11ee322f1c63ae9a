// The version resource of the built DLL and host tool, read as Windows
// shows it in a file's properties.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string besideTest(const char* name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of("\\/") + 1) + name;
}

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
    const std::string productVersion =
        std::string(ZV_EXPECTED_VERSION) + " (build " + build + ", " + ZV_EXPECTED_COMMIT + ")";
    const struct {
        const char* file;
        const char* description;
    } files[] = {{"zvPlugin.dll", "zvPlugin: device plug-in"},
                 {"zvhost.exe", "zvhost: command-line host"}};
    for (const auto& f : files) {
        VersionInfo info;
        ASSERT_TRUE(info.read(besideTest(f.file))) << f.file;
        EXPECT_EQ(info.text("FileVersion"), ZV_EXPECTED_VERSION "." + build) << f.file;
        EXPECT_EQ(info.text("ProductVersion"), productVersion) << f.file;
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

}  // namespace
