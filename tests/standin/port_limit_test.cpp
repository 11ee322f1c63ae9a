// One decoder-port limit for both modes: the default holds at least 128
// ports, a test may set it lower, and every start of a script or of the
// simulation restores it.
#include <gtest/gtest.h>

#include <vector>

#include "core/sdk/playctrl.h"
#include "standin/zvsim.h"

namespace {

struct Mode {
    const char* name;
    void (*start)();
};

TEST(PortLimitTest, OneLimitInBothModes) {
    const Mode modes[] = {{"script", zvsim_startScript}, {"simulation", zvsim_simulate}};
    for (const Mode& mode : modes) {
        mode.start();
        std::vector<std::int32_t> ports;
        const auto take = [&] {
            std::int32_t port = -1;
            const bool taken = PlayM4_GetPort(&port) != 0;
            if (taken) ports.push_back(port);
            return taken ? port : -1;
        };
        const auto freeAll = [&] {
            for (const std::int32_t port : ports) EXPECT_EQ(PlayM4_FreePort(port), 1) << mode.name;
            ports.clear();
        };
        for (int i = 0; i < 128; ++i) ASSERT_EQ(take(), i) << mode.name;
        freeAll();

        zvsim_setPortLimit(2);
        EXPECT_EQ(take(), 0) << mode.name;
        EXPECT_EQ(take(), 1) << mode.name;
        EXPECT_EQ(take(), -1) << mode.name;
        ASSERT_EQ(PlayM4_FreePort(0), 1) << mode.name;
        ports.erase(ports.begin());
        EXPECT_EQ(take(), 0) << mode.name << ": a freed number is given out again";
        mode.start();
        EXPECT_EQ(take(), 2) << mode.name << ": the default is back";
        freeAll();
        EXPECT_EQ(zvsim_openCount("port"), 0) << mode.name;
    }
    zvsim_startScript();
}

}  // namespace
