#include "core/device_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* address;
    bool accepted;
    const char* host;
    std::uint16_t port;
};

TEST(ParseDeviceAddress, SplitsHostAndPort) {
    const std::string longHost = "zv://" + std::string(31, 'h') + ":1";
    const std::string tooLongHost = "zv://" + std::string(32, 'h') + ":1";
    const std::string longPort = "zv://cam:" + std::string(30, '0') + "7@x";
    const std::string tooLongPort = "zv://cam:" + std::string(31, '0') + "7@x";
    const std::string longPortNoAt = "zv://cam:" + std::string(40, '9');
    const Case cases[] = {
        {"zv://192.0.2.10:8000", true, "192.0.2.10", 8000},
        {"zv://192.0.2.10:8000@2", true, "192.0.2.10", 8000},
        {"zv://cam:8000@", true, "cam", 8000},
        {"zv://cam:", true, "cam", 0},
        {"zv://[2001:db8::1]:8000", true, "[2001:db8::1]", 8000},
        {"zv://cam:70000", true, "cam", 4464},
        {"zv://cam:80x", true, "cam", 80},
        {"zv://cam:-1", true, "cam", 65535},
        {"zv://:8000", true, "", 8000},
        {"zv://cam:1@a@b", true, "cam", 1},
        {longHost.c_str(), true, longHost.c_str() + 5, 1},
        {longPort.c_str(), true, "cam", 7},
        {longPortNoAt.c_str(), true, "cam", 65535},  // saturates at the 32-bit limit
        {"xzv://cam:8000", false, "", 0},
        {"cam:8000", false, "", 0},
        {"zv:/cam:8000", false, "", 0},
        {"zv://cam", false, "", 0},
        {"zv://cam@1:8000", false, "", 0},
        {tooLongHost.c_str(), false, "", 0},
        {tooLongPort.c_str(), false, "", 0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        char host[zv::hostBufferSize] = {};
        std::uint16_t port = 0;
        const bool accepted = zv::parseDeviceAddress(c.address, host, port);
        ASSERT_EQ(accepted, c.accepted) << "case " << i << ": " << c.address;
        if (!accepted) continue;
        std::string expectedHost(c.host);
        if (c.address == longHost.c_str()) expectedHost = std::string(31, 'h');
        EXPECT_EQ(std::string(host), expectedHost) << "case " << i;
        EXPECT_EQ(port, c.port) << "case " << i;
    }
}

TEST(ParseDeviceAddress, RefusesAbsentArguments) {
    char host[zv::hostBufferSize] = {};
    std::uint16_t port = 0;
    EXPECT_FALSE(zv::parseDeviceAddress(nullptr, host, port));
    EXPECT_FALSE(zv::parseDeviceAddress("zv://cam:1", nullptr, port));
}

}  // namespace
