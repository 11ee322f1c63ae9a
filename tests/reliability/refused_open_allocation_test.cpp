// An open the vendor library refuses gives back every allocation it made:
// counted by the allocation hook in every native build, not left to the
// leak checker of the sanitizer build alone.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "tests/support/allocation_hook.h"
#include "tests/support/channel_device.h"
#include "tests/support/standin_fixture.h"
#include "zvplugin.h"

namespace {

void ZV_STDCALL ignoreFrame(const FrameDescriptor*, void*) {}

struct RefusedOpen {
    const char* what;
    const char* vendorOpen;  // the vendor call scripted to refuse
    const char* resource;    // what the stand-ins would hold after an open
    std::function<ZvStreamHandle*(ZvDeviceLogin*)> open;
};

void PrintTo(const RefusedOpen& c, std::ostream* out) { *out << c.what; }

class RefusedOpenAllocationTest : public StandinTest,
                                  public ::testing::WithParamInterface<RefusedOpen> {};

TEST_P(RefusedOpenAllocationTest, KeepsNoAllocation) {
    const RefusedOpen& c = GetParam();
    ZvDeviceLogin* login = loginWithChannels(4);
    ASSERT_NE(login, nullptr);
    zvsim_setResult(c.vendorOpen, -1);

    const std::size_t heldBefore = allocation_hook::outstanding();
    allocation_hook::arm();
    ZvStreamHandle* stream = c.open(login);
    const long allocations = allocation_hook::disarm();

    EXPECT_EQ(stream, nullptr);
    ASSERT_EQ(zvsim::callsOf(c.vendorOpen).size(), 1u) << "the refusal came from the library";
    EXPECT_GT(allocations, 0) << "the stream record is made before the library is asked";
    EXPECT_EQ(allocation_hook::outstanding() - heldBefore, 0u)
        << "blocks kept after a refused " << c.what;
    EXPECT_EQ(zvsim_openCount(c.resource), 0);
    net_logout(login);
}

INSTANTIATE_TEST_SUITE_P(
    Opens, RefusedOpenAllocationTest,
    ::testing::Values(RefusedOpen{"decoded live open", "NET_DVR_RealPlay_V40", "live",
                                  [](ZvDeviceLogin* login) {
                                      std::int32_t status = 0;
                                      ZvStreamHandle* stream = net_realOpen(
                                          login, 1, 0, nullptr, ignoreFrame, 0, &status, nullptr);
                                      EXPECT_EQ(status, ZV_OPEN_REFUSED);
                                      return stream;
                                  }},
                      RefusedOpen{"live open drawn by the library", "NET_DVR_RealPlay_V40", "live",
                                  [](ZvDeviceLogin* login) {
                                      return net_realOpenXlate(login, 2, 0, nullptr, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0, nullptr);
                                  }},
                      RefusedOpen{"playback open", "NET_DVR_PlayBackByTime", "playback",
                                  [](ZvDeviceLogin* login) {
                                      return net_archiveOpen(login, "3", 0, 1400000000u,
                                                             1400003600u, nullptr, nullptr, 0,
                                                             nullptr);
                                  }}),
    [](const ::testing::TestParamInfo<RefusedOpen>& info) {
        return std::string(info.param.resource) + std::to_string(info.index);
    });

}  // namespace
