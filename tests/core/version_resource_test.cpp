// The version resource reader against trees built here as the resource
// compiler lays them out, and against damaged ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/version_resource.h"

namespace {

using Bytes = std::vector<unsigned char>;

void put16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void pad(Bytes& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

void putWide(Bytes& out, const std::u16string& text) {
    for (char16_t unit : text) put16(out, static_cast<std::uint16_t>(unit));
    put16(out, 0);
}

// One node: header, key, value, then its children, each aligned to 4 bytes
// (the node starts aligned, as every node of a tree does).
Bytes node(const std::u16string& key, std::uint16_t type, const Bytes& value,
           std::uint16_t valueLength, const std::vector<Bytes>& children = {}) {
    Bytes out(6, 0);
    putWide(out, key);
    pad(out);
    out.insert(out.end(), value.begin(), value.end());
    for (const Bytes& child : children) {
        pad(out);
        out.insert(out.end(), child.begin(), child.end());
    }
    out[0] = static_cast<unsigned char>(out.size() & 0xFF);
    out[1] = static_cast<unsigned char>(out.size() >> 8);
    out[2] = static_cast<unsigned char>(valueLength & 0xFF);
    out[3] = static_cast<unsigned char>(valueLength >> 8);
    out[4] = static_cast<unsigned char>(type);
    return out;
}

Bytes text(const std::u16string& key, const std::u16string& value) {
    Bytes bytes;
    putWide(bytes, value);
    return node(key, 1, bytes, static_cast<std::uint16_t>(value.size() + 1));
}

// VS_VERSION_INFO with its 52-byte fixed part, a string table of the
// given texts and a VarFileInfo after it.
Bytes tree(const std::vector<Bytes>& texts) {
    const Bytes table = node(u"040904B0", 1, {}, 0, texts);
    const Bytes strings = node(u"StringFileInfo", 1, {}, 0, {table});
    const Bytes var = node(u"VarFileInfo", 1, {}, 0, {node(u"Translation", 0, Bytes(4, 9), 4)});
    return node(u"VS_VERSION_INFO", 0, Bytes(52, 0xBD), 52, {strings, var});
}

std::string read(const Bytes& bytes, const char* key, std::size_t capacity = 64) {
    std::vector<char> out(capacity + 1, 'x');
    if (!zv::versionResourceText(bytes.data(), bytes.size(), key, out.data(), capacity))
        return "<none>";
    return out.data();
}

TEST(VersionResource, FindsEachTextOfTheTable) {
    const Bytes bytes = tree({text(u"CompanyName", u"The zvPlugin authors"),
                              text(u"ProductName", u"zvsim simulated device"),
                              text(u"Product", u"short key"), text(u"Odd", u"abc")});
    EXPECT_EQ(read(bytes, "ProductName"), "zvsim simulated device");
    EXPECT_EQ(read(bytes, "CompanyName"), "The zvPlugin authors");
    EXPECT_EQ(read(bytes, "Product"), "short key");  // a prefix of another key is its own
    EXPECT_EQ(read(bytes, "Odd"), "abc");
    EXPECT_EQ(read(bytes, "ProductNam"), "<none>");
    EXPECT_EQ(read(bytes, "Translation"), "<none>");    // binary, not a text
    EXPECT_EQ(read(bytes, "ProductName", 6), "zvsim");  // cut to the buffer, terminated
    EXPECT_EQ(read(tree({text(u"ProductName", u"caf\u00e9")}), "ProductName"), "caf?");
}

TEST(VersionResource, RefusesDamagedTreesWithoutReadingPastThem) {
    const Bytes good = tree({text(u"ProductName", u"zvsim simulated device")});
    struct Case {
        const char* name;
        std::size_t size;  // bytes handed over
        std::size_t at;    // a byte changed, or past the end for none
        unsigned char byte;
    };
    const Case cases[] = {
        {"empty", 0, ~std::size_t{0}, 0},
        {"header only", 6, ~std::size_t{0}, 0},
        {"cut in the text", good.size() - 8, ~std::size_t{0}, 0},
        {"root longer than the bytes", good.size(), 1, 0x7F},
        {"root shorter than a header", good.size(), 0, 2},
    };
    for (const Case& c : cases) {
        Bytes bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.size));
        if (c.at < bytes.size()) bytes[c.at] = c.byte;
        if (c.at == 0) bytes[1] = 0;
        // A copy of its own, so that the sanitizers see any read past it.
        EXPECT_EQ(read(bytes, "ProductName"), "<none>") << c.name;
    }
    char out[8];
    EXPECT_FALSE(zv::versionResourceText(nullptr, 0, "ProductName", out, sizeof(out)));
    EXPECT_FALSE(zv::versionResourceText(good.data(), good.size(), "ProductName", out, 0));
}

}  // namespace
