// The field log through the built plug-in: each run is a process of its own
// (tests/core/field_log_host.cpp) started with the log's settings in its
// environment, since the plug-in reads them once per process.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* levels[] = {"off", "error", "info", "trace"};

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The log's lines but the notice that Windows builds write at net_init
// beside the stand-ins (the simulated device's network library).
std::vector<std::string> hostLinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(text))
        if (line.find("error net_init: the network library HCNetSDK.dll is the ") ==
            std::string::npos)
            lines.push_back(line);
    return lines;
}

// What one run of the helper left behind.
struct HostRun {
    int exitCode = -1;
    std::string result;  // the scenario's own report
    std::string debug;   // the debugger output
    std::string log;     // the log file, if one was written
    bool logExists = false;
};

// A fresh folder for the runs of one test, in the build folder the test runs
// in, so that runs from other build folders never share it.
fs::path workFolder(const std::string& name) {
    const fs::path folder = fs::current_path() / ("zv-field-log-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Runs the helper with the log's settings given (and only those: the test's
// own are taken out). A ZV_LOG_FILE of "" stands for a file in the folder.
HostRun runHost(const std::string& scenario, const fs::path& folder,
                std::map<std::string, std::string> settings) {
    const fs::path logFile = folder / (scenario + ".log");
    if (settings.count("ZV_LOG_FILE") != 0 && settings["ZV_LOG_FILE"].empty())
        settings["ZV_LOG_FILE"] = logFile.string();
    childprocess::Environment environment;
    environment.unset = {"ZV_LOG", "ZV_LOG_FILE", "ZV_LOG_MAX_KB"};
    environment.set = settings;
    const fs::path result = folder / (scenario + ".result");
    HostRun run;
    run.exitCode = childprocess::run(childprocess::programFolder() + ZV_FIELD_LOG_HOST,
                                     {scenario, result.string()}, environment);
    run.result = readFile(result);
    run.debug = readFile(result.string() + ".debug");
    run.logExists = fs::exists(logFile);
    if (run.logExists) run.log = readFile(logFile);
    return run;
}

// Every line of the field log, whatever its source.
const std::regex lineForm(
    R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \d+ (error|info|trace) [A-Za-z_-]+: [ -~]*)");

::testing::AssertionResult wellFormed(const std::string& log) {
    for (const char c : log)
        if ((c < ' ' || c > '~') && c != '\n')
            return ::testing::AssertionFailure() << "a byte outside printable ASCII";
    for (const std::string& line : linesOf(log))
        if (!std::regex_match(line, lineForm))
            return ::testing::AssertionFailure() << "not a log line: " << line;
    return ::testing::AssertionSuccess();
}

// ---- the sequence with logging off ---------------------------------------

TEST(FieldLogTest, TheSequenceWithLoggingOffMakesTheCallsOfNoSetting) {
    const fs::path folder = workFolder("sequence-off");
    const HostRun none = runHost("sequence", folder, {});
    ASSERT_EQ(none.exitCode, 0);
    ASSERT_FALSE(none.result.empty());
    // Without any setting, the only debugger text is the refused login's.
    EXPECT_EQ(none.debug, "login err=7");

    struct Setting {
        const char* what;
        std::map<std::string, std::string> settings;
    };
    const Setting settings[] = {
        {"ZV_LOG=off", {{"ZV_LOG", "off"}}},
        {"ZV_LOG=off with a file", {{"ZV_LOG", "off"}, {"ZV_LOG_FILE", ""}}},
        {"an unknown level", {{"ZV_LOG", "loud"}, {"ZV_LOG_FILE", ""}}},
        {"an empty level", {{"ZV_LOG", ""}, {"ZV_LOG_FILE", ""}}},
        {"a size that is no number",
         {{"ZV_LOG", "trace"}, {"ZV_LOG_FILE", ""}, {"ZV_LOG_MAX_KB", "12x"}}},
        {"a size of 0", {{"ZV_LOG", "trace"}, {"ZV_LOG_FILE", ""}, {"ZV_LOG_MAX_KB", "0"}}},
        {"a negative size", {{"ZV_LOG", "error"}, {"ZV_LOG_FILE", ""}, {"ZV_LOG_MAX_KB", "-5"}}},
        {"a size past 4 GiB",
         {{"ZV_LOG", "error"}, {"ZV_LOG_FILE", ""}, {"ZV_LOG_MAX_KB", "4194305"}}},
        // A value too long to hold is not cut short, nor taken for missing
        // (the default cap).
        {"a size too long to hold",
         {{"ZV_LOG", "trace"}, {"ZV_LOG_FILE", ""}, {"ZV_LOG_MAX_KB", std::string(40, '1')}}},
    };
    for (std::size_t i = 0; i < std::size(settings); ++i) {
        const HostRun off = runHost("sequence", folder, settings[i].settings);
        EXPECT_EQ(off.exitCode, 0) << "case " << i << ": " << settings[i].what;
        EXPECT_EQ(off.result, none.result) << "case " << i << ": " << settings[i].what;
        EXPECT_EQ(off.debug, none.debug) << "case " << i << ": " << settings[i].what;
        EXPECT_FALSE(off.logExists) << "case " << i << ": " << settings[i].what;
    }
}

// With logging on, the only further vendor calls are the error codes asked
// for after failures.
TEST(FieldLogTest, LoggingOnAddsOnlyTheErrorCodesOfFailures) {
    const fs::path folder = workFolder("sequence-on");
    const HostRun none = runHost("sequence", folder, {});
    const auto withoutErrorCodes = [](const std::string& calls) {
        std::string kept;
        int errorCodes = 0;
        for (const std::string& line : linesOf(calls)) {
            if (line == "NET_DVR_GetLastError")
                ++errorCodes;
            else
                kept += line + "\n";
        }
        return std::make_pair(kept, errorCodes);
    };
    const auto [baseline, baselineCodes] = withoutErrorCodes(none.result);
    EXPECT_EQ(baselineCodes, 2);  // the refused login and the refused snapshot
    for (const char* level : {"error", "trace"}) {
        const HostRun on = runHost("sequence", folder, {{"ZV_LOG", level}, {"ZV_LOG_FILE", ""}});
        ASSERT_EQ(on.exitCode, 0) << level;
        const auto [calls, codes] = withoutErrorCodes(on.result);
        EXPECT_EQ(calls, baseline) << level;
        // The refused probe, configuration read, live stream, pan-tilt-zoom
        // command, playback, pause and on-screen time.
        EXPECT_EQ(codes, baselineCodes + 7) << level;
        EXPECT_EQ(on.debug, none.debug) << level;
        EXPECT_TRUE(on.logExists) << level;
        EXPECT_TRUE(wellFormed(on.log)) << level;
    }
}

// ---- the cases at each level ---------------------------------------------

// The helper's cases run once at each level; every test below reads them.
class FieldLogCases : public ::testing::Test {
protected:
    struct CaseRun {
        std::string log;  // the lines the case caused
        int errorCodes = 0;
        int frames = 0;
    };
    struct LevelRun {
        HostRun run;
        std::map<std::string, CaseRun> cases;
    };

    static void SetUpTestSuite() {
        const fs::path folder = workFolder("cases");
        for (std::size_t level = 0; level < std::size(levels); ++level) {
            LevelRun& target = runs[level];
            std::map<std::string, std::string> settings = {{"ZV_LOG", levels[level]}};
            if (level > 0)
                settings["ZV_LOG_FILE"] = (folder / (std::string(levels[level]) + ".log")).string();
            target.run = runHost("cases", folder, settings);
            if (level > 0) target.run.log = readFile(settings["ZV_LOG_FILE"]);
            for (const std::string& line : linesOf(target.run.result)) {
                std::istringstream fields(line);
                std::string name;
                std::size_t begin = 0;
                std::size_t end = 0;
                CaseRun c;
                fields >> name >> begin >> end >> c.errorCodes >> c.frames;
                if (end >= begin && end <= target.run.log.size())
                    c.log = target.run.log.substr(begin, end - begin);
                target.cases[name] = c;
            }
        }
    }

    static const CaseRun& at(std::size_t level, const std::string& name) {
        static const CaseRun none;
        const auto found = runs[level].cases.find(name);
        return found != runs[level].cases.end() ? found->second : none;
    }

    static int count(const std::string& text, const std::regex& pattern) {
        return static_cast<int>(std::distance(
            std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
    }

    static inline std::array<LevelRun, 4> runs;
};

TEST_F(FieldLogCases, EveryRunEndsAndWritesOnlyLogLines) {
    for (std::size_t level = 0; level < std::size(levels); ++level) {
        EXPECT_EQ(runs[level].run.exitCode, 0) << levels[level];
        EXPECT_EQ(runs[level].cases.size(), 22u) << levels[level];
        EXPECT_TRUE(wellFormed(runs[level].run.log)) << levels[level];
    }
    EXPECT_TRUE(runs[0].run.log.empty());
}

// The table of failures and events: how many lines of each form every level
// writes for the case (off, error, info, trace).
TEST_F(FieldLogCases, EachCaseGivesItsLinesAtEachLevel) {
    const std::string P = "0x[0-9a-f]{8,}";
    const std::string time = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)";
    const std::string fields =
        R"(\{year=\d+, month=\d+, day=\d+, hour=\d+, minute=\d+, second=\d+\})";
    struct Expect {
        const char* name;
        std::string line;  // a regular expression for the line after its time and thread
        std::array<int, 4> counts;
    };
    // clang-format off
    const Expect table[] = {
        {"first_event", "error net_hello: no login handle: nothing done", {0, 1, 1, 1}},
        {"first_event", "trace net_hello: returned -1", {0, 0, 0, 1}},
        {"start", R"(trace net_init: NET_DVR_Init\(\) -> 1)", {0, 0, 0, 1}},
        {"start", R"(trace net_init: NET_DVR_SetConnectTime\(waitMs=5000, attempts=3\) -> 1)", {0, 0, 0, 1}},
        {"login_refused", R"(error net_login: NET_DVR_Login_V40\(request=\{host="192\.0\.2\.10", port=8000, user="admin", password=\*{8}, asyncLogin=0\}, info=\{channelCount=0, extraChannelCountLow=0, extraChannelCountHigh=0\}\) -> -1: refused, error 1; no login)", {0, 1, 1, 1}},
        {"login_refused", R"(trace net_login: called with address="zv://192\.0\.2\.10:8000", user="admin", password=\*{8})", {0, 0, 0, 1}},
        {"login_refused", "trace net_login: returned null", {0, 0, 0, 1}},
        {"address_refused", R"(error net_login: the address "cam:8000" is not of the form zv://HOST:PORT: no vendor call)", {0, 1, 1, 1}},
        {"login_and_logout", R"(info net_login: logged in to "192\.0\.2\.10" port 8000 as "admin": login=)" + P + R"(, user id \d+, 4 channels)", {0, 0, 1, 1}},
        {"login_and_logout", "info net_logout: logged out login=" + P + R"(, user id \d+)", {0, 0, 1, 1}},
        {"login_and_logout", R"(trace net_logout: NET_DVR_Logout\(user=\d+\) -> 1)", {0, 0, 0, 1}},
        {"login_and_logout", " error ", {0, 0, 0, 0}},
        {"hello_refused_five_times", R"(error net_hello: NET_DVR_GetDVRWorkState_V30\(user=\d+, workState=)" + P + R"(\) -> 0: refused, error 7; the device does not answer: returns -1)", {0, 1, 1, 5}},
        {"hello_refused_five_times", "error net_hello: the line above came 4 more times, the last at " + time, {0, 1, 1, 0}},
        {"catalogue_read_refused", R"(error net_deviceQuery: NET_DVR_GetDVRConfig\(user=\d+, command=1062, channel=0, buffer=)" + P + R"(, bufferSize=50792, bytesReturned=0\) -> 0: refused, error 23; returns -1)", {0, 1, 1, 1}},
        {"catalogue_buffer_too_small", R"(info net_deviceQuery: the catalogue text of \d+ bytes does not fit the buffer of 10 bytes: returns 1, the buffer is untouched)", {0, 0, 1, 1}},
        {"catalogue_buffer_too_small", " error ", {0, 0, 0, 0}},
        {"live_refused", R"(error net_realOpen: NET_DVR_RealPlay_V40\(user=\d+, request=\{channel=3, streamType=0, linkMode=0, window=null, blocked=1, displayBufferMode=1\}, callback=null, callbackUser=null\) -> -1: refused, error 7; status 2)", {0, 1, 1, 1}},
        {"live_refused", "trace net_realOpen: returned null, status=2", {0, 0, 0, 1}},
        {"live_opened_and_closed", "info net_realOpen: opened live stream=" + P + R"( \(record )" + P + R"(\) of channel 2)" + " for login=" + P + R"(: play handle \d+, drawn by the vendor library alone)", {0, 0, 1, 1}},
        {"live_opened_and_closed", "info net_realClose: closed live stream=" + P + R"( \(play handle \d+\))", {0, 0, 1, 1}},
        {"live_opened_and_closed", "statistics of", {0, 0, 0, 0}},
        {"no_decoder_port", "error onStreamData: stream=" + P + R"( of channel 1: PlayM4_GetPort\(givenPort=-1\) -> 0: refused; no port was given: the header and the packets up to the next header are dropped)", {0, 1, 1, 1}},
        {"no_decoder_port", "info net_realClose: statistics of stream=" + P + R"(: packets 3 \(18 bytes\), headers 1, dropped without a decoder port 3, decoder refusals 0, longest wait 0\.000 ms, dropped at close 0; frames delivered 0 \(pictures 0, audio blocks 0, other 0\), dropped without frame information 0)", {0, 0, 1, 1}},
        {"decoder_does_not_open", "error onStreamData: stream=" + P + R"( of channel 1: PlayM4_OpenStream\(port=\d+, header=)" + P + R"(, headerSize=8, bufferSize=1048576\) -> 0: refused; the port is given back; the header and the packets up to the next header are dropped)", {0, 1, 1, 1}},
        {"decoder_does_not_open", "trace onStreamData: stream=" + P + R"( of channel 1: PlayM4_FreePort\(port=\d+\) -> 1)", {0, 0, 0, 1}},
        // Each stream's line names it: none collapses into another's.
        {"streams_without_a_port", "error onStreamData: stream=" + P + R"( of channel 1: PlayM4_GetPort\(givenPort=-1\) -> 0: refused; no port was given: the header and the packets up to the next header are dropped)", {0, 1, 1, 1}},
        {"streams_without_a_port", "error onStreamData: stream=" + P + R"( of channel 2: PlayM4_GetPort\(givenPort=-1\) -> 0: refused; no port)" + ".*", {0, 1, 1, 1}},
        {"streams_without_a_port", "error onStreamData: stream=" + P + R"( of channel 3: PlayM4_GetPort\(givenPort=-1\) -> 0: refused; no port)" + ".*", {0, 1, 1, 1}},
        {"streams_without_a_port", "the line above came", {0, 0, 0, 0}},
        // Long outside texts are capped: the line keeps its result and code.
        {"long_file_name", R"(error net_realCapture: NET_DVR_CaptureJPEGPicture\(user=\d+, channel=1, request=\{size=255, quality=2\}, fileName="(\\xcd){64}"\[cut, 223 bytes\]\) -> 0: refused, error 34; the error code is the result)", {0, 1, 1, 1}},
        {"long_file_name", R"(error net_archiveCapPic: NET_DVR_PlayBackCaptureFile\(playHandle=\d+, fileName="(\\xcd){64}"\[cut, 223 bytes\]\) -> 0: refused, error 34; returns 1)", {0, 1, 1, 1}},
        {"long_file_name", "trace net_realCapture: called with login=" + P + ", stream=" + P + R"(, fileName="(\\xcd){64}"\[cut, 223 bytes\], channel=1)", {0, 0, 0, 1}},
        {"long_file_name", R"( \[cut\])", {0, 0, 0, 0}},
        // The address shows only its scheme, host and port.
        {"address_passwords", R"(error net_login: the address "zv://\*{8}@192\.0\.2\.10:8000" is not of the form zv://HOST:PORT: no vendor call)", {0, 1, 1, 1}},
        {"address_passwords", R"(trace net_login: called with address="zv://\*{8}@192\.0\.2\.10:8000", user="operator", password=\*{8})", {0, 0, 0, 1}},
        {"address_passwords", R"(trace net_login: called with address="zv://192\.0\.2\.10:8000@\*{8}", user="operator", password=\*{8})", {0, 0, 0, 1}},
        {"statistics", "info net_realClose: statistics of stream=" + P + R"(: packets 6 \(33 bytes\), headers 1, dropped without a decoder port 2, decoder refusals 2, longest wait \d+\.\d{3} ms, dropped at close 0; frames delivered 4 \(pictures 2, audio blocks 1, other 1\), dropped without frame information 2)", {0, 0, 1, 1}},
        {"statistics", "PlayM4_InputData", {0, 0, 0, 0}},
        {"camera_control_refused", R"(error net_realPtzControl: code 15 is not a pan-tilt-zoom code \(0 to 14\): nothing sent)", {0, 1, 1, 1}},
        {"camera_control_refused", R"(error net_realPtzControl: NET_DVR_PTZControl\(playHandle=\d+, command=25, value=0\) -> 0: refused, error 17)", {0, 1, 1, 1}},
        {"camera_control_refused", "error net_remoteControl: level step 0 is outside 1 to 10: nothing sent, returns -2", {0, 1, 1, 1}},
        {"camera_control_refused", R"(error net_realCapture: NET_DVR_CaptureJPEGPicture\(user=\d+, channel=1, request=\{size=255, quality=2\}, fileName="shot\.jpg"\) -> 0: refused, error 34; the error code is the result)", {0, 1, 1, 1}},
        {"playback_refused", R"(error net_archiveOpen: NET_DVR_PlayBackByTime\(user=\d+, channel=2, start=)" + fields + ", end=" + fields + R"(, window=null\) -> -1: refused, error 11; returns null)", {0, 1, 1, 1}},
        {"playback_position_polled", "info net_archiveOpen: opened playback stream=" + P + " of channel 1 for login=" + P + R"( from 2014-05-13T16:53:20Z to 2014-05-13T17:53:20Z: playback handle \d+)", {0, 0, 1, 1}},
        {"playback_position_polled", R"(error net_archivePause: NET_DVR_PlayBackControl\(playHandle=\d+, code=3, inValue=0, outValue=null\) -> 0: refused, error 17; returns 1)", {0, 1, 1, 1}},
        {"playback_position_polled", R"(trace net_archiveGetCurPlayTime: NET_DVR_PlayBackControl\(playHandle=\d+, code=13, inValue=0, progress=0\) -> 1)", {0, 0, 0, 4}},
        {"playback_position_polled", R"(error net_archiveGetCurPlayTime: NET_DVR_GetPlayBackOsdTime\(playHandle=\d+, time=\{year=0, month=0, day=0, hour=0, minute=0, second=0\}\) -> 0: refused, error 11; position 0)", {0, 1, 1, 4}},
        {"playback_position_polled", "error net_archiveGetCurPlayTime: the line above came 3 more times, the last at " + time, {0, 1, 1, 0}},
        {"playback_position_polled", "info net_archiveClose: closed playback stream=" + P + R"( \(playback handle \d+\))", {0, 0, 1, 1}},
        {"stop", R"(trace net_uninit: NET_DVR_Cleanup\(\) -> 1)", {0, 0, 0, 1}},
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const Expect& e = table[i];
        const std::regex pattern("(^|\n)" + time + R"( \d+ )" + e.line + "(\n|$)");
        const std::regex anywhere(e.line);
        for (std::size_t level = 0; level < std::size(levels); ++level) {
            const std::string& log = at(level, e.name).log;
            const int found = e.counts[level] == 0 ? count(log, anywhere) : count(log, pattern);
            EXPECT_EQ(found, e.counts[level]) << "case " << i << " (" << e.name << ") at "
                                              << levels[level] << ": " << e.line << "\n"
                                              << log;
        }
    }
}

// NET_DVR_GetLastError is asked where the plug-in asks for it anyway (a
// refused login, a refused snapshot) and, with logging on, after each
// failure the log reports.
TEST_F(FieldLogCases, ErrorCodesAreAskedForOnlyWhileLoggingIsOn) {
    struct Expect {
        const char* name;
        int off;
        int on;
    };
    const Expect table[] = {
        {"login_refused", 1, 1},
        {"hello_refused_five_times", 0, 5},
        {"catalogue_read_refused", 0, 1},
        {"live_refused", 0, 1},
        {"no_decoder_port", 0, 0},
        {"camera_control_refused", 1, 2},
        {"playback_refused", 0, 1},
        {"playback_position_polled", 0, 5},
        {"passwords", 6, 6},
        {"hostile_texts", 1, 2},
        {"statistics", 0, 0},
    };
    for (std::size_t i = 0; i < std::size(table); ++i) {
        for (std::size_t level = 0; level < std::size(levels); ++level)
            EXPECT_EQ(at(level, table[i].name).errorCodes, level == 0 ? table[i].off : table[i].on)
                << "case " << i << " (" << table[i].name << ") at " << levels[level];
    }
}

TEST_F(FieldLogCases, PasswordsNeverAppearAtAnyLevel) {
    const std::vector<std::string> passwords = {
        "Pw-Alpha-7731", "Q7r!Q7r!Q7r!Q7r!", "Pw\\xb5",        "\xcd\xa8Pw\xb5\xc0-gbk-93",
        "feed-Pw-4410",  "line\\x0afeed",    "%s%n%x-Pw-5521", "Exactly16-Bytes!",
        "Wrong-Pw-1",    "secret",           "Pw-1",           "Pw-2",
    };
    for (std::size_t level = 0; level < std::size(levels); ++level) {
        const HostRun& run = runs[level].run;
        for (std::size_t i = 0; i < passwords.size(); ++i) {
            EXPECT_EQ(run.log.find(passwords[i]), std::string::npos)
                << "password " << i << " in the log at " << levels[level];
            EXPECT_EQ(run.debug.find(passwords[i]), std::string::npos)
                << "password " << i << " in the debugger output at " << levels[level];
        }
    }
    // Every login's request shows the mask in the password's place.
    const std::regex request(R"(password=\*{8}, asyncLogin=0)");
    EXPECT_EQ(count(at(3, "passwords").log, request), 12);
}

TEST_F(FieldLogCases, OutsideTextsComeOutEscapedOnOneLine) {
    const std::string& log = at(3, "hostile_texts").log;
    EXPECT_TRUE(wellFormed(log));
    // The forged line stays inside the line that quotes it.
    EXPECT_EQ(log.find("\n2001-01-01T00:00:00.000Z"), std::string::npos);
    const char* const escaped[] = {
        R"(address="zv://h\x0d\x0a\x01\x1b\xcd\xa8\x5c:8000")",
        R"(user="ad\xb5\xc0\x7fx\x0a2001-01-01T00:00:00.000Z 1 error net_login: forged\x5c")",
        R"(fileName="x\x0a2001-01-01T00:00:00.000Z 1 error net_login: forged\x5c")",
        R"(channel="x\x0a2001-01-01T00:00:00.000Z 1 error net_login: forged\x5c")",
        R"(error net_login: the address "x\x0a2001-01-01T00:00:00.000Z 1 error net_login: forged\x5c" is not)",
    };
    for (std::size_t i = 0; i < std::size(escaped); ++i)
        EXPECT_NE(log.find(escaped[i]), std::string::npos) << "text " << i << "\n" << log;
    // A refused capture of each kind names the file escaped at error too.
    EXPECT_EQ(count(at(1, "hostile_texts").log,
                    std::regex(R"(fileName="x\\x0a2001-01-01T00:00:00\.000Z 1 error )")),
              2);
}

TEST_F(FieldLogCases, StatisticsShowWhatTheStandinsDelivered) {
    for (std::size_t level = 0; level < std::size(levels); ++level)
        EXPECT_EQ(at(level, "statistics").frames, 4) << levels[level];  // null infos dropped
    std::smatch wait;
    const std::string& log = at(2, "statistics").log;
    ASSERT_TRUE(std::regex_search(log, wait, std::regex(R"(longest wait (\d+)\.(\d{3}) ms)")))
        << log;
    // Two refusals of one packet: it waited two retry intervals at least.
    EXPECT_GE(std::stoi(wait[1].str()), 20) << log;
}

// A path of exactly `length` bytes in the folder.
std::string pathOf(const fs::path& folder, std::size_t length) {
    const std::string prefix = (folder / "").string();
    return prefix + std::string(length - prefix.size(), 'p');
}

// Whatever makes the path unusable, the lines go to the debugger output
// after a notice there that says why.
TEST(FieldLogTest, AFileThatCannotBeUsedLeavesTheLinesToTheDebuggerOutput) {
    const fs::path folder = workFolder("unusable");
    struct Case {
        std::string path;
        std::string notice;
    };
    const Case cases[] = {
        {(folder / "no-such-folder" / "zv.log").string(),
         R"( cannot be opened \(system error \d+\))"},
        {folder.string(), R"( cannot be opened \(system error \d+\))"},  // a folder
        // The longest path kept; its name is too long for the system.
        {pathOf(folder, 1021), R"( cannot be opened \(system error \d+\))"},
        {pathOf(folder, 1022), "the file path of 1022 bytes is too long \\(at most 1021\\)"},
        {pathOf(folder, 5000), "the file path of 5000 bytes is too long \\(at most 1021\\)"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const HostRun run =
            runHost("sequence", folder, {{"ZV_LOG", "error"}, {"ZV_LOG_FILE", cases[i].path}});
        ASSERT_EQ(run.exitCode, 0) << "case " << i;
        const std::vector<std::string> lines = linesOf(run.debug);
        ASSERT_FALSE(lines.empty()) << "case " << i;
        EXPECT_TRUE(std::regex_search(lines[0], std::regex(" error log: .*" + cases[i].notice +
                                                           ": the lines go to the "
                                                           "debugger output$")))
            << "case " << i << ": " << lines[0];
        EXPECT_NE(run.debug.find("error net_login: NET_DVR_Login_V40("), std::string::npos)
            << "case " << i;
        // The refused login's own text is still there, beside the lines.
        EXPECT_NE(run.debug.find("login err=7"), std::string::npos) << "case " << i;
    }
    EXPECT_FALSE(fs::exists(folder / "no-such-folder"));
}

// 8 host threads probe at once: each line carries the thread that did it,
// and each thread's calls pair with their own vendor calls and results.
TEST(FieldLogTest, LinesOfHostThreadsStayTheirOwn) {
    const std::regex form(R"(^\S+ (\d+) (\w+) (\w+): (.*)$)");
    const std::regex loggedIn(R"(logged in to .*: login=(0x[0-9a-f]+), user id (\d+),)");
    const std::regex called(R"(called with login=(0x[0-9a-f]+))");
    const std::regex probed(R"(NET_DVR_GetDVRWorkState_V30\(user=(\d+),)");
    const std::regex repeats(R"(the line above came (\d+) more times?)");
    constexpr int probes = 40;
    for (const char* level : {"trace", "error"}) {
        const HostRun run = runHost("threads", workFolder(std::string("threads-") + level),
                                    {{"ZV_LOG", level}, {"ZV_LOG_FILE", ""}});
        ASSERT_EQ(run.exitCode, 0) << level;
        ASSERT_TRUE(wellFormed(run.log)) << level;
        struct Thread {
            std::string login;
            std::string user;
            int called = 0;
            int probed = 0;  // repeats included
            int returned = 0;
            std::string expect = "called";  // at trace: called, probed, returned in turn
        };
        std::map<std::string, Thread> threads;
        std::map<std::string, std::string> userOfLogin;
        std::string previousThread;
        std::string previousBody;
        for (const std::string& line : linesOf(run.log)) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, form)) << line;
            const std::string id = m[1];
            const std::string entry = m[3];
            const std::string body = m[4];
            Thread& t = threads[id];
            std::smatch f;
            if (std::regex_search(body, f, loggedIn)) {
                t.login = f[1];
                userOfLogin[f[1]] = f[2];
            }
            if (entry != "net_hello") continue;
            if (std::regex_search(body, f, called)) {
                EXPECT_EQ(f[1].str(), t.login) << line;
                EXPECT_EQ(t.expect, "called") << line;
                ++t.called;
                t.expect = "probed";
            } else if (std::regex_search(body, f, probed)) {
                // One thread, one login: at error the login is known by its user id alone.
                if (t.user.empty()) t.user = f[1];
                EXPECT_EQ(f[1].str(), t.user) << line;
                if (!t.login.empty()) {
                    EXPECT_EQ(t.user, userOfLogin[t.login]) << line;
                }
                if (std::string(level) == "trace") {
                    EXPECT_EQ(t.expect, "probed") << line;
                }
                ++t.probed;
                t.expect = "returned";
            } else if (body == "returned -1") {
                EXPECT_EQ(t.expect, "returned") << line;
                ++t.returned;
                t.expect = "called";
            } else if (std::regex_search(body, f, repeats)) {
                // Under the thread of the line above, and just after it.
                EXPECT_EQ(id, previousThread) << line;
                EXPECT_NE(previousBody.find("NET_DVR_GetDVRWorkState_V30"), std::string::npos)
                    << line;
                t.probed += std::stoi(f[1].str());
            } else {
                ADD_FAILURE() << "unexpected: " << line;
            }
            previousThread = id;
            previousBody = body;
        }
        int hosts = 0;
        std::map<std::string, int> threadsOfUser;
        for (const auto& [id, t] : threads) {
            if (t.user.empty()) continue;
            EXPECT_EQ(++threadsOfUser[t.user], 1) << level << ": user " << t.user;
            ++hosts;
            EXPECT_EQ(t.probed, probes) << level << ", thread " << id;
            if (std::string(level) == "trace") {
                EXPECT_EQ(t.called, probes) << "thread " << id;
                EXPECT_EQ(t.returned, probes) << "thread " << id;
            }
        }
        EXPECT_EQ(hosts, 8) << level;
    }
}

// A host that ends without net_uninit still gets the count of its repeats.
TEST(FieldLogTest, TheCountHeldBackIsWrittenWhenTheProcessEnds) {
    const fs::path folder = workFolder("unended");
    const HostRun run = runHost("unended", folder, {{"ZV_LOG", "error"}, {"ZV_LOG_FILE", ""}});
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = hostLinesOf(run.log);
    ASSERT_EQ(lines.size(), 2u) << run.log;
    EXPECT_NE(lines[0].find("error net_hello: NET_DVR_GetDVRWorkState_V30("), std::string::npos);
    EXPECT_NE(lines[1].find("error net_hello: the line above came 999 more times, the last at "),
              std::string::npos)
        << lines[1];
}

TEST(FieldLogTest, TheSettingsAreReadOncePerProcess) {
    const fs::path folder = workFolder("reread");
    const HostRun run = runHost("reread", folder, {});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.result, "no log\n");
    EXPECT_EQ(run.debug, "login err=0");
}

}  // namespace
