// The stand-ins count a resource while it is held: a stop or logout of
// something not open changes nothing, and a scripted id given out twice is
// held twice.
#include "core/sdk/hcnetsdk.h"
#include "tests/support/standin_fixture.h"

namespace {

using ResourceCountTest = StandinTest;

TEST_F(ResourceCountTest, LoginsWithTheSameScriptedIdAreHeldOnceEach) {
    zvsim_setResult("NET_DVR_Login_V40", 12);
    zv::sdk::LoginRequest request{};
    zv::sdk::DeviceInfo info{};
    const int before = zvsim_openCount("login");
    ASSERT_EQ(NET_DVR_Login_V40(&request, &info), 12);
    ASSERT_EQ(NET_DVR_Login_V40(&request, &info), 12);
    EXPECT_EQ(zvsim_openCount("login"), before + 2);
    NET_DVR_Logout(12);
    EXPECT_EQ(zvsim_openCount("login"), before + 1);
    NET_DVR_Logout(12);
    NET_DVR_Logout(12);  // no longer logged in
    NET_DVR_Logout(-1);
    EXPECT_EQ(zvsim_openCount("login"), before);
}

TEST_F(ResourceCountTest, StoppingAPlaybackThatIsNotOpenReleasesNothing) {
    const int before = zvsim_openCount("playback");
    zv::sdk::DeviceTime start{}, end{};
    const std::int32_t handle = NET_DVR_PlayBackByTime(0, 1, &start, &end, nullptr);
    ASSERT_GE(handle, 0);
    NET_DVR_StopPlayBack(handle + 1000);
    NET_DVR_StopPlayBack(-1);
    EXPECT_EQ(zvsim_openCount("playback"), before + 1);
    NET_DVR_StopPlayBack(handle);
    NET_DVR_StopPlayBack(handle);
    EXPECT_EQ(zvsim_openCount("playback"), before);
}

}  // namespace
