// The catalogue text read by a real XML parser: libxml2 parses it as a GBK
// document and the rows are rebuilt from what it reads, so the text is known
// to be well-formed XML in the value encoding.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/channel_device.h"
#include "tests/support/standin_fixture.h"
#include "tests/support/xmlrpc_reader.h"
#include "zvplugin.h"

namespace {

using xmlrpc_reader::Value;

struct Row {
    std::int64_t id = 0;
    std::string name;
    std::int64_t lable = 0;
    std::string code;
    std::int64_t enabled = 0;
    std::int64_t dockId = 0;
    std::int64_t channel = 0;
    std::int64_t dome = 0;
    std::int64_t protocol = 0;
    std::string ip;

    bool operator==(const Row& o) const {
        return id == o.id && name == o.name && lable == o.lable && code == o.code &&
               enabled == o.enabled && dockId == o.dockId && channel == o.channel &&
               dome == o.dome && protocol == o.protocol && ip == o.ip;
    }
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{id " << r.id << ", name " << ::testing::PrintToString(r.name) << ", lable "
               << r.lable << ", code " << ::testing::PrintToString(r.code) << ", enabled "
               << r.enabled << ", dockId " << r.dockId << ", channel " << r.channel << ", dome "
               << r.dome << ", protocol " << r.protocol << ", ip " << ::testing::PrintToString(r.ip)
               << "}";
}

// An <int> as the host reads it: decimal text that fits in 32 bits.
::testing::AssertionResult readInt(const Value& value, std::int64_t& out) {
    if (value.kind != Value::int32) return ::testing::AssertionFailure() << "not an <int>";
    char* end = nullptr;
    out = std::strtoll(value.scalar.c_str(), &end, 10);
    if (value.scalar.empty() || *end != '\0' || out < INT32_MIN || out > INT32_MAX)
        return ::testing::AssertionFailure() << "bad <int> text " << value.scalar;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult readText(const Value& value, std::string& out) {
    if (value.kind != Value::text) return ::testing::AssertionFailure() << "not a text";
    out = value.scalar;
    return ::testing::AssertionSuccess();
}

// Rebuilds the rows and the count; every member is required, none may be extra.
::testing::AssertionResult rebuild(const Value& root, std::int64_t& count, std::vector<Row>& rows) {
    if (root.kind != Value::structure) return ::testing::AssertionFailure() << "root is no struct";
    rows.clear();
    bool haveCount = false;
    for (const auto& [name, value] : root.members) {
        if (name == "count") {
            if (auto r = readInt(value, count); !r) return r << " in count";
            haveCount = true;
        } else if (name == "rows") {
            if (value.kind != Value::array)
                return ::testing::AssertionFailure() << "rows is no array";
            for (std::size_t i = 0; i < value.elements.size(); ++i) {
                const Value& element = value.elements[i];
                if (element.kind != Value::structure)
                    return ::testing::AssertionFailure() << "row " << i << " is no struct";
                Row row;
                std::vector<std::string> seen;
                for (const auto& [key, field] : element.members) {
                    seen.push_back(key);
                    ::testing::AssertionResult r = ::testing::AssertionSuccess();
                    if (key == "id")
                        r = readInt(field, row.id);
                    else if (key == "name")
                        r = readText(field, row.name);
                    else if (key == "lable")
                        r = readInt(field, row.lable);
                    else if (key == "code")
                        r = readText(field, row.code);
                    else if (key == "enabled")
                        r = readInt(field, row.enabled);
                    else if (key == "dockId")
                        r = readInt(field, row.dockId);
                    else if (key == "channel")
                        r = readInt(field, row.channel);
                    else if (key == "dome")
                        r = readInt(field, row.dome);
                    else if (key == "protocol")
                        r = readInt(field, row.protocol);
                    else if (key == "ip")
                        r = readText(field, row.ip);
                    else
                        r = ::testing::AssertionFailure() << "unknown member";
                    if (!r) return r << " in row " << i << ", member " << key;
                }
                const std::vector<std::string> order = {"channel", "code",    "dockId", "dome",
                                                        "enabled", "id",      "ip",     "lable",
                                                        "name",    "protocol"};
                if (seen != order)
                    return ::testing::AssertionFailure()
                           << "row " << i << " members " << ::testing::PrintToString(seen);
                rows.push_back(row);
            }
        } else {
            return ::testing::AssertionFailure() << "unknown root member " << name;
        }
    }
    if (!haveCount) return ::testing::AssertionFailure() << "no count";
    return ::testing::AssertionSuccess();
}

class CatalogueXmlTest : public StandinTest, public ::testing::WithParamInterface<int> {};

TEST_P(CatalogueXmlTest, RowsRebuiltFromTheParsedText) {
    const int channels = GetParam();
    ZvDeviceLogin* login = loginWithChannels(channels);
    ASSERT_NE(login, nullptr);

    // Entries past the record's end have no text; one entry holds the five
    // characters XML escapes, so the parser undoes the writer's entities.
    const std::uint32_t base = 4000000000u;  // ids past 2^31 wrap to negative <int>s
    ChannelConfigRecord config(base);
    std::vector<std::string> ips;
    for (int i = 0; i < channels; ++i) {
        std::string ip = i == 1 ? "<10.0.0.1>&'\"" : "192.0.2." + std::to_string(i % 256);
        if (!config.setEntry(static_cast<std::size_t>(i), ip)) ip.clear();
        ips.push_back(ip);
    }
    config.script();

    std::vector<char> buffer(1 << 20);
    std::uint32_t length = 0;
    ASSERT_EQ(net_deviceQuery(login, 0, 0, 0, buffer.data(),
                              static_cast<std::uint32_t>(buffer.size()), &length),
              0);

    Value root;
    std::string error;
    ASSERT_TRUE(xmlrpc_reader::read(std::string_view(buffer.data(), length), root, error)) << error;
    std::int64_t count = -1;
    std::vector<Row> rows;
    ASSERT_TRUE(rebuild(root, count, rows));
    EXPECT_EQ(count, channels);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(channels));

    const auto dockId = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(login)));
    for (int i = 0; i < channels; ++i) {
        Row expected;
        expected.id = static_cast<std::int32_t>(base + static_cast<std::uint32_t>(i));
        expected.name = "\xCD\xA8\xB5\xC0" + std::to_string(i + 1);
        expected.lable = i + 1;
        expected.enabled = 1;
        expected.dockId = dockId;
        expected.channel = i + 1;
        expected.dome = 1;
        expected.protocol = 0;
        expected.ip = ips[static_cast<std::size_t>(i)];
        EXPECT_EQ(rows[static_cast<std::size_t>(i)], expected) << "row " << i;
    }
    net_logout(login);
}

INSTANTIATE_TEST_SUITE_P(Channels, CatalogueXmlTest, ::testing::Values(1, 3, 300));

TEST(XmlReaderTest, RefusesWhatIsNotTheValueEncoding) {
    const char* const refused[] = {
        "",                                                           // no document
        "<value><int>1</int>",                                        // not well-formed
        "<value> <int>1</int></value>",                               // blank beside an element
        "<value><i4>1</i4></value>",                                  // another integer element
        "<value><array><value/></array></value>",                     // no <data>
        "<value><struct><member><value/></member></struct></value>",  // no <name>
        "<value><base64>QQ=</base64></value>",                        // bad base64
    };
    for (std::size_t i = 0; i < sizeof(refused) / sizeof(refused[0]); ++i) {
        Value value;
        std::string error;
        EXPECT_FALSE(xmlrpc_reader::read(refused[i], value, error)) << "case " << i;
    }
}

TEST(XmlReaderTest, ReadsGbkTextsEntitiesAndBase64Back) {
    Value value;
    std::string error;
    ASSERT_TRUE(xmlrpc_reader::read(
        "<value><struct><member><name>a&amp;b</name><value>\xCD\xA8&lt;</value></member>"
        "<member><name>z</name><value><base64>QUJD\nRA==</base64></value></member>"
        "</struct></value>",
        value, error))
        << error;
    ASSERT_EQ(value.members.size(), 2u);
    EXPECT_EQ(value.members[0].first, "a&b");
    EXPECT_EQ(value.members[0].second.scalar, "\xCD\xA8<");
    EXPECT_EQ(value.members[1].second.kind, Value::base64);
    EXPECT_EQ(value.members[1].second.scalar, "ABCD");
    EXPECT_FALSE(xmlrpc_reader::carriable("a\rb"));
    EXPECT_FALSE(xmlrpc_reader::carriable("\x01"));
    EXPECT_FALSE(xmlrpc_reader::carriable("\xCD"));  // a lead byte alone
    EXPECT_TRUE(xmlrpc_reader::carriable("\t\n\xCD\xA8"));
}

}  // namespace
