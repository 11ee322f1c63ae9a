// The two callbacks called with nothing to deliver to.
#include "core/stream_handle.h"
#include "live/frame_delivery.h"
#include "live/stream_data.h"
#include "tests/support/standin_fixture.h"

namespace {

using CallbackUserTest = StandinTest;

TEST_F(CallbackUserTest, StreamDataWithoutARecordDoesNothing) {
    unsigned char bytes[4] = {1, 2, 3, 4};
    zv::onStreamData(0, 1, bytes, sizeof bytes, nullptr);
    zv::onStreamData(0, 2, bytes, sizeof bytes, nullptr);
    EXPECT_TRUE(names().empty());
}

TEST_F(CallbackUserTest, DecodedFrameWithoutARecordOrCallbackBuildsNothing) {
    char data[4] = {};
    zv::StreamHandle withoutCallback;
    withoutCallback.sdkHandle = 1;
    // No frame information is read on either path: a null one is never touched.
    zv::onDecodedFrame(0, data, sizeof data, nullptr, nullptr, 0);
    zv::onDecodedFrame(0, data, sizeof data, nullptr, &withoutCallback, 0);
    EXPECT_TRUE(names().empty());
}

}  // namespace
