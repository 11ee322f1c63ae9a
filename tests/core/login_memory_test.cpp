// Login when the record cannot be allocated: the device session is given up.
#include "core/device_login.h"
#include "tests/support/allocation_hook.h"
#include "tests/support/standin_fixture.h"

namespace {

using LoginMemoryTest = StandinTest;

TEST_F(LoginMemoryTest, AcceptedLoginIsLoggedOutWhenItsRecordCannotBeMade) {
    zvsim_setResult("NET_DVR_Login_V40", 12);
    allocation_hook::arm(1);
    EXPECT_EQ(zv::login("zv://cam:8000", "u", "p"), nullptr);
    allocation_hook::disarm();
    EXPECT_FALSE(zvsim::debugText().empty());  // the allocation failure's own text
    const auto logouts = zvsim::callsOf("NET_DVR_Logout");
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0].arg("userId"), 12);
    EXPECT_EQ(zvsim_openCount("login"), 0);
}

}  // namespace
