// Login when the record cannot be allocated: the device session is given up.
// Replacing the global allocation functions with malloc/free confuses the
// compiler's new/delete pairing check.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <cstdlib>
#include <new>

#include "core/device_login.h"
#include "tests/support/standin_fixture.h"

namespace {
bool failNextAllocation = false;
}  // namespace

// The plug-in's code is linked into this program, so its allocations come
// here; the stand-ins' own allocations are left alone.
void* operator new(std::size_t size) {
    if (failNextAllocation && zvsim_inStandin() == 0) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using LoginMemoryTest = StandinTest;

TEST_F(LoginMemoryTest, AcceptedLoginIsLoggedOutWhenItsRecordCannotBeMade) {
    zvsim_setResult("NET_DVR_Login_V40", 12);
    failNextAllocation = true;
    EXPECT_EQ(zv::login("zv://cam:8000", "u", "p"), nullptr);
    failNextAllocation = false;
    EXPECT_FALSE(zvsim::debugText().empty());  // the allocation failure's own text
    const auto logouts = zvsim::callsOf("NET_DVR_Logout");
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0].args[0], 12);
    EXPECT_EQ(zvsim_openCount("login"), 0);
}

}  // namespace
