#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/zvsim.h"

// Puts the stand-ins into script mode with an empty log for every test.
class StandinTest : public ::testing::Test {
protected:
    void SetUp() override { zvsim_startScript(); }
    void TearDown() override { zvsim_startScript(); }

    static std::vector<std::string> names() { return zvsim::callNames(); }
};
