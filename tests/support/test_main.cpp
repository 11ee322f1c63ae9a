// The test programs' main: GoogleTest's, with a listener that prints a
// closing line once the whole program has run. Under Wine a crashed program
// can still exit with 0, so its check (tests/support/wine_run.py) requires
// this line as well as the exit code.
#include <gtest/gtest.h>

#include <cstdio>

namespace {

class ClosingLine : public testing::EmptyTestEventListener {
    void OnTestProgramEnd(const testing::UnitTest&) override {
        std::printf("[ FINISHED ] the test program ran to its end\n");
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ClosingLine);
    return RUN_ALL_TESTS();
}
