// Start, stop and the vendor tag, called through the built plug-in.
#include <cstring>

#include "tests/support/standin_fixture.h"
#include "zvplugin.h"

namespace {

using LifecycleTest = StandinTest;

TEST_F(LifecycleTest, InitStartsTheSdkWithItsConnectWait) {
    zvsim_setResult("NET_DVR_Init", 0);  // a failed start still reports success
    EXPECT_EQ(net_init(), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"NET_DVR_Init", "NET_DVR_SetConnectTime"}));
    EXPECT_EQ(zvsim::callsOf("NET_DVR_SetConnectTime").at(0).args, (std::vector<int64_t>{5000, 3}));
}

TEST_F(LifecycleTest, UninitPassesTheSdkTruthValueOn) {
    zvsim_queueResult("NET_DVR_Cleanup", 7);
    zvsim_queueResult("NET_DVR_Cleanup", 0);
    EXPECT_EQ(net_uninit(), 7);
    EXPECT_EQ(net_uninit(), 0);
    EXPECT_EQ(zvsim::callsOf("NET_DVR_Cleanup").size(), 2u);
}

TEST_F(LifecycleTest, VendorTagIsOneConstantText) {
    const char* first = net_vendorGet();
    EXPECT_EQ(first, net_vendorGet());
    EXPECT_EQ(std::memcmp(first, "zv", 3), 0);
}

TEST_F(LifecycleTest, StateEntryPointsReturnZeroAndCallNothing) {
    EXPECT_EQ(net_archiveGetState(), 0);
    EXPECT_EQ(net_archiveSetState(), 0);
    // Callers may pass anything; the entry point reads no argument.
    using WithArguments = int(ZV_CDECL*)(int, int, void*);
    auto withArguments =
        reinterpret_cast<WithArguments>(reinterpret_cast<void (*)()>(&net_archiveSetState));
    EXPECT_EQ(withArguments(1, -1, nullptr), 0);
    EXPECT_TRUE(names().empty());
}

}  // namespace
