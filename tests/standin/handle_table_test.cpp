// The stand-ins' table of open handles: numbering, the limit, and removal
// that finishes outside the table's lock before the resource count drops.
#include "standin/handle_table.h"

#include <gtest/gtest.h>

namespace {

TEST(HandleTableTest, GivesTheLowestFreeNumberUnderALimit) {
    zvsim::HandleTable<int> table("handle table numbers");
    int made = 0;
    const auto make = [&](std::int32_t number) {
        ++made;
        return number * 10;
    };
    EXPECT_EQ(table.addLowest(3, make), 0);
    EXPECT_EQ(table.addLowest(3, make), 1);
    EXPECT_EQ(table.addLowest(3, make), 2);
    EXPECT_EQ(table.addLowest(3, make), -1);
    EXPECT_EQ(made, 3) << "nothing is made once the limit is reached";
    EXPECT_TRUE(table.remove(1));
    EXPECT_EQ(table.addLowest(3, make), 1) << "a freed number is given out again";
    EXPECT_EQ(table.find(1), 10);
    EXPECT_EQ(table.find(5), 0) << "a number not held finds an empty value";
    EXPECT_EQ(zvsim_openCount("handle table numbers"), 3);
}

TEST(HandleTableTest, RemovalFinishesOutsideTheLockBeforeTheCountDrops) {
    zvsim::HandleTable<int> table("handle table removal");
    table.add(7, 70);
    bool finished = false;
    EXPECT_TRUE(table.remove(7, [&](int& value) {
        EXPECT_EQ(value, 70);
        EXPECT_FALSE(table.contains(7));  // the table answers: its lock is not held
        EXPECT_EQ(zvsim_openCount("handle table removal"), 1) << "counted until finished";
        finished = true;
    }));
    EXPECT_TRUE(finished);
    EXPECT_EQ(zvsim_openCount("handle table removal"), 0);
    EXPECT_FALSE(table.remove(7, [](int&) { ADD_FAILURE() << "nothing left to finish"; }));
}

}  // namespace
