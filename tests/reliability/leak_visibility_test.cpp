// The allocation hook keeps the blocks it counts out of the leak checker's
// sight: a counted block the program drops is reported by LeakSanitizer as
// well as by the counter, one it keeps is not. Each case runs
// tests/reliability/counted_leak.cpp as a process of its own, since the
// leak checker reports at exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

constexpr int leakExitCode = 23;

struct ChildRun {
    int exitCode = -1;
    std::string report;  // the sanitizer's report, empty when it wrote none
};

ChildRun runChild(const std::string& mode) {
    // In the build folder: another checkout's run cannot meet this one's.
    const fs::path folder = fs::path(childprocess::programFolder()) / ("counted-leak-" + mode);
    fs::remove_all(folder);
    fs::create_directories(folder);
    childprocess::Environment environment;
    environment.unset = {"ASAN_OPTIONS", "LSAN_OPTIONS"};
    // The report goes to report.<pid> in the folder.
    environment.set = {{"ASAN_OPTIONS", "detect_leaks=1:log_path=" + (folder / "report").string()},
                       {"LSAN_OPTIONS", "exitcode=" + std::to_string(leakExitCode)}};
    ChildRun run;
    run.exitCode =
        childprocess::run(childprocess::programFolder() + ZV_COUNTED_LEAK, {mode}, environment);
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        run.report += text.str();
    }
    return run;
}

TEST(LeakVisibilityTest, ADroppedCountedBlockIsReportedAndAKeptOneIsNot) {
    const ChildRun dropped = runChild("drop");
    EXPECT_EQ(dropped.exitCode, leakExitCode) << dropped.report;
    EXPECT_NE(dropped.report.find("Direct leak of 4243 byte(s) in 1 object(s)"), std::string::npos)
        << dropped.report;
    // That block and nothing else.
    EXPECT_NE(
        dropped.report.find("SUMMARY: AddressSanitizer: 4243 byte(s) leaked in 1 allocation(s)."),
        std::string::npos)
        << dropped.report;

    const ChildRun kept = runChild("keep");
    EXPECT_EQ(kept.exitCode, 0) << kept.report;
    EXPECT_EQ(kept.report, "");
}

}  // namespace
