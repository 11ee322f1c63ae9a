// The channel catalogue, queried through the built plug-in.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/channel_device.h"
#include "tests/support/standin_fixture.h"
#include "zvplugin.h"

namespace {

const std::string gbkChannel = "\xCD\xA8\xB5\xC0";

class DeviceQueryTest : public StandinTest {
protected:
    static ZvDeviceLogin* loginWith(int count) {
        ZvDeviceLogin* login = loginWithChannels(count);
        EXPECT_NE(login, nullptr);
        return login;
    }

    void setConfig(std::uint32_t base, const std::vector<std::string>& ips) {
        config = ChannelConfigRecord(base);
        for (size_t i = 0; i < ips.size(); ++i) config.setEntry(i, ips[i]);
        config.script();
    }

    static std::string handleText(ZvDeviceLogin* login) {
        return std::to_string(static_cast<std::int32_t>(
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(login))));
    }

    static std::string query(ZvDeviceLogin* login, int* result = nullptr) {
        std::vector<char> buffer(4 << 20);
        std::uint32_t length = 0;
        const int r = net_deviceQuery(login, 0, 0, 0, buffer.data(),
                                      static_cast<std::uint32_t>(buffer.size()), &length);
        if (result != nullptr) *result = r;
        return std::string(buffer.data(), r == 0 ? length : 0);
    }

    static std::string intMember(const std::string& name, const std::string& value) {
        return "<member><name>" + name + "</name><value><int>" + value + "</int></value></member>";
    }
    static std::string textMember(const std::string& name, const std::string& value) {
        return "<member><name>" + name + "</name><value>" + value + "</value></member>";
    }
    static std::string row(int i, std::uint32_t base, const std::string& dockId,
                           const std::string& ip) {
        const std::string n = std::to_string(i + 1);
        return "<value><struct>" + intMember("channel", n) + textMember("code", "") +
               intMember("dockId", dockId) + intMember("dome", "1") + intMember("enabled", "1") +
               intMember("id", std::to_string(static_cast<std::int32_t>(base + i))) +
               textMember("ip", ip) + intMember("lable", n) + textMember("name", gbkChannel + n) +
               intMember("protocol", "0") + "</struct></value>";
    }

    ChannelConfigRecord config;
};

TEST_F(DeviceQueryTest, OneChannelGivesTheDocumentedText) {
    ZvDeviceLogin* login = loginWith(1);
    setConfig(33, {"192.0.2.10"});
    const std::string dockId = handleText(login);
    const std::string expected =
        "<value><struct><member><name>count</name><value><int>1</int></value></member>"
        "<member><name>rows</name><value><array><data><value><struct><member><name>channel"
        "</name><value><int>1</int></value></member><member><name>code</name><value></value>"
        "</member><member><name>dockId</name><value><int>" +
        dockId +
        "</int></value></member>"
        "<member><name>dome</name><value><int>1</int></value></member><member><name>enabled"
        "</name><value><int>1</int></value></member><member><name>id</name><value><int>33"
        "</int></value></member><member><name>ip</name><value>192.0.2.10</value></member>"
        "<member><name>lable</name><value><int>1</int></value></member><member><name>name"
        "</name><value>\xCD\xA8\xB5\xC0\x31</value></member><member><name>protocol</name>"
        "<value><int>0</int></value></member></struct></value></data></array></value>"
        "</member></struct></value>";
    EXPECT_EQ(expected.size(), 808u - 7u + dockId.size());
    EXPECT_EQ(query(login), expected);

    const auto reads = zvsim::callsOf("NET_DVR_GetDVRConfig");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].arg("command"), 1062);
    EXPECT_EQ(reads[0].arg("channel"), 0);
    EXPECT_EQ(reads[0].arg("bufferSize"), static_cast<std::int64_t>(channelConfigLayout.size));
    // The buffer reached the SDK zero-filled.
    EXPECT_EQ(reads[0].blobs[0], std::vector<unsigned char>(channelConfigLayout.size, 0));
    net_logout(login);
}

TEST_F(DeviceQueryTest, NoChannelsGiveOnlyTheCount) {
    ZvDeviceLogin* login = loginWith(0);
    setConfig(1, {});
    EXPECT_EQ(query(login),
              "<value><struct><member><name>count</name><value><int>0</int></value></member>"
              "</struct></value>");
    net_logout(login);
}

TEST_F(DeviceQueryTest, RowsFollowTheDeviceTable) {
    ZvDeviceLogin* login = loginWith(10);
    setConfig(4000000000u, {"10.0.0.1", "10.0.0.2", "10.0.0.3"});
    const std::string dockId = handleText(login);
    std::string rows;
    for (int i = 0; i < 10; ++i)
        rows += row(i, 4000000000u, dockId, i < 3 ? "10.0.0." + std::to_string(i + 1) : "");
    EXPECT_EQ(query(login), "<value><struct>" + intMember("count", "10") +
                                "<member><name>rows</name><value><array><data>" + rows +
                                "</data></array></value></member></struct></value>");
    net_logout(login);
}

TEST_F(DeviceQueryTest, AddressesStayInsideTheRecord) {
    ZvDeviceLogin* login = loginWith(172);
    setConfig(0, {});
    // Entry 170 starts 272 bytes before the end and has no terminator;
    // entry 171 would start past the end.
    std::memset(config.bytes.data() + channelConfigLayout.entry(170), 'A', 272);
    config.script();
    const std::string text = query(login);
    const std::string dockId = handleText(login);
    EXPECT_NE(text.find(row(170, 0, dockId, std::string(272, 'A'))), std::string::npos);
    EXPECT_NE(text.find(row(171, 0, dockId, "") + "</data>"), std::string::npos);
    net_logout(login);
}

TEST_F(DeviceQueryTest, BufferEdges) {
    ZvDeviceLogin* login = loginWith(2);
    setConfig(1, {"192.0.2.1", "192.0.2.2"});
    const std::string text = query(login);
    ASSERT_FALSE(text.empty());
    const auto size = static_cast<std::uint32_t>(text.size());

    std::vector<char> buffer(text.size() + 1, '#');
    std::uint32_t length = 7;
    EXPECT_EQ(net_deviceQuery(login, 0, 0, 0, buffer.data(), size - 1, &length), 1);
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(text.size() + 1, '#'));

    EXPECT_EQ(net_deviceQuery(login, 0, 0, 0, buffer.data(), size, &length), 0);
    EXPECT_EQ(length, size);
    EXPECT_EQ(std::string(buffer.data(), size), text);
    EXPECT_EQ(buffer[size], '#');  // no terminator is added

    std::fill(buffer.begin(), buffer.end(), '#');
    EXPECT_EQ(net_deviceQuery(login, 0, 0, 0, buffer.data(), size, nullptr), 0);
    EXPECT_EQ(std::string(buffer.data(), size), text);
    net_logout(login);
}

TEST_F(DeviceQueryTest, FailuresLeaveTheBufferAlone) {
    char buffer[16] = "untouched";
    std::uint32_t length = 3;
    EXPECT_EQ(net_deviceQuery(nullptr, 0, 0, 0, buffer, sizeof(buffer), &length), -1);
    ZvDeviceLogin* login = loginWith(1);
    EXPECT_EQ(net_deviceQuery(login, 0, 0, 0, nullptr, 100, &length), -1);
    EXPECT_EQ(zvsim::callsOf("NET_DVR_GetDVRConfig").size(), 0u);

    zvsim_setResult("NET_DVR_GetDVRConfig", 0);
    EXPECT_EQ(net_deviceQuery(login, 0, 0, 0, buffer, sizeof(buffer), &length), -1);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(length, 3u);
    net_logout(login);
}

}  // namespace
