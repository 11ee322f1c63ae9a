// Login, logout and the liveness probe, called through the built plug-in.
#include <cstring>
#include <string>
#include <vector>

#include "core/device_login.h"
#include "core/sdk/hcnetsdk.h"
#include "tests/support/standin_fixture.h"
#include "zvplugin.h"

namespace {

using Bytes = std::vector<unsigned char>;

class LoginTest : public StandinTest {
protected:
    // The channel count the login keeps, as the catalogue's count member
    // shows it (the host's handle does not lead to the record).
    static std::string catalogueCount(ZvDeviceLogin* login) {
        std::vector<char> buffer(64u << 20);
        std::uint32_t length = 0;
        if (net_deviceQuery(login, 0, 0, 0, buffer.data(),
                            static_cast<std::uint32_t>(buffer.size()), &length) != ZV_DONE)
            return "no catalogue";
        const std::string text(buffer.data(), length);
        const std::string before = "<name>count</name><value><int>";
        const auto at = text.find(before);
        if (at == std::string::npos) return "no count";
        const auto from = at + before.size();
        return text.substr(from, text.find('<', from) - from);
    }

    // The LoginRequest the stand-in saw, as it was at call time.
    static Bytes sentRequest() {
        const auto logins = zvsim::callsOf("NET_DVR_Login_V40");
        EXPECT_EQ(logins.size(), 1u);
        return logins.empty() ? Bytes{} : logins[0].blobs[0];
    }

    static Bytes expectedRequest(const std::string& host, std::uint16_t port,
                                 const std::string& user, const std::string& password) {
        Bytes bytes(400, 0);
        std::memcpy(bytes.data(), host.data(), host.size());
        bytes[130] = static_cast<unsigned char>(port & 0xFF);
        bytes[131] = static_cast<unsigned char>(port >> 8);
        std::memcpy(bytes.data() + 132, user.data(), user.size());
        std::memcpy(bytes.data() + 196, password.data(), password.size());
        return bytes;
    }
};

TEST_F(LoginTest, SendsTheExactRequestAndAZeroedDeviceInfo) {
    ZvDeviceLogin* login = net_login("zv://192.0.2.10:8000", "admin", "secret");
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(sentRequest(), expectedRequest("192.0.2.10", 8000, "admin", "secret"));
    const auto call = zvsim::callsOf("NET_DVR_Login_V40").at(0);
    EXPECT_EQ(call.blobs[1], Bytes(344, 0));
    net_logout(login);
}

TEST_F(LoginTest, AddressCasesReachTheSdkAsHostAndPort) {
    struct Case {
        const char* address;
        const char* host;
        std::uint16_t port;
    };
    const Case cases[] = {
        {"zv://192.0.2.10:8000", "192.0.2.10", 8000},
        {"zv://192.0.2.10:8000@2", "192.0.2.10", 8000},
        {"zv://cam:8000@", "cam", 8000},
        {"zv://cam:", "cam", 0},
        {"zv://[2001:db8::1]:8000", "[2001:db8::1]", 8000},
        {"zv://cam:70000", "cam", 4464},
        {"zv://cam:80x", "cam", 80},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        zvsim_startScript();
        ZvDeviceLogin* login = net_login(cases[i].address, "u", "p");
        ASSERT_NE(login, nullptr) << "case " << i;
        EXPECT_EQ(sentRequest(), expectedRequest(cases[i].host, cases[i].port, "u", "p"))
            << "case " << i << ": " << cases[i].address;
        net_logout(login);
    }
}

TEST_F(LoginTest, RefusedAddressesAndArgumentsMakeNoSdkCall) {
    const std::string longHost = "zv://" + std::string(32, 'h') + ":8000";
    const std::string longPort = "zv://cam:" + std::string(32, '1') + "@x";
    struct Case {
        const char* address;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {nullptr, "u", "p"},
        {"xzv://cam:8000", "u", "p"},
        {"cam:8000", "u", "p"},
        {"zv://cam", "u", "p"},
        {"zv://cam@x:8000", "u", "p"},
        {longHost.c_str(), "u", "p"},
        {longPort.c_str(), "u", "p"},
        {"zv://cam:8000", nullptr, "p"},
        {"zv://cam:8000", "u", nullptr},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        EXPECT_EQ(net_login(cases[i].address, cases[i].user, cases[i].password), nullptr)
            << "case " << i;
    }
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(zvsim::debugText(), "");
}

TEST_F(LoginTest, CutsUserNameAndPassword) {
    const std::string user32(32, 'u');
    const std::string user40 = std::string(32, 'v') + "12345678";
    const std::string password20 = std::string(16, 'p') + "wxyz";

    ZvDeviceLogin* login = net_login("zv://cam:1", user32.c_str(), "pw");
    Bytes request = sentRequest();
    EXPECT_EQ(request, expectedRequest("cam", 1, user32, "pw"));
    EXPECT_EQ(request[164], 0);
    net_logout(login);

    zvsim_startScript();
    login = net_login("zv://cam:1", user40.c_str(), password20.c_str());
    EXPECT_EQ(sentRequest(),
              expectedRequest("cam", 1, user40.substr(0, 32), password20.substr(0, 16)));
    net_logout(login);
}

TEST_F(LoginTest, RefusedLoginWritesTheErrorCode) {
    zvsim_setResult("NET_DVR_Login_V40", -1);
    zvsim_setLastError(47);
    EXPECT_EQ(net_login("zv://cam:8000", "u", "p"), nullptr);
    EXPECT_EQ(zvsim::debugText(), "login err=47");
    EXPECT_EQ(names(), (std::vector<std::string>{"NET_DVR_Login_V40", "NET_DVR_GetLastError"}));
}

TEST_F(LoginTest, ChannelCountSumsTheThreeDeviceBytes) {
    zv::sdk::DeviceInfo info{};
    info.channelCount = 4;
    info.extraChannelCountLow = 32;
    info.extraChannelCountHigh = 1;
    zvsim::setOutput("NET_DVR_Login_V40", info);
    zvsim_setResult("NET_DVR_Login_V40", 9);
    ZvDeviceLogin* login = net_login("zv://cam:8000", "u", "p");
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(catalogueCount(login), "292");
    EXPECT_EQ(zvsim::callsOf("NET_DVR_GetDVRConfig").at(0).args[0], 9);  // the user id

    info.channelCount = 255;
    info.extraChannelCountLow = 255;
    info.extraChannelCountHigh = 255;
    zvsim::setOutput("NET_DVR_Login_V40", info);
    ZvDeviceLogin* largest = net_login("zv://cam:8000", "u", "p");
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(catalogueCount(largest), "65790");
    net_logout(largest);
    net_logout(login);
}

TEST_F(LoginTest, LogoutEndsTheLoginOnceAndIgnoresNull) {
    net_logout(nullptr);
    EXPECT_TRUE(names().empty());

    zvsim_setResult("NET_DVR_Login_V40", 3);
    zvsim_setResult("NET_DVR_Logout", 0);  // a failed logout still frees the record
    ZvDeviceLogin* login = net_login("zv://cam:8000", "u", "p");
    net_logout(login);
    const auto logouts = zvsim::callsOf("NET_DVR_Logout");
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0].args, (std::vector<int64_t>{3}));
    EXPECT_EQ(zvsim_openCount("login"), 0);
}

TEST_F(LoginTest, HelloAsksForTheWorkState) {
    EXPECT_EQ(net_hello(nullptr), -1);
    EXPECT_TRUE(names().empty());

    zvsim_setResult("NET_DVR_Login_V40", 5);
    ZvDeviceLogin* login = net_login("zv://cam:8000", "u", "p");
    EXPECT_EQ(net_hello(login), 0);
    zvsim_setResult("NET_DVR_GetDVRWorkState_V30", 0);
    EXPECT_EQ(net_hello(login), -1);
    const auto probes = zvsim::callsOf("NET_DVR_GetDVRWorkState_V30");
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0].arg("userId"), 5);
    EXPECT_NE(probes[0].arg("workState"), 0);
    EXPECT_EQ(zvsim_callCount(), 3);  // no error code is asked for
    net_logout(login);
}

// The library writes the whole work-state record: the plug-in's buffer holds
// it (a short one overruns the stack, which the stack guard and ASan catch).
TEST_F(LoginTest, HelloHoldsAWholeWorkStateRecord) {
    zvsim_setResult("NET_DVR_Login_V40", 6);
    ZvDeviceLogin* login = net_login("zv://cam:8000", "u", "p");
    ASSERT_NE(login, nullptr);
    const std::vector<unsigned char> record(zv::sdk::workStateSize, 0xA5);
    zvsim_setOutput("NET_DVR_GetDVRWorkState_V30", record.data(), static_cast<int>(record.size()));
    for (int probe = 0; probe < 2; ++probe) EXPECT_EQ(net_hello(login), 0);
    EXPECT_EQ(zvsim::callsOf("NET_DVR_GetDVRWorkState_V30").size(), 2u);
    net_logout(login);
}

}  // namespace
