// Camera control on a live stream, through the built plug-in.
#include <cstring>

#include "tests/live/live_fixture.h"

namespace {

using namespace livetest;

class CameraControlTest : public LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        closed = net_realOpen(login(), 1, 0, nullptr, nullptr, 0, nullptr, nullptr);
        net_realClose(closed);
        zvsim_setResult("NET_DVR_RealPlay_V40", playHandleValue);
        stream = net_realOpen(login(), 1, 0, nullptr, nullptr, 0, nullptr, nullptr);
        ASSERT_NE(stream, nullptr);
        zvsim_startScript();
    }
    void TearDown() override {
        net_realClose(stream);
        LiveTest::TearDown();
    }

    // A handle used outside its lifetime.
    ZvStreamHandle* withoutSdkStream() const { return closed; }

    static constexpr std::int32_t playHandleValue = 21;
    ZvStreamHandle* stream = nullptr;
    ZvStreamHandle* closed = nullptr;
};

TEST_F(CameraControlTest, PtzControlTranslatesEveryHostCode) {
    const std::int64_t commands[] = {21, 22, 23, 24, 25, 25, 26, 27, 28, 11, 12, 13, 14, 15, 16};
    for (std::int32_t code = 0; code < 15; ++code) {
        zvsim_startScript();
        EXPECT_EQ(net_realPtzControl(stream, code, -3), 0) << "code " << code;
        const auto sent = zvsim::callsOf("NET_DVR_PTZControl");
        ASSERT_EQ(sent.size(), 1u) << "code " << code;
        EXPECT_EQ(sent[0].args,
                  (std::vector<int64_t>{playHandleValue, commands[code], std::int64_t{0xfffffffd}}))
            << "code " << code;
    }
}

TEST_F(CameraControlTest, PtzControlRefusals) {
    for (std::int32_t code : {-1, 15, 16, 1000, INT32_MIN}) {
        EXPECT_EQ(net_realPtzControl(stream, code, 1), -1) << "code " << code;
    }
    EXPECT_EQ(net_realPtzControl(nullptr, 0, 1), -1);
    EXPECT_EQ(net_realPtzControl(withoutSdkStream(), 0, 1), -1);
    EXPECT_TRUE(names().empty());
    zvsim_setResult("NET_DVR_PTZControl", 0);
    EXPECT_EQ(net_realPtzControl(stream, 3, 1), -1);
    EXPECT_EQ(names().size(), 1u);
}

TEST_F(CameraControlTest, PresetAndCruiseTranslateTheirTable) {
    struct Case {
        std::int32_t code;
        std::int64_t command;
    };
    // Codes outside the table, 18 included, go unchanged.
    const Case cases[] = {{15, 8},  {16, 9},  {17, 39}, {18, 18},        {19, 37}, {20, 38},
                          {21, 33}, {22, 32}, {23, 31}, {24, 30},        {25, 43}, {40, 40},
                          {0, 0},   {14, 14}, {26, 26}, {-5, 0xfffffffb}};
    for (const Case& c : cases) {
        zvsim_startScript();
        EXPECT_EQ(net_realPtzPresetAndCruise(0, stream, 0, c.code, 4, 5, 6), 1) << c.code;
        EXPECT_EQ(net_realPtzPresetAndCruise(0, stream, 1, c.code, 4, 5, 6), 1) << c.code;
        EXPECT_EQ(net_realPtzPresetAndCruise(0, stream, -1, c.code, 4, 5, 6), 1) << c.code;
        EXPECT_EQ(names(), (std::vector<std::string>{"NET_DVR_PTZPreset", "NET_DVR_PTZCruise",
                                                     "NET_DVR_PTZCruise"}))
            << c.code;
        const auto calls = zvsim::calls();
        EXPECT_EQ(calls[0].args, (std::vector<int64_t>{playHandleValue, c.command, 4})) << c.code;
        // Cruise: command, first cruise value, second cruise value, value.
        EXPECT_EQ(calls[1].args, (std::vector<int64_t>{playHandleValue, c.command, 5, 6, 4}))
            << c.code;
    }
}

TEST_F(CameraControlTest, PresetAndCruisePassTheSdkValueOn) {
    zvsim_queueResult("NET_DVR_PTZPreset", 7);
    zvsim_queueResult("NET_DVR_PTZPreset", 0);
    zvsim_queueResult("NET_DVR_PTZCruise", -9);
    zvsim_queueResult("NET_DVR_PTZCruise", 0);
    EXPECT_EQ(net_realPtzPresetAndCruise(0, stream, 0, 15, 1, 0, 0), 7);
    EXPECT_EQ(net_realPtzPresetAndCruise(0, stream, 0, 15, 1, 0, 0), 0);
    EXPECT_EQ(net_realPtzPresetAndCruise(0, stream, 2, 15, 1, 0, 0), -9);
    EXPECT_EQ(net_realPtzPresetAndCruise(0, stream, 2, 15, 1, 0, 0), 0);

    zvsim_startScript();
    EXPECT_EQ(net_realPtzPresetAndCruise(0, nullptr, 0, 15, 1, 0, 0), 0);
    EXPECT_EQ(net_realPtzPresetAndCruise(0, nullptr, 1, 15, 1, 0, 0), 0);
    EXPECT_TRUE(names().empty());
}

std::vector<std::uint32_t> words(const Bytes& bytes) {
    std::vector<std::uint32_t> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

TEST_F(CameraControlTest, RemoteControlSendsTheLevelOfEachStep) {
    const std::uint32_t levels[] = {0, 25, 50, 75, 100, 128, 160, 192, 224, 255};
    for (std::int32_t type = 1; type <= 6; ++type) {
        for (std::int32_t step = 1; step <= 10; ++step) {
            zvsim_startScript();
            EXPECT_EQ(net_remoteControl(login(), stream, type, 77, 99, step), 0);
            const auto sent = zvsim::callsOf("NET_DVR_RemoteControl");
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].arg("userId"), loginUserId);
            EXPECT_EQ(sent[0].arg("command"), 6106);
            EXPECT_EQ(sent[0].arg("inputSize"), 24);
            ASSERT_EQ(sent[0].blobs[0].size(), 24u);
            EXPECT_EQ(words(sent[0].blobs[0]),
                      (std::vector<std::uint32_t>{77, static_cast<std::uint32_t>(type - 1),
                                                  levels[step - 1], 0, 0, 0}))
                << "type " << type << " step " << step;
        }
    }
}

TEST_F(CameraControlTest, RemoteControlResultFamily) {
    // type 3, step 10, fourth argument 1: 1, 2, 255.
    EXPECT_EQ(net_remoteControl(login(), stream, 3, 1, 0, 10), 0);
    EXPECT_EQ(words(zvsim::callsOf("NET_DVR_RemoteControl").at(0).blobs[0]),
              (std::vector<std::uint32_t>{1, 2, 255, 0, 0, 0}));

    zvsim_startScript();
    zvsim_setResultFor("NET_DVR_RemoteControl", 6106, 0);
    EXPECT_EQ(net_remoteControl(login(), stream, 2, 1, 0, 5), -1);
    // A null login is not refused here: the SDK gets -1 and refuses.
    EXPECT_EQ(net_remoteControl(nullptr, stream, 2, 1, 0, 5), -1);
    EXPECT_EQ(zvsim::callsOf("NET_DVR_RemoteControl").at(1).arg("userId"), -1);

    zvsim_startScript();
    EXPECT_EQ(net_remoteControl(login(), nullptr, 1, 1, 0, 5), -1);
    EXPECT_EQ(net_remoteControl(login(), nullptr, 0, 1, 0, 0), -1);  // the handle comes first
    for (std::int32_t step : {0, 11, -1}) {
        EXPECT_EQ(net_remoteControl(login(), stream, 0, 1, 0, step), -2) << step;
        EXPECT_EQ(net_remoteControl(login(), stream, 3, 1, 0, step), -2) << step;
        EXPECT_EQ(net_remoteControl(login(), stream, 7, 1, 0, step), -2) << step;
    }
    for (std::int32_t type : {7, -1, 100}) {
        EXPECT_EQ(net_remoteControl(login(), stream, type, 1, 0, 5), 0) << type;
    }
    EXPECT_TRUE(names().empty());
}

TEST_F(CameraControlTest, RemoteControlTypeZeroResetsTheClientPicture) {
    zvsim_setResult("NET_DVR_ClientSetVideoEffect", 0);  // refused, still done
    EXPECT_EQ(net_remoteControl(login(), stream, 0, 1, 0, 5), 0);
    EXPECT_EQ(net_remoteControl(nullptr, stream, 0, 1, 0, 1), 0);
    const auto sent = zvsim::callsOf("NET_DVR_ClientSetVideoEffect");
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& call : sent)
        EXPECT_EQ(call.args, (std::vector<int64_t>{playHandleValue, 6, 6, 6, 6}));
    EXPECT_EQ(names().size(), 2u);
}

TEST_F(CameraControlTest, CaptureSendsTheJpegRequestAndFileName) {
    EXPECT_EQ(net_realCapture(login(), stream, "C:\\shots\\a.jpg", 5), 0);
    EXPECT_EQ(net_realCapture(nullptr, stream, "b.jpg", -2), 0);
    const auto sent = zvsim::callsOf("NET_DVR_CaptureJPEGPicture");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].arg("userId"), loginUserId);
    EXPECT_EQ(sent[0].arg("channel"), 5);
    EXPECT_EQ(sent[1].arg("userId"), -1);
    EXPECT_EQ(sent[1].arg("channel"), -2);
    for (const auto& call : sent) EXPECT_EQ(call.blobs[0], (Bytes{0xff, 0x00, 0x02, 0x00}));
    EXPECT_EQ(std::string(sent[0].blobs[1].begin(), sent[0].blobs[1].end()), "C:\\shots\\a.jpg");
    EXPECT_EQ(names().size(), 2u);  // no error code asked for on success
}

TEST_F(CameraControlTest, RefusedCaptureGivesTheSdkErrorCode) {
    zvsim_setResult("NET_DVR_CaptureJPEGPicture", 0);
    zvsim_setLastError(43);
    EXPECT_EQ(net_realCapture(login(), stream, "a.jpg", 1), 43);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"NET_DVR_CaptureJPEGPicture", "NET_DVR_GetLastError"}));

    // A refusal without an error code still fails.
    zvsim_setLastError(0);
    EXPECT_EQ(net_realCapture(login(), stream, "a.jpg", 1), -1);

    zvsim_startScript();
    EXPECT_EQ(net_realCapture(login(), nullptr, "a.jpg", 1), -1);
    EXPECT_EQ(net_realCapture(login(), withoutSdkStream(), "a.jpg", 1), -1);
    EXPECT_EQ(net_realCapture(login(), stream, nullptr, 1), -1);
    EXPECT_TRUE(names().empty());
}

void ZV_STDCALL hostDraw(void*, void*, void*) {}

TEST_F(CameraControlTest, DrawCallbackGoesToTheSdkUnchanged) {
    void* drawUser = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x600d));
    void* draw = reinterpret_cast<void*>(&hostDraw);
    EXPECT_EQ(net_rigisterDrawFun(stream, draw, drawUser), 0);
    EXPECT_EQ(zvsim::callsOf("NET_DVR_RigisterDrawFun").at(0).args,
              (std::vector<int64_t>{playHandleValue, addressOf(draw), addressOf(drawUser)}));
    zvsim_setResult("NET_DVR_RigisterDrawFun", 0);
    EXPECT_EQ(net_rigisterDrawFun(stream, draw, drawUser), -1);
    const int calls = zvsim_callCount();
    EXPECT_EQ(net_rigisterDrawFun(nullptr, draw, drawUser), -1);
    EXPECT_EQ(net_rigisterDrawFun(withoutSdkStream(), draw, drawUser), -1);
    EXPECT_EQ(zvsim_callCount(), calls);
}

}  // namespace
