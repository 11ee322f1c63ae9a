// Each wrapper of core/sdk/ against the stand-ins: the function its log line
// names is the one the stand-ins saw called, and every argument the line
// shows is, by name and value, the one they received.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/log/field_log.h"
#include "core/sdk/decoder_calls.h"
#include "core/sdk/network_calls.h"
#include "core/sdk/record_fields.h"
#include "tests/support/standin_fixture.h"

namespace {

using namespace zv;

void ZV_VENDOR_CALL onData(std::int32_t, std::uint32_t, std::uint8_t*, std::uint32_t, void*) {}
void ZV_VENDOR_CALL onFrame(std::int32_t, char*, std::int32_t, decoder::DecodedFrameInfo*, void*,
                            std::int32_t) {}

std::int64_t addressOf(const void* pointer) {
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// How the line shows one argument the stand-ins recorded.
struct Shown {
    enum Kind { value, address, byValue } kind;
    std::int64_t target = 0;  // byValue: the address the stand-ins recorded
    // byValue: name -> "name=..." as the line must show what lies there
    std::function<std::string(const std::string&)> text;
};
const Shown value{Shown::value, 0, {}};
const Shown address{Shown::address, 0, {}};

std::string argText(const log::Arg& arg) {
    log::LineText line;
    arg.appendTo(line);
    return std::string(line.data(), line.size());
}
// A record passed by address, shown by its fields as it is after the call.
template <typename Record>
Shown fieldsOf(const Record& record) {
    return {Shown::byValue, addressOf(&record), [&record](const std::string& name) {
                return argText(sdk::fields(name.c_str(), record));
            }};
}
// A text passed by address, or an output number shown by what was written there.
Shown textAt(const char* text) {
    return {Shown::byValue, addressOf(text),
            [text](const std::string& name) { return name + "=\"" + text + "\""; }};
}
template <typename Number>
Shown writtenTo(const Number& output) {
    return {Shown::byValue, addressOf(&output),
            [&output](const std::string& name) { return name + "=" + std::to_string(output); }};
}

// "a=1, b={x=1, y=2}, c="t"" -> its name=value parts.
std::vector<std::string> splitArgs(const std::string& args) {
    std::vector<std::string> parts;
    std::string part;
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const char c = args[i];
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '{') ++depth;
        if (!quoted && c == '}') --depth;
        if (!quoted && depth == 0 && c == ',' && i + 1 < args.size() && args[i + 1] == ' ') {
            parts.push_back(part);
            part.clear();
            ++i;
            continue;
        }
        part += c;
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string shownName(const std::string& part) { return part.substr(0, part.find('=')); }
std::string shownValue(const std::string& part) { return part.substr(part.find('=') + 1); }

// The log's words for arguments that the vendor's declarations name otherwise.
bool sameArgument(const std::string& logWord, const std::string& declared) {
    const std::pair<std::string, std::string> renamed[] = {{"user", "userId"},
                                                           {"callbackUser", "user"},
                                                           {"givenPort", "port"},
                                                           {"progress", "outValue"}};
    for (const auto& [word, name] : renamed)
        if (logWord == word && declared == name) return true;
    return logWord == declared;
}

// The value of a number or an address as the stand-ins record it.
std::int64_t recorded(const std::string& text) {
    if (text == "null") return 0;
    if (text.rfind("0x", 0) == 0)
        return static_cast<std::int64_t>(std::strtoull(text.c_str() + 2, nullptr, 16));
    return std::strtoll(text.c_str(), nullptr, 10);
}

class SdkCallsTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        log::LogSettings settings;
        settings.level = log::LogLevel::trace;  // lines go to the debugger output
        log::apply(settings);
    }
    void TearDown() override {
        log::apply(log::LogSettings{});
        StandinTest::TearDown();
    }

    struct Case {
        const char* function;
        std::function<std::int64_t()> call;
        std::vector<Shown> shown;  // one for each argument of the vendor function
        bool logged = true;        // false: the wrapper writes no line
    };

    // Runs the case and compares its one line with its one recorded call.
    static void check(std::size_t i, const Case& c) {
        zvsim_clearDebugText();
        const int before = zvsim_callCount();
        const std::int64_t result = c.call();
        ASSERT_EQ(zvsim_callCount(), before + 1) << "case " << i << " " << c.function;
        const zvsim::Call call = zvsim::call(before);
        EXPECT_EQ(call.name, c.function) << "case " << i;
        ASSERT_EQ(call.args.size(), c.shown.size()) << "case " << i << " " << c.function;

        const std::string lines = zvsim::debugText();
        if (!c.logged) {
            EXPECT_EQ(lines, "") << "case " << i << " " << c.function;
            return;
        }
        const std::string head = " trace plug-in: ";
        const std::size_t begin = lines.find(head);
        const std::size_t open = lines.find('(', begin);
        const std::size_t close = lines.rfind(") -> ");
        ASSERT_TRUE(begin != std::string::npos && open != std::string::npos &&
                    close != std::string::npos && lines.back() == '\n' &&
                    lines.find('\n') == lines.size() - 1)
            << "case " << i << ": not one trace line of a call: " << lines;
        const std::size_t nameFrom = begin + head.size();
        EXPECT_EQ(lines.substr(nameFrom, open - nameFrom), call.name) << "case " << i;
        EXPECT_EQ(lines.substr(close + 5, lines.size() - close - 6), std::to_string(result))
            << "case " << i << " " << c.function;

        const std::vector<std::string> parts = splitArgs(lines.substr(open + 1, close - open - 1));
        ASSERT_EQ(parts.size(), call.args.size()) << "case " << i << ": " << lines;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const Shown& shown = c.shown[k];
            const std::string name = shownName(parts[k]);
            EXPECT_TRUE(sameArgument(name, call.argNames[k]))
                << "case " << i << " argument " << k << ": " << name << " in the line, "
                << call.argNames[k] << " in the call log";
            if (shown.kind == Shown::byValue) {
                EXPECT_EQ(call.args[k], shown.target) << "case " << i << " argument " << k;
                EXPECT_EQ(parts[k], shown.text(name)) << "case " << i << " argument " << k;
            } else {
                const std::string text = shownValue(parts[k]);
                EXPECT_EQ(shown.kind == Shown::address, text == "null" || text.rfind("0x", 0) == 0)
                    << "case " << i << " argument " << k << ": " << parts[k];
                EXPECT_EQ(recorded(text), call.args[k]) << "case " << i << " argument " << k;
            }
        }
    }
};

TEST_F(SdkCallsTest, EachNetworkCallIsLoggedAsTheStandinsRecordedIt) {
    sdk::LoginRequest request{};
    std::strcpy(request.host, "192.0.2.5");
    request.port = 8000;
    std::strcpy(request.userName, "admin");
    std::strcpy(request.password, "Pw-9");
    sdk::DeviceInfo info{};
    std::uint32_t code = 99;
    std::int32_t user = -1;
    unsigned char workState[64] = {};
    unsigned char config[32] = {};
    zvsim_setOutput("NET_DVR_GetDVRConfig", "0123456789", 10);
    std::uint32_t returned = 0;
    sdk::PreviewRequest preview{};
    preview.channel = 3;
    preview.blocked = 1;
    int someUser = 0;
    void* const window = &someUser + 1;
    std::int32_t live = -1;
    sdk::ImageAdjustRequest adjust{2, 1, 128, {}};
    sdk::JpegRequest jpeg{sdk::jpegSize, sdk::jpegQuality};
    const char shot[] = "shot.jpg";
    int drawer = 0;
    sdk::DeviceTime start{2024, 7, 1, 12, 0, 0};
    sdk::DeviceTime end{2024, 7, 1, 13, 30, 5};
    sdk::DeviceTime seek{2024, 7, 1, 12, 45, 0};
    sdk::DeviceTime shown{};
    std::int32_t playback = -1;
    const char frame[] = "frame.bmp";
    const std::uint32_t progressFigure = 42;
    zvsim::setOutput("NET_DVR_PlayBackControl", progressFigure);
    std::uint32_t progress = 0;

    // clang-format off
    const Case cases[] = {
        {"NET_DVR_Init", [] { return sdk::init("the calls that reach the device will fail"); }, {}},
        {"NET_DVR_SetConnectTime", [] { return sdk::setConnectTime(4321, 7); }, {value, value}},
        {"NET_DVR_Login_V40", [&] { return user = sdk::login(request, info, code, "no login"); },
         {fieldsOf(request), fieldsOf(info)}},
        {"NET_DVR_GetDVRWorkState_V30", [&] { return sdk::getWorkState(user, workState, "c"); },
         {value, address}},
        {"NET_DVR_GetLastError", [] { return sdk::lastError(); }, {}, false},
        {"NET_DVR_GetDVRConfig",
         [&] { return sdk::getConfig(user, 1062, 5, config, sizeof config, returned, "c"); },
         {value, value, value, address, value, writtenTo(returned)}},
        {"NET_DVR_RealPlay_V40",
         [&] { return live = sdk::realPlay(user, preview, onData, &someUser, "c"); },
         {value, fieldsOf(preview), address, address}},
        {"NET_DVR_SetRealDataCallBack",
         [&] { return sdk::setRealDataCallback(live, onData, &someUser, "c"); },
         {value, address, address}},
        {"NET_DVR_PTZControl", [&] { return sdk::ptzControl(live, 21, 5); }, {value, value, value}},
        {"NET_DVR_PTZPreset", [&] { return sdk::ptzPreset(live, 8, 3); }, {value, value, value}},
        {"NET_DVR_PTZCruise", [&] { return sdk::ptzCruise(live, 37, 2, 4, 1); },
         {value, value, value, value, value}},
        {"NET_DVR_ClientSetVideoEffect", [&] { return sdk::setVideoEffect(live, 1, 2, 3, 4, "c"); },
         {value, value, value, value, value}},
        {"NET_DVR_RemoteControl", [&] { return sdk::adjustImage(user, adjust); },
         {value, value, fieldsOf(adjust), value}},
        {"NET_DVR_CaptureJPEGPicture", [&] { return sdk::captureJpeg(user, 2, jpeg, shot, code, "c"); },
         {value, value, fieldsOf(jpeg), textAt(shot)}},
        {"NET_DVR_RigisterDrawFun", [&] { return sdk::registerDrawCallback(live, &drawer, &someUser); },
         {value, address, address}},
        {"NET_DVR_StopRealPlay", [&] { return sdk::stopRealPlay(live); }, {value}},
        {"NET_DVR_PlayBackByTime",
         [&] { return playback = sdk::playBackByTime(user, 3, start, end, window, "c"); },
         {value, value, fieldsOf(start), fieldsOf(end), address}},
        {"NET_DVR_PlayBackControl", [&] { return sdk::playBackControl(playback, 3, "c"); },
         {value, value, value, address}},
        {"NET_DVR_PlayBackControl_V40", [&] { return sdk::playBackSeek(playback, seek, "c"); },
         {value, value, fieldsOf(seek), value, address, address}},
        {"NET_DVR_PlayBackCaptureFile", [&] { return sdk::playBackCaptureFile(playback, frame, "c"); },
         {value, textAt(frame)}},
        {"NET_DVR_PlayBackControl", [&] { return sdk::playBackProgress(playback, progress); },
         {value, value, value, writtenTo(progress)}},
        {"NET_DVR_GetPlayBackOsdTime", [&] { return sdk::playBackShownTime(playback, shown, "c"); },
         {value, fieldsOf(shown)}},
        {"NET_DVR_StopPlayBack", [&] { return sdk::stopPlayBack(playback); }, {value}},
        {"NET_DVR_Logout", [&] { return sdk::logout(user); }, {value}},
        {"NET_DVR_Cleanup", [] { return sdk::cleanup(); }, {}},
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(cases); ++i) check(i, cases[i]);
    EXPECT_EQ(returned, 10u);
    EXPECT_EQ(progress, progressFigure);
    EXPECT_EQ(code, 0u);  // no refusal: no error code asked
}

TEST_F(SdkCallsTest, EachDecoderCallIsLoggedAsTheStandinsRecordedIt) {
    std::int32_t port = decoder::noPort;
    std::uint8_t header[8] = {0x49, 0x4d, 0x4b, 0x48, 1, 2, 0, 0};
    std::uint8_t packet[5] = {0, 0, 1, 0xba, 0x44};
    int someUser = 0;
    void* const window = &someUser + 1;

    // clang-format off
    const Case cases[] = {
        {"PlayM4_GetPort", [&] { return decoder::getPort(port, "c"); }, {writtenTo(port)}},
        {"PlayM4_SetStreamOpenMode", [&] { return decoder::setStreamOpenMode(port, 0); }, {value, value}},
        {"PlayM4_OpenStream",
         [&] { return decoder::openStream(port, header, sizeof header, 4096, "c"); },
         {value, address, value, value}},
        {"PlayM4_SetDecCBStream", [&] { return decoder::setDecodeCallbackStreams(port, 3); }, {value, value}},
        {"PlayM4_SetDecCallBackMend",
         [&] { return decoder::setDecodeCallback(port, onFrame, &someUser, "c"); },
         {value, address, address}},
        {"PlayM4_Play", [&] { return decoder::play(port, window); }, {value, address}},
        {"PlayM4_InputData", [&] { return decoder::inputData(port, packet, sizeof packet); },
         {value, address, value}, false},
        {"PlayM4_Stop", [&] { return decoder::stop(port); }, {value}},
        {"PlayM4_CloseStream", [&] { return decoder::closeStream(port); }, {value}},
        {"PlayM4_FreePort", [&] { return decoder::freePort(port); }, {value}},
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(cases); ++i) check(i, cases[i]);
    EXPECT_NE(port, decoder::noPort);
    // The packet's call has no line to compare with: its arguments as passed.
    EXPECT_EQ(zvsim::callsOf("PlayM4_InputData").at(0).args,
              (std::vector<std::int64_t>{port, addressOf(packet), sizeof packet}));
}

}  // namespace
