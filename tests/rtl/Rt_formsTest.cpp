/*
 * Checks the status bar routines by comparing the calls that reach a fake host with the calls
 * expected. Each fixture test installs a fresh fake client, runs the routines and reads the
 * recorded calls back from the client's GUI manager. The progress state is shared by the whole
 * program, so a progress has to be ended before the next test begins. The last test runs with no
 * client at all.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FakeHost.h"
#include "RT_ClientAPI.h"
#include "Rt_forms.h"
#include "SysUtils.h"

namespace {

class StatusBar : public ::testing::Test {
protected:
    void SetUp() override {
        client = ComPtr<fake::Client>(new fake::Client);
        SetClient(client.get());
    }
    void TearDown() override {
        // Ends a progress that a test left running, and does so while the client is still set.
        EndStatusBarProgress();
        SetClient(nullptr);
    }
    std::vector<fake::StatusCall>& Calls() { return client->gui->calls; }
    // Each percent gained is one call, so the count is the sum of percents sent.
    int32_t Advances() const { return client->gui->Count(cStatusBarProgressStep); }

    ComPtr<fake::Client> client;
};

}  // namespace

TEST_F(StatusBar, PanesAreSetAndReadThroughTheHostsManager) {
    StatusBarSetState(2, u"Reading board");
    EXPECT_EQ(StatusBarGetState(2), u"Reading board");
    EXPECT_EQ(StatusBarGetState(3), u"");
    StatusBarReset();
    StatusBarPush();
    StatusBarPop();
    // Reading the panes leaves no entry; only the set, reset, push and pop calls are recorded.
    EXPECT_EQ(Calls(), (std::vector<fake::StatusCall>{{2, u"Reading board"}, {-1, u""}, {-3, u""}, {-4, u""}}));
}

TEST_F(StatusBar, BeginPushesAndShowsTheCaptionEndStopsAndPops) {
    BeginStatusBarProgress("Importing", 10);
    EXPECT_TRUE(StatusBarProgress().Active);
    EndStatusBarProgress();
    EXPECT_FALSE(StatusBarProgress().Active);
    EXPECT_EQ(Calls(), (std::vector<fake::StatusCall>{{-3, u""}, {-5, u"Importing"}, {-6, u""}, {-4, u""}}));
}

TEST_F(StatusBar, StepsSendOneAdvancePerPercentGained) {
    struct Case {
        int32_t total;
        std::vector<int32_t> stepsBy;  // 1 for a single step
        std::vector<int32_t> advances; // per call
    };
    // Each call sends the difference between the rounded percents after and before it. With a
    // total of 3 the position stands at 33, 67 and 100, so 33, 34 and 33 are sent. A total of 0
    // jumps to 100 at the first step, and steps beyond the total send nothing more.
    const Case cases[] = {
        {0, {1, 1, 1}, {100, 0, 0}},
        {3, {1, 1, 1}, {33, 34, 33}},
        {200, {50}, {25}},
        {2, {1, 1, 1, 1}, {50, 50, 0, 0}},
        {8, {1}, {12}},          // 12.5 goes to the even neighbour
        {8, {1, 1, 1}, {12, 13, 13}},  // 25, then 37.5 -> 38
        {1000, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},  // a tenth of a percent each
        {200, {1, 1, 1}, {0, 1, 1}},  // 0.5 -> 0, 1, 1.5 -> 2
        {4, {10}, {100}},
    };
    for (const Case& c : cases) {
        Calls().clear();
        BeginStatusBarProgress("Counting", c.total);
        for (size_t i = 0; i < c.stepsBy.size(); ++i) {
            // Taken before each call, so only the advances of this one step are compared.
            int32_t before = Advances();
            if (c.stepsBy[i] == 1)
                StepStatusBarProgress();
            else
                StepStatusBarProgressBy(c.stepsBy[i]);
            EXPECT_EQ(Advances() - before, c.advances[i]) << "total " << c.total << " call " << i;
        }
        EndStatusBarProgress();
    }
}

TEST_F(StatusBar, NothingIsSentWhenNoProgressRuns) {
    EndStatusBarProgress();
    StepStatusBarProgress();
    StepStatusBarProgressBy(5);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(StatusBar, ASecondBeginPushesAgainAndRestartsTheCount) {
    BeginStatusBarProgress("First", 2);
    StepStatusBarProgress();
    BeginStatusBarProgress("Second", 4);
    EXPECT_EQ(StatusBarProgress().Position, 0);
    EXPECT_EQ(StatusBarProgress().Percent, 0);
    EXPECT_EQ(StatusBarProgress().Total, 4);
    EXPECT_EQ(client->gui->Count(cStatusBarPush), 2);
    StepStatusBarProgress();
    // One step of 2 gives 50, and after the restart one step of 4 gives 25.
    EXPECT_EQ(Advances(), 50 + 25);
}

TEST_F(StatusBar, AFailureOfTheHostRaises) {
    client->gui->failNext = true;
    EXPECT_THROW(StatusBarSetState(1, u"x"), EOleException);
}

TEST(StatusBarWithoutClient, EveryRoutineDoesNothing) {
    SetClient(nullptr);
    BeginStatusBarProgress("Nobody", 2);
    StepStatusBarProgress();
    EXPECT_EQ(StatusBarGetState(1), u"");
    EndStatusBarProgress();
    EXPECT_FALSE(StatusBarProgress().Active);
}
