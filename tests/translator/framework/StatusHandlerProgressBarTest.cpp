// The label-and-progress-bar status handler, with controls that count their
// repaints, and with the control set's own label.
#include <gtest/gtest.h>

#include "StatusHandler.h"
#include "StdCtrls.h"
#include "XPProgress.h"

namespace {

// The handler is a template over its controls, so a plain class with these two methods can stand
// in for a label and count its repaints.
class FakeLabel {
public:
    void SetCaption(const AnsiString& c) { caption = c; }
    void Repaint() { ++repaints; }
    // Not empty, so the test can see that creating the handler clears it.
    AnsiString caption = "design caption";
    int repaints = 0;
};

class FakeBar {
public:
    int32_t Min() const { return min; }
    int32_t Max() const { return max; }
    int32_t Position() const { return position; }
    void SetMin(int32_t v) { min = v; }
    void SetMax(int32_t v) { max = v; }
    void SetPosition(int32_t v) { position = v; }
    void Repaint() { ++repaints; }
    // The range starts as 5 to 50, so the 0 to 1000 found later must have been set by the handler.
    int32_t min = 5, max = 50, position = 0;
    int repaints = 0;
};

using Handler = TProgressBarHandlerT<FakeLabel, FakeBar>;

class ProgressBarHandler : public ::testing::Test {
protected:
    FakeLabel label;
    FakeBar bar;
    // Declared after the controls because it is given their addresses: they exist before it is
    // built and are destroyed after it.
    ComPtr<Handler> handler{new Handler(&label, &bar)};
};

TEST_F(ProgressBarHandler, StartsWithAnEmptyLabelAndAThousandthsBar) {
    EXPECT_EQ(label.caption, "");
    EXPECT_EQ(bar.min, 0);
    EXPECT_EQ(bar.max, 1000);
}

// With a total of 100, step 50 gives 50/100 or 500 thousandths, and one more gives 510. A step of
// 0 leaves 510 in place, so there is no repaint. The last step brings the sum to 551, and the bar
// stops at its maximum of 1000.
TEST_F(ProgressBarHandler, TheBarShowsThousandthsAndRepaintsOnlyOnChange) {
    EXPECT_EQ(handler->StartProgress(100), S_OK);
    EXPECT_EQ(bar.position, 0);
    EXPECT_EQ(handler->StepProgress(50), S_OK);
    EXPECT_EQ(bar.position, 500);
    const int repaints = bar.repaints;
    EXPECT_EQ(handler->StepProgress(1), S_OK);
    EXPECT_EQ(bar.position, 510);
    EXPECT_EQ(bar.repaints, repaints + 1);
    EXPECT_EQ(handler->StepProgress(0), S_OK);
    EXPECT_EQ(bar.repaints, repaints + 1);
    EXPECT_EQ(handler->StepProgress(500), S_OK);  // past the total
    EXPECT_EQ(bar.position, 1000);
}

// 1/3 is 333.3 thousandths and gives 333; 2/3 is 666.7 and gives 667. The bar is worked out from
// the summed position, so rounding errors do not add up and the third step lands on 1000.
TEST_F(ProgressBarHandler, ThirdsRoundToTheNearestThousandth) {
    handler->StartProgress(3);
    const int32_t expected[] = {333, 667, 1000};
    for (int32_t e : expected) {
        handler->StepProgress(1);
        EXPECT_EQ(bar.position, e);
    }
}

// The second step brings the position to 3 of 2000, which is 1.5 and goes to 2. Rounding halves up
// would show 1 after the first step, and cutting off would show 1 after the second.
TEST_F(ProgressBarHandler, HalvesRoundToTheEvenNeighbour) {
    handler->StartProgress(2000);
    handler->StepProgress(1);  // 0.5 thousandths
    EXPECT_EQ(bar.position, 0);
    handler->StepProgress(2);  // 1.5
    EXPECT_EQ(bar.position, 2);
}

// A total of 0 leaves nothing to divide by, so the bar stays at 0 even after the finish, which
// otherwise fills it.
TEST_F(ProgressBarHandler, AnEmptyTotalShowsAnEmptyBar) {
    handler->StartProgress(0);
    handler->StepProgress(3);
    EXPECT_EQ(bar.position, 0);
    handler->FinishProgress();
    EXPECT_EQ(bar.position, 0);
    int32_t total = -1;
    handler->GetProgressTotal(total);
    EXPECT_EQ(total, 0);
}

TEST_F(ProgressBarHandler, FinishLeavesTheBarFull) {
    handler->StartProgress(40);
    handler->StepProgress(10);
    EXPECT_EQ(bar.position, 250);
    // Only 10 of 40 were stepped; finishing fills the bar whatever the position was.
    handler->FinishProgress();
    EXPECT_EQ(bar.position, 1000);
    EXPECT_FALSE(handler->IsActive());
    // Inactive: steps do not move the bar.
    handler->StepProgress(5);
    EXPECT_EQ(bar.position, 1000);
}

TEST_F(ProgressBarHandler, TheLabelShowsTheThreeTextsAndIsRepaintedAtOnce) {
    handler->SetText1(u"Loading board.toy");
    handler->SetText2(u"Parts");
    const int repaints = label.repaints;
    handler->SetText3(u"R1");
    // The texts are joined with "\n\r" between them.
    EXPECT_EQ(label.caption, "Loading board.toy\n\rParts\n\rR1");
    EXPECT_EQ(label.repaints, repaints + 1);

    handler->PushTexts();
    handler->SetText1(u"Saving");
    handler->SetText2(u"");
    handler->SetText3(u"");
    // Empty texts keep their separators, so each text stays on its own line of the label.
    EXPECT_EQ(label.caption, "Saving\n\r\n\r");
    // Popping has to bring the label up to date as well as the stored texts.
    handler->PopTexts();
    EXPECT_EQ(label.caption, "Loading board.toy\n\rParts\n\rR1");
}

TEST(ProgressBarHandlerControls, TheControlSetsLabelTakesTheTexts) {
    TLabel label(nullptr);
    FakeBar bar;
    ComPtr<TProgressBarHandlerT<TLabel, FakeBar>> handler(new TProgressBarHandlerT<TLabel, FakeBar>(&label, &bar));
    handler->SetText1(u"one");
    handler->SetText3(u"three");
    EXPECT_EQ(label.Caption(), "one\n\r\n\rthree");
}

TEST(ProgressBarHandlerControls, TheControlSetsProgressBarShowsTheRun) {
    TLabel label(nullptr);
    TXPProgressBar bar(nullptr);
    // A position left from earlier use, which StartProgress must set back to 0.
    bar.SetPosition(40);
    ComPtr<IHandler_Status> handler = NewProgressBarHandler(&label, &bar);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 1000);
    struct Step {
        int32_t delta;
        int32_t shown;
    } steps[] = {{1, 125}, {2, 375}, {0, 375}, {5, 1000}};
    handler->StartProgress(8);
    EXPECT_EQ(bar.Position(), 0);
    for (const Step& s : steps) {
        handler->StepProgress(s.delta);
        EXPECT_EQ(bar.Position(), s.shown) << s.delta;
    }
    handler->SetText2(u"Nets");
    EXPECT_EQ(label.Caption(), "\n\rNets\n\r");
    // Without controls the handler keeps its state all the same.
    ComPtr<IHandler_Status> bare = NewProgressBarHandler(nullptr, nullptr);
    EXPECT_EQ(bare->StartProgress(4), S_OK);
    EXPECT_EQ(bare->StepProgress(1), S_OK);
}

}  // namespace
