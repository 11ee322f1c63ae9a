// Where the field log's lines go: its file with the size cap and rotation,
// a rotation the system refuses, a file that cannot be opened (at first or
// again after its rotation), and repeated lines collapsed. The settings are
// put in force directly (log::apply).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/log/field_log.h"
#include "core/log/log_settings.h"
#include "standin/zvsim.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

namespace fs = std::filesystem;
namespace log = zv::log;

std::vector<std::string> linesOf(std::istream& text) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> linesOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return linesOf(file);
}

// The number that writeLines put into each line, in order.
std::vector<int> numbersIn(const std::vector<std::string>& lines) {
    std::vector<int> numbers;
    const std::regex numbered(R"(info plug-in: line (\d+) of)");
    for (const std::string& line : lines) {
        std::smatch match;
        if (std::regex_search(line, match, numbered)) numbers.push_back(std::stoi(match[1].str()));
    }
    return numbers;
}

std::vector<int> numbersIn(const fs::path& path) { return numbersIn(linesOf(path)); }

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // In the build folder the test runs in: never shared with another build.
        folder = fs::current_path() / (std::string("zv-log-file-") + test->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = folder / "zv.log";
        rotated = folder / "zv.log.1";
        zvsim_startScript();
    }
    void TearDown() override {
        log::apply(log::LogSettings{});
        zvsim_startScript();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void use(const char* level, const char* maxKb = nullptr) {
        const std::string file = path.string();
        log::apply(log::settingsFrom(level, file.c_str(), maxKb));
    }

    // Lines of about 100 bytes, numbered from `first`.
    static void writeLines(int first, int count) {
        for (int i = first; i < first + count; ++i)
            log::info() << "line " << i << " of a run " << std::string(40, '-').c_str();
    }

    static std::vector<int> range(int first, int count) {
        std::vector<int> numbers;
        for (int i = first; i < first + count; ++i) numbers.push_back(i);
        return numbers;
    }

    fs::path folder;
    fs::path path;
    fs::path rotated;
};

TEST_F(LogFileTest, TheFilePastItsCapIsRenamedAndANewOneBegins) {
    use("info", "1");
    writeLines(0, 25);
    ASSERT_TRUE(fs::exists(rotated));
    EXPECT_LE(fs::file_size(path), 1024u);
    EXPECT_LE(fs::file_size(rotated), 1024u);
    // The older file is the one that came just before; an older one still
    // was replaced by it.
    std::vector<int> both = numbersIn(rotated);
    ASSERT_FALSE(both.empty());
    EXPECT_GT(both.front(), 0);
    const std::vector<int> newer = numbersIn(path);
    both.insert(both.end(), newer.begin(), newer.end());
    EXPECT_EQ(both, range(both.front(), 25 - both.front()));
}

// The rename is refused while the older name is held (natively a folder of
// that name with a file in it; on Windows a handle open without sharing its
// deletion): every line goes on into the same file, and the rename succeeds
// once it is allowed again.
TEST_F(LogFileTest, ARefusedRotationLosesNoLine) {
    use("info", "1");
    writeLines(0, 3);
#if defined(_WIN32)
    const std::string held = path.string();
    const HANDLE reader =
        CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
#else
    fs::create_directories(rotated);
    std::ofstream(rotated / "inside") << "kept";
#endif
    writeLines(3, 27);
    EXPECT_EQ(numbersIn(path), range(0, 30));
    EXPECT_GT(fs::file_size(path), 1024u);
#if defined(_WIN32)
    CloseHandle(reader);
#else
    fs::remove_all(rotated);
#endif
    // The rename is tried again once the file has grown by another cap.
    int written = 30;
    while (!fs::exists(rotated) && written < 60) writeLines(written++, 1);
    ASSERT_TRUE(fs::is_regular_file(rotated));
    std::vector<int> both = numbersIn(rotated);
    const std::vector<int> newer = numbersIn(path);
    EXPECT_EQ(newer, range(written - 1, 1));
    both.insert(both.end(), newer.begin(), newer.end());
    EXPECT_EQ(both, range(0, written));
}

#if !defined(_WIN32)
// The folder goes while the file is open (natively the lines still land in
// the unlinked file, which a reader opened before still reads), so the
// rotation can neither rename the file nor open it again: the line that
// found the file full and every later one go to the debugger output, after
// the notice that says why. No line is lost.
TEST_F(LogFileTest, AFileThatCannotBeOpenedAgainAfterItsRotationLeavesTheRestToTheDebugger) {
    use("info", "1");
    writeLines(0, 3);
    std::ifstream unlinked(path, std::ios::binary);
    fs::remove_all(folder);
    writeLines(3, 22);
    std::istringstream debug(zvsim::debugText());
    const std::vector<std::string> lines = linesOf(debug);
    ASSERT_GE(lines.size(), 2u) << zvsim::debugText();
    EXPECT_NE(lines[0].find(" error log: the file \""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\" cannot be opened again after its rotation (system error "),
              std::string::npos)
        << lines[0];
    std::vector<int> both = numbersIn(linesOf(unlinked));
    EXPECT_GT(both.size(), 3u);  // up to its cap
    const std::vector<int> rest = numbersIn(lines);
    EXPECT_EQ(rest.size() + 1, lines.size());
    both.insert(both.end(), rest.begin(), rest.end());
    EXPECT_EQ(both, range(0, 25));
}

// A log pointed at a device (here a null device of the test's own, made in
// its folder) takes every line and is never renamed: a rename would leave an
// ordinary file where the device was.
TEST_F(LogFileTest, ADeviceIsNeverRotated) {
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "making a device node needs root";
    use("info", "1");
    writeLines(0, 25);
    EXPECT_TRUE(fs::is_character_file(path));
    EXPECT_FALSE(fs::exists(rotated));
}

// A file that refuses a write (here the full device, as a full disk does)
// loses no line: the refused one and every later one go to the debugger
// output, after the notice that says why.
TEST_F(LogFileTest, AFileThatRefusesAWriteLeavesTheRestToTheDebuggerOutput) {
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "making a device node needs root";
    use("info");
    writeLines(0, 5);
    std::istringstream debug(zvsim::debugText());
    const std::vector<std::string> lines = linesOf(debug);
    ASSERT_EQ(lines.size(), 6u) << zvsim::debugText();
    EXPECT_NE(lines[0].find(" error log: the file \""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\" cannot be written (system error 28): the lines go to the debugger "
                            "output"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(numbersIn(lines), range(0, 5));
}
#endif

TEST_F(LogFileTest, AFileThatCannotBeOpenedLeavesTheLinesToTheDebuggerOutput) {
    path = folder / "no-such-folder" / "zv.log";
    use("error");
    log::error() << "after the settings";
    log::info() << "not at this level";
    EXPECT_FALSE(fs::exists(path));
    std::istringstream debug(zvsim::debugText());
    const std::vector<std::string> lines = linesOf(debug);
    ASSERT_EQ(lines.size(), 2u) << zvsim::debugText();
    EXPECT_NE(lines[0].find(" error log: the file \""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\" cannot be opened (system error "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" error plug-in: after the settings"), std::string::npos) << lines[1];
}

TEST_F(LogFileTest, RepeatedLinesCollapseIntoOneLineWithTheirCount) {
    use("info");
    for (int i = 0; i < 4; ++i) log::error() << "the same failure";
    log::trace() << "not at this level";
    log::info() << "a different line";
    for (int i = 0; i < 2; ++i) log::error() << "the same failure";
    log::flushRepeats();  // a record closes
    log::error() << "the same failure";
    log::flushRepeats();  // nothing held back: nothing written

    const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \d+ )");
    std::vector<std::string> bodies;
    for (const std::string& line : linesOf(path)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(line, match, stamp)) << line;
        EXPECT_EQ(match.position(0), 0) << line;
        bodies.push_back(match.suffix().str());
    }
    const std::vector<std::string> expected = {
        "error plug-in: the same failure",
        "error plug-in: the line above came 3 more times, the last at TIME",
        "info plug-in: a different line",
        "error plug-in: the same failure",
        "error plug-in: the line above came 1 more time, the last at TIME",
        "error plug-in: the same failure",
    };
    const std::regex lastTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)");
    for (std::string& body : bodies) body = std::regex_replace(body, lastTime, "TIME");
    EXPECT_EQ(bodies, expected);
}

// The bodies of the lines in the file, with their threads; times replaced.
std::vector<std::pair<std::string, std::string>> threadsAndBodies(const fs::path& path) {
    const std::regex stamp(R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z) (\d+) (.*)$)");
    const std::regex lastTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)");
    std::vector<std::pair<std::string, std::string>> lines;
    std::string previousTime;
    for (const std::string& line : linesOf(path)) {
        std::smatch match;
        if (!std::regex_match(line, match, stamp)) {
            ADD_FAILURE() << "not a log line: " << line;
            continue;
        }
        EXPECT_LE(previousTime, match[1].str()) << "times out of order at " << line;
        previousTime = match[1].str();
        lines.emplace_back(match[2].str(), std::regex_replace(match[3].str(), lastTime, "TIME"));
    }
    return lines;
}

std::atomic<std::int64_t> testClockUs{0};
std::int64_t testClock() { return testClockUs.load(); }

// A host that keeps failing still has its count written every interval:
// the count so far, then the line once more, whole.
TEST_F(LogFileTest, ALineRepeatedWithoutEndHasItsCountWrittenEveryInterval) {
    log::LogSettings settings = log::settingsFrom("error", path.string().c_str(), nullptr);
    settings.steadyClock = testClock;
    testClockUs = 0;
    log::apply(settings);
    const auto fail = [](int times, std::int64_t stepMs) {
        for (int i = 0; i < times; ++i) {
            log::error() << "the device does not answer";
            testClockUs += stepMs * 1000;
        }
    };
    fail(7, 10000);  // the 7th comes at 60 s
    fail(3, 1000);
    log::flushRepeats();
    std::vector<std::string> bodies;
    for (const auto& line : threadsAndBodies(path)) bodies.push_back(line.second);
    const std::vector<std::string> expected = {
        "error plug-in: the device does not answer",
        "error plug-in: the line above came 5 more times, the last at TIME",
        "error plug-in: the device does not answer",
        "error plug-in: the line above came 3 more times, the last at TIME",
    };
    EXPECT_EQ(bodies, expected);
}

// The same line of two threads in turn is each thread's own line: nothing
// collapses across them. A thread's repeats are counted under its number.
TEST_F(LogFileTest, RepeatsCollapseOnlyWithinOneThread) {
    use("error");
    std::mutex turn;
    std::condition_variable changed;
    int next = 0;
    const auto writer = [&](int me) {
        for (int round = 0; round < 3; ++round) {
            std::unique_lock<std::mutex> lock(turn);
            changed.wait(lock, [&] { return next % 2 == me; });
            log::error() << "the device does not answer";
            if (round == 2 && me == 1) log::error() << "the device does not answer";
            ++next;
            changed.notify_all();
        }
    };
    std::thread first(writer, 0);
    std::thread second(writer, 1);
    first.join();
    second.join();
    log::flushRepeats();
    const auto lines = threadsAndBodies(path);
    ASSERT_EQ(lines.size(), 7u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i].second, "error plug-in: the device does not answer") << i;
        if (i > 0) {
            EXPECT_NE(lines[i].first, lines[i - 1].first) << "lines " << i - 1 << ", " << i;
        }
    }
    EXPECT_EQ(lines[6].first, lines[5].first);
    EXPECT_EQ(lines[6].second, "error plug-in: the line above came 1 more time, the last at TIME");
}

TEST_F(LogFileTest, LinesNameThePartOfTheirScope) {
    use("trace");
    {
        const log::EntryScope outer("net_hello", true);
        log::trace() << "inside";
        {
            const log::EntryScope off("unused", false);  // logging off touches nothing
            log::trace() << "still inside";
        }
    }
    log::trace() << "outside";
    const std::vector<std::string> lines = linesOf(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(" trace net_hello: inside"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" trace net_hello: still inside"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(" trace plug-in: outside"), std::string::npos) << lines[2];
}

}  // namespace
