// A test program that ends as ZV_FINISH_PROBE says, for the check that a run
// under Wine counts only when it ran to its end: "" passes, "fail" fails a
// test, "early-exit" leaves before the end with exit code 0, "thread-crash"
// takes a page fault on a thread of its own, "notice" prints a harmless line
// of the kind Wine prints and passes. Each after half of its output.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string probeMode() {
    const char* mode = std::getenv("ZV_FINISH_PROBE");
    return mode != nullptr ? mode : "";
}

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// A write to reserved, never committed memory: an access violation that no
// handler of the program catches.
void pageFault() {
    void* reserved = VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
    *static_cast<volatile int*>(reserved) = 1;
}

TEST(FinishProbe, FirstHalf) { say("probe: first half"); }

TEST(FinishProbe, SecondHalf) {
    const std::string mode = probeMode();
    if (mode == "thread-crash") std::thread(pageFault).join();
    if (mode == "early-exit") std::exit(0);
    if (mode == "fail") ADD_FAILURE() << "probe: a failing test";
    if (mode == "notice")
        std::fprintf(stderr, "wine: configuration in the prefix has been updated.\n");
    say("probe: second half");
}

}  // namespace
