// The stand-ins' fault mode by itself: the generators' rate and seeding, the
// kinds switched on, the counts, the frame counts by user value, and the
// settings read from the environment (in processes of their own).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/sdk/playctrl.h"
#include "standin/faults.h"
#include "tests/support/child_process.h"
#include "tests/support/standin_fixture.h"

namespace {

void ZV_VENDOR_CALL ignoreFrame(std::int32_t, char*, std::int32_t, zv::decoder::DecodedFrameInfo*,
                                void*, std::int32_t) {}

class FaultModeTest : public StandinTest {
protected:
    void TearDown() override {
        zvsim_setFaults(1, 0);
        zvsim_setFaultKinds(ZVSIM_FAULT_ALL_KINDS);
        StandinTest::TearDown();
    }

    // How many of `draws` decisions of one fresh generator fire.
    static int firing(int draws, ZvsimFaultKind kind = ZVSIM_FAULT_INPUT) {
        zvsim::FaultDice dice(zvsim::DiceRole::portCalls);
        int fired = 0;
        for (int i = 0; i < draws; ++i) fired += dice.fires(kind) ? 1 : 0;
        return fired;
    }

    // The decisions of the first generator of a purpose after a setting.
    static std::vector<bool> sequence(std::uint32_t seed, zvsim::DiceRole role) {
        zvsim_setFaults(seed, 500000);
        zvsim::FaultDice dice(role);
        std::vector<bool> fired;
        for (int i = 0; i < 64; ++i) fired.push_back(dice.fires(ZVSIM_FAULT_HEADER));
        return fired;
    }
};

TEST_F(FaultModeTest, RatesFireAsOftenAsSetAndOnlyForKindsSwitchedOn) {
    EXPECT_EQ(zvsim_faultRate(), 0u) << "off by default";
    EXPECT_EQ(firing(10000), 0);

    zvsim_setFaults(7, ZVSIM_FAULT_RATE_MAX);
    EXPECT_EQ(firing(1000), 1000);
    zvsim_setFaults(7, 5000000);  // above the maximum: every decision fails
    EXPECT_EQ(zvsim_faultRate(), ZVSIM_FAULT_RATE_MAX);

    zvsim_setFaults(7, 100000);  // one in ten
    const int fired = firing(100000);
    EXPECT_NEAR(fired, 10000, 500);
    EXPECT_EQ(zvsim_faultCount(ZVSIM_FAULT_INPUT), static_cast<std::uint64_t>(fired));
    EXPECT_EQ(zvsim_faultCount(ZVSIM_FAULT_KINDS), static_cast<std::uint64_t>(fired));
    EXPECT_EQ(zvsim_faultCount(ZVSIM_FAULT_PORT), 0u);

    zvsim_setFaultKinds(1u << ZVSIM_FAULT_PORT);
    EXPECT_EQ(firing(1000, ZVSIM_FAULT_INPUT), 0);
    EXPECT_GT(firing(1000, ZVSIM_FAULT_PORT), 0);
    EXPECT_EQ(zvsim_faultKinds(), 1u << ZVSIM_FAULT_PORT);

    zvsim_setFaults(8, 100000);
    EXPECT_EQ(zvsim_faultCount(ZVSIM_FAULT_KINDS), 0u) << "a new setting counts afresh";
    EXPECT_EQ(zvsim_faultSeed(), 8u);
    zvsim_startScript();
    EXPECT_EQ(zvsim_faultRate(), 100000u) << "kept across a new script";
    EXPECT_EQ(zvsim_faultKinds(), 1u << ZVSIM_FAULT_PORT);
}

TEST_F(FaultModeTest, TheSameSeedGivesTheSameDecisionsForEachObjectAndPurpose) {
    using zvsim::DiceRole;
    const auto first = sequence(11, DiceRole::streamDelivery);
    EXPECT_EQ(sequence(11, DiceRole::streamDelivery), first);
    EXPECT_NE(sequence(12, DiceRole::streamDelivery), first);
    EXPECT_NE(sequence(11, DiceRole::portFrames), first);

    // The second object of a purpose draws apart from the first.
    zvsim_setFaults(11, 500000);
    zvsim::FaultDice one(DiceRole::streamDelivery);
    zvsim::FaultDice two(DiceRole::streamDelivery);
    std::vector<bool> fromOne, fromTwo;
    for (int i = 0; i < 64; ++i) {
        fromTwo.push_back(two.fires(ZVSIM_FAULT_HEADER));
        fromOne.push_back(one.fires(ZVSIM_FAULT_HEADER));
    }
    EXPECT_EQ(fromOne, first) << "another object's draws do not move this one's";
    EXPECT_NE(fromTwo, first);

    // A generator made before a setting is reseeded by it.
    zvsim::FaultDice early(DiceRole::streamDelivery);
    zvsim_setFaults(11, 500000);
    std::vector<bool> fromEarly;
    for (int i = 0; i < 64; ++i) fromEarly.push_back(early.fires(ZVSIM_FAULT_HEADER));
    zvsim_setFaults(11, 500000);
    zvsim::FaultDice late(DiceRole::streamDelivery);
    std::vector<bool> fromLate;
    for (int i = 0; i < 64; ++i) fromLate.push_back(late.fires(ZVSIM_FAULT_HEADER));
    EXPECT_NE(fromEarly, fromLate) << "the early one keeps its own place";
    zvsim_setFaults(11, 500000);
    std::vector<bool> again;
    for (int i = 0; i < 64; ++i) again.push_back(early.fires(ZVSIM_FAULT_HEADER));
    EXPECT_EQ(again, fromEarly) << "and its sequence starts again at each setting";
}

TEST_F(FaultModeTest, QuietSpellsEndOrLastForGood) {
    zvsim_setFaults(3, 20000);
    int finiteSpells = 0;
    int longestFinite = 0;
    int forGood = 0;
    for (int stream = 0; stream < 400; ++stream) {
        zvsim::FaultDice dice(zvsim::DiceRole::streamDelivery);
        zvsim::QuietSpell quiet;
        int spell = 0;  // frames left out in the spell under way
        for (int frame = 0; frame < 2000; ++frame) {
            const std::uint64_t started = zvsim_faultCount(ZVSIM_FAULT_QUIET);
            const bool skipped = quiet.skips(dice);
            const bool began = zvsim_faultCount(ZVSIM_FAULT_QUIET) != started;
            if ((began || !skipped) && spell > 0) {  // the spell before has ended
                ++finiteSpells;
                if (spell > longestFinite) longestFinite = spell;
                spell = 0;
            }
            if (skipped) ++spell;
        }
        if (spell > 50) ++forGood;
    }
    EXPECT_LE(longestFinite, 50);
    EXPECT_GT(finiteSpells, 1000);
    // One spell in 16 lasts: some 15 ended spells for each lasting one.
    EXPECT_NEAR(static_cast<double>(finiteSpells) / forGood, 15.0, 3.0);
}

TEST_F(FaultModeTest, FramesCountByKindAndByUserValueOnceTheirPortIsFreed) {
    int userA = 0, userB = 0;
    const zv::decoder::DecodeCallback callback = ignoreFrame;
    std::int32_t port = -1;
    ASSERT_EQ(PlayM4_GetPort(&port), 1);
    PlayM4_SetDecCallBackMend(port, callback, &userA);
    PlayM4_Play(port, nullptr);
    zv::decoder::DecodedFrameInfo picture{16, 16, 0, 3, 25};
    zv::decoder::DecodedFrameInfo audio{0, 0, 0, 101, 25};
    zv::decoder::DecodedFrameInfo other{0, 0, 0, 55, 25};
    zvsim_deliverFrame(port, &picture, nullptr, 0);
    zvsim_deliverFrame(port, &picture, nullptr, 0);
    zvsim_deliverFrame(port, &audio, nullptr, 0);
    zvsim_deliverFrame(port, nullptr, nullptr, 0);
    zvsim_waitFrames(port);
    ZvsimFrameCounts counts{};
    EXPECT_EQ(zvsim_takeFrameCounts(&userA, &counts), 0) << "the port is not freed yet";
    // Another user value: the frames so far count for the first one.
    PlayM4_SetDecCallBackMend(port, callback, &userB);
    zvsim_setFaults(5, ZVSIM_FAULT_RATE_MAX);  // every frame loses its information now
    zvsim_deliverFrame(port, &other, nullptr, 0);
    zvsim_waitFrames(port);
    EXPECT_EQ(zvsim_framesDelivered(), 5u);
    EXPECT_EQ(zvsim_nullInfoFramesDelivered(), 2u);
    EXPECT_EQ(zvsim_takeFrameCounts(&userB, &counts), 0) << "the port is not freed yet";

    ASSERT_EQ(zvsim_takeFrameCounts(&userA, &counts), 1);
    EXPECT_EQ(counts.pictures, 2u);
    EXPECT_EQ(counts.audioBlocks, 1u);
    EXPECT_EQ(counts.others, 0u);
    EXPECT_EQ(counts.withoutInfo, 1u);
    EXPECT_EQ(zvsim_takeFrameCounts(&userA, &counts), 0) << "taken once";
    EXPECT_EQ(counts.pictures, 0u);
    ASSERT_EQ(PlayM4_FreePort(port), 1);
    ASSERT_EQ(zvsim_takeFrameCounts(&userB, &counts), 1);
    EXPECT_EQ(counts.withoutInfo, 1u);
    EXPECT_EQ(counts.others, 0u);
    EXPECT_EQ(zvsim_faultCount(ZVSIM_FAULT_NO_INFO), 1u);

    ZvsimFrameCounts all{};
    zvsim_frameCounts(&all);
    EXPECT_EQ(all.pictures, 2u);
    EXPECT_EQ(all.withoutInfo, 2u);
    zvsim_startScript();
    EXPECT_EQ(zvsim_framesDelivered(), 0u);
}

// The settings a fresh process starts with, from its environment.
struct EnvironmentCase {
    std::map<std::string, std::string> set;
    std::uint32_t seed, rate, kinds;
};

TEST(FaultModeEnvironment, IsReadAtTheFirstUse) {
    const std::uint32_t all = ZVSIM_FAULT_ALL_KINDS;
    const std::vector<EnvironmentCase> cases = {
        {{}, 1, 0, all},
        {{{"ZVSIM_FAULT_RATE", "10000"}}, 1, 10000, all},
        {{{"ZVSIM_FAULT_SEED", "4294967295"}, {"ZVSIM_FAULT_RATE", "1000000"}},
         4294967295u,
         1000000,
         all},
        {{{"ZVSIM_FAULT_SEED", "42"}}, 42, 0, all},
        {{{"ZVSIM_FAULT_KINDS", "quiet,no-info"}, {"ZVSIM_FAULT_RATE", "5"}},
         1,
         5,
         (1u << ZVSIM_FAULT_QUIET) | (1u << ZVSIM_FAULT_NO_INFO)},
        {{{"ZVSIM_FAULT_KINDS", "login,transport"}},
         1,
         0,
         (1u << ZVSIM_FAULT_LOGIN) | (1u << ZVSIM_FAULT_TRANSPORT)},
        {{{"ZVSIM_FAULT_KINDS", "all"}}, 1, 0, all},
        // Values that do not parse leave the default in force.
        {{{"ZVSIM_FAULT_RATE", "1000001"}}, 1, 0, all},
        {{{"ZVSIM_FAULT_RATE", "-5"}}, 1, 0, all},
        {{{"ZVSIM_FAULT_RATE", "1%"}}, 1, 0, all},
        {{{"ZVSIM_FAULT_SEED", "4294967296"}, {"ZVSIM_FAULT_RATE", "7"}}, 1, 7, all},
        {{{"ZVSIM_FAULT_KINDS", "quiet,loud"}}, 1, 0, all},
        {{{"ZVSIM_FAULT_KINDS", ""}}, 1, 0, all},
    };
    const std::string host = childprocess::programFolder() + ZV_FAULT_SETTINGS_HOST;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const EnvironmentCase& c = cases[i];
        childprocess::Environment environment;
        environment.unset = {"ZVSIM_FAULT_SEED", "ZVSIM_FAULT_RATE", "ZVSIM_FAULT_KINDS"};
        environment.set = c.set;
        EXPECT_EQ(
            childprocess::run(
                host, {std::to_string(c.seed), std::to_string(c.rate), std::to_string(c.kinds)},
                environment),
            0)
            << "case " << i;
    }
}

}  // namespace
