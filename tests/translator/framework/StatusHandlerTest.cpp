/*
 * Checks status handlers, which keep a progress run (a total and a position) and three texts with
 * a stack for saving them. The plain handler holds this state itself, while the status bar handler
 * passes it on to the host and is checked through the host's panes and event record. Progress and
 * Text read the state back and check that the getters answered S_OK, so the tests can compare
 * plain values. Steps count only between StartProgress and FinishProgress, but texts can be pushed
 * and popped whether or not a run is active.
 */
#include "StatusHandler.h"

#include <gtest/gtest.h>

#include "FrameworkTestHelper.h"

namespace {

struct Run {
    // The tests expect no -1, so a getter that answers S_OK without writing its value is noticed.
    int32_t total = -1, position = -1;
};

Run Progress(TStatusHandler& h) {
    Run r;
    EXPECT_EQ(h.GetProgressTotal(r.total), S_OK);
    EXPECT_EQ(h.GetProgressPosition(r.position), S_OK);
    return r;
}

WideString Text(IHandler_Status& h, int n) {
    // Filled beforehand so that a getter must overwrite it, even when the text it reads is empty.
    WideString t = u"stale";
    HRESULT hr = n == 1 ? h.GetText1(t) : n == 2 ? h.GetText2(t) : h.GetText3(t);
    EXPECT_EQ(hr, S_OK);
    return t;
}

// Records what the setters were given, as a subclass that shows the texts would.
class TRecordingHandler : public TStatusHandler {
public:
    // Notes the text and then calls the base, which stores it; without that call GetText1 and
    // PushTexts would miss it.
    HRESULT SetText1(const WideString& text) override {
        shown.push_back(text);
        return TStatusHandler::SetText1(text);
    }
    std::vector<WideString> shown;
};

TEST(StatusHandler, AProgressRunStartsStepsAndFinishes) {
    ComPtr<TStatusHandler> h(new TStatusHandler);
    EXPECT_EQ(Progress(*h).total, 0);
    EXPECT_EQ(h->StepProgress(5), S_OK);  // ignored while no run
    EXPECT_EQ(h->FinishProgress(), S_OK);
    EXPECT_FALSE(h->IsActive());

    EXPECT_EQ(h->StartProgress(100), S_OK);
    EXPECT_TRUE(h->IsActive());
    EXPECT_EQ(Progress(*h).total, 100);
    EXPECT_EQ(Progress(*h).position, 0);
    EXPECT_EQ(h->StepProgress(50), S_OK);
    EXPECT_EQ(h->StepProgress(-20), S_OK);
    // 50 - 20 + 200 gives 230, beyond the total of 100. Steps may be negative, and keeping a shown
    // value in range is left to whoever shows it.
    EXPECT_EQ(h->StepProgress(200), S_OK);  // not bounded by the total
    EXPECT_EQ(Progress(*h).position, 230);

    // A second start keeps the running run.
    EXPECT_EQ(h->StartProgress(7), S_OK);
    EXPECT_EQ(Progress(*h).total, 100);
    EXPECT_EQ(Progress(*h).position, 230);

    EXPECT_EQ(h->FinishProgress(), S_OK);
    EXPECT_FALSE(h->IsActive());
    // Finishing clears both numbers, so they must be read before the run ends.
    EXPECT_EQ(Progress(*h).total, 0);
    EXPECT_EQ(Progress(*h).position, 0);
}

TEST(StatusHandler, TotalAndPositionSettersActOnlyDuringARun) {
    ComPtr<TStatusHandler> h(new TStatusHandler);
    // Outside a run the setters answer S_OK but drop the value: the run started next has total 3
    // and position 0, not 10 and 4.
    EXPECT_EQ(h->SetProgressTotal(10), S_OK);
    EXPECT_EQ(h->SetProgressPosition(4), S_OK);
    EXPECT_EQ(h->StartProgress(3), S_OK);
    EXPECT_EQ(Progress(*h).total, 3);
    EXPECT_EQ(Progress(*h).position, 0);
    EXPECT_EQ(h->SetProgressTotal(9), S_OK);
    EXPECT_EQ(h->SetProgressPosition(4), S_OK);
    EXPECT_EQ(Progress(*h).total, 9);
    EXPECT_EQ(Progress(*h).position, 4);
}

TEST(StatusHandler, TextsArePushedAndPoppedThroughTheSetters) {
    ComPtr<TRecordingHandler> h(new TRecordingHandler);
    EXPECT_EQ(h->PopTexts(), S_OK);  // nothing pushed: nothing happens
    EXPECT_TRUE(h->shown.empty());

    h->SetText1(u"Loading board.toy");
    h->SetText2(u"Parts");
    h->SetText3(u"R1");
    EXPECT_EQ(h->PushTexts(), S_OK);
    h->SetText1(u"Saving");
    h->SetText2(u"");
    h->SetText3(u"x");
    EXPECT_EQ(h->PushTexts(), S_OK);
    // Never pushed, so the next pop replaces it with "Saving" and it is lost.
    h->SetText1(u"third");
    EXPECT_EQ(h->PushedCount(), 2);

    EXPECT_EQ(h->PopTexts(), S_OK);
    EXPECT_EQ(Text(*h, 1), u"Saving");
    EXPECT_EQ(Text(*h, 3), u"x");
    EXPECT_EQ(h->PopTexts(), S_OK);
    EXPECT_EQ(Text(*h, 1), u"Loading board.toy");
    EXPECT_EQ(Text(*h, 2), u"Parts");
    EXPECT_EQ(Text(*h, 3), u"R1");
    // The restored text went through the overridden SetText1, so a subclass that displays texts
    // need not override PopTexts.
    EXPECT_EQ(h->shown.back(), u"Loading board.toy");
    EXPECT_EQ(h->PushedCount(), 0);
    // Counts the setter calls: popping an empty stack must not even set the same text again.
    const size_t shownBefore = h->shown.size();
    EXPECT_EQ(h->PopTexts(), S_OK);
    EXPECT_EQ(h->shown.size(), shownBefore);
}

TEST(StatusHandler, TheTextStackIsIndependentOfTheProgressRun) {
    ComPtr<IHandler_Status> h = NewStatusHandler();
    h->SetText1(u"one");
    // Pushed before the run and popped after it, so starting and finishing must leave the stack
    // alone.
    h->PushTexts();
    h->StartProgress(2);
    h->SetText1(u"two");
    h->FinishProgress();
    h->PopTexts();
    EXPECT_EQ(Text(*h, 1), u"one");
    ComPtr<IUnknown> unknown = h.as<IUnknown>();
    EXPECT_TRUE(unknown);
}

class StatusBarHandler : public fwtest::HostFixture {};

TEST_F(StatusBarHandler, ForwardsToTheHostStatusBar) {
    host::Host& h = StartHost();
    ComPtr<IHandler_Status> status = NewStatusBarHandler();
    EXPECT_EQ(status->SetText1(u"Loading board.toy"), S_OK);
    EXPECT_EQ(status->SetText2(u"Parts"), S_OK);
    EXPECT_EQ(status->SetText3(u"R1"), S_OK);
    EXPECT_EQ(h.StatusPane(1), u"Loading board.toy");
    EXPECT_EQ(h.StatusPane(2), u"Parts");
    EXPECT_EQ(Text(*status, 3), u"R1");

    // Drops the events of the texts set above, so the record starts with the push.
    h.ClearStatusEvents();
    EXPECT_EQ(status->PushTexts(), S_OK);
    EXPECT_EQ(status->StartProgress(4), S_OK);
    EXPECT_TRUE(h.ProgressActive());
    EXPECT_EQ(status->StepProgress(1), S_OK);
    // The host's bar advances in hundredths: 1 of 4 is 25, and 4 of 4 is 100.
    EXPECT_EQ(h.ProgressAdvances(), 25);
    EXPECT_EQ(status->StepProgress(3), S_OK);
    EXPECT_EQ(h.ProgressAdvances(), 100);
    EXPECT_EQ(status->FinishProgress(), S_OK);
    EXPECT_FALSE(h.ProgressActive());
    EXPECT_EQ(status->PopTexts(), S_OK);

    std::vector<int32_t> commands;
    // Only events with a negative index are kept. Neighbouring -7 entries are folded into one, so
    // the number of single advances does not matter, while other repeats stay, such as the two -3
    // at the start.
    for (const host::StatusEvent& e : h.StatusEvents())
        if (e.index < 0 && (commands.empty() || commands.back() != e.index || e.index != -7)) commands.push_back(e.index);
    // push (our own), push and start (the progress), advances, stop and pop, pop (our own)
    const std::vector<int32_t> expected = {-3, -3, -5, -7, -6, -4, -4};
    EXPECT_EQ(commands, expected);
}

// A plain TEST that starts no host. Calls still answer S_OK, so callers need not check for a host
// first, but the text is not kept and reads back empty.
TEST(StatusBarHandlerWithoutHost, DoesNothingAndReadsEmpty) {
    ComPtr<IHandler_Status> status = NewStatusBarHandler();
    EXPECT_EQ(status->SetText1(u"nobody sees this"), S_OK);
    EXPECT_EQ(Text(*status, 1), u"");
    EXPECT_EQ(status->PushTexts(), S_OK);
    EXPECT_EQ(status->StartProgress(10), S_OK);
    EXPECT_EQ(status->StepProgress(1), S_OK);
    EXPECT_EQ(status->FinishProgress(), S_OK);
    EXPECT_EQ(status->PopTexts(), S_OK);
}

}  // namespace
