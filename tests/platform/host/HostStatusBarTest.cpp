/*
 * Drives the host's status bar through its two client interfaces and checks what the host records
 * of it. StatusBar_SetState carries two kinds of message: a positive index writes a pane, while
 * negative ones are commands, with -3 and -4 saving and restoring the panes and -5, -7 and -6
 * beginning, advancing and ending a progress display. Two tests let the TestServer plug-in make
 * the calls inside RunProcess, the others call the interfaces directly, and the outcome is read
 * back from the host.
 */
#include "HostTestHelper.h"

using namespace hosttest;

namespace {

class HostStatusBar : public HostTest {
protected:
    // The getter hands out a counted reference; attach takes that one over, so the returned
    // pointer gives it back when it goes.
    ComPtr<IGUIManager> Gui(host::Host& h) {
        IGUIManager* raw = nullptr;
        EXPECT_EQ(h.Client()->GetGUIManager(raw), S_OK);
        return ComPtr<IGUIManager>::attach(raw);
    }
    ComPtr<IStatusBar> Bar(host::Host& h) {
        IStatusBar* raw = nullptr;
        EXPECT_EQ(h.Client()->GetStatusBar(raw), S_OK);
        return ComPtr<IStatusBar>::attach(raw);
    }
};

TEST_F(HostStatusBar, StatesAreRecordedInTheOrderReceived) {
    host::Host& h = StartWith({"TestServer.dll"});
    char params[8] = "";
    ASSERT_EQ(h.RunProcess("TestServer:Progress", params, sizeof params), S_OK);
    // This is call for call what TestServer's Progress process sends: save, begin, three advances,
    // end, restore.
    const std::vector<std::pair<int32_t, WideString>> expected = {
        {-3, u""}, {-5, u"Working"}, {-7, u""}, {-7, u""}, {-7, u""}, {-6, u""}, {-4, u""},
    };
    ASSERT_EQ(h.StatusEvents().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(h.StatusEvents()[i].index, expected[i].first) << i;
        EXPECT_EQ(h.StatusEvents()[i].text, expected[i].second) << i;
    }
    // The count and the caption outlive the -6 that ended the display, so both can still be read
    // here.
    EXPECT_EQ(h.ProgressAdvances(), 3);
    EXPECT_FALSE(h.ProgressActive());
    EXPECT_EQ(h.ProgressCaption(), u"Working");
}

TEST_F(HostStatusBar, PanesSetThroughEitherInterfaceReadBack) {
    host::Host& h = StartWith({"TestServer.dll"});
    char params[8] = "";
    ASSERT_EQ(h.RunProcess("TestServer:Status", params, sizeof params), S_OK);
    EXPECT_EQ(h.StatusPane(1), u"Pane one");
    EXPECT_EQ(h.StatusPane(2), u"Pane two");
    EXPECT_EQ(h.StatusPane(3), u"Pane three");
    WideString text;
    EXPECT_EQ(Gui(h)->StatusBar_GetState(3, text), S_OK);
    EXPECT_EQ(text, u"Pane three");
    EXPECT_EQ(Bar(h)->GetPaneText(1, text), S_OK);
    EXPECT_EQ(text, u"Pane one");
    // An empty text clears the pane.
    Bar(h)->SetPaneText(2, u"");
    EXPECT_EQ(h.StatusPane(2), u"");
}

TEST_F(HostStatusBar, PushAndPopSaveAndRestoreThePanes) {
    host::Host& h = StartWith();
    auto gui = Gui(h);
    gui->StatusBar_SetState(1, u"before");
    gui->StatusBar_SetState(-3, u"");
    gui->StatusBar_SetState(1, u"inside");
    gui->StatusBar_SetState(2, u"also inside");
    EXPECT_EQ(h.StatusPane(1), u"inside");
    // The restore covers the whole set of panes: pane 2 was empty when -3 saved them, so it is
    // empty again.
    gui->StatusBar_SetState(-4, u"");
    EXPECT_EQ(h.StatusPane(1), u"before");
    EXPECT_EQ(h.StatusPane(2), u"");
    // A pop with nothing saved changes nothing.
    gui->StatusBar_SetState(-4, u"");
    EXPECT_EQ(h.StatusPane(1), u"before");
}

TEST_F(HostStatusBar, ProgressCountsOnlyWhileActiveAndRestartsOnBegin) {
    host::Host& h = StartWith();
    auto gui = Gui(h);
    gui->StatusBar_SetState(-7, u"");  // no progress yet
    EXPECT_EQ(h.ProgressAdvances(), 0);
    gui->StatusBar_SetState(-5, u"First");
    for (int i = 0; i < 5; ++i) gui->StatusBar_SetState(-7, u"");
    EXPECT_TRUE(h.ProgressActive());
    EXPECT_EQ(h.ProgressAdvances(), 5);
    WideString caption;
    gui->StatusBar_GetState(-5, caption);
    EXPECT_EQ(caption, u"First");
    // Beginning again without a -6 in between starts the count afresh: the 5 advances are dropped
    // and the next -7 makes 1.
    gui->StatusBar_SetState(-5, u"Second");
    gui->StatusBar_SetState(-7, u"");
    EXPECT_EQ(h.ProgressAdvances(), 1);
    gui->StatusBar_SetState(-6, u"");
    // An advance after the end is not counted, so the number stays at 1.
    gui->StatusBar_SetState(-7, u"");
    EXPECT_EQ(h.ProgressAdvances(), 1);
    EXPECT_FALSE(h.ProgressActive());
}

TEST_F(HostStatusBar, EventsCanBeClearedBetweenSteps) {
    host::Host& h = StartWith();
    Gui(h)->StatusBar_SetState(-1, u"");
    EXPECT_EQ(h.StatusEvents().size(), 1u);
    h.ClearStatusEvents();
    EXPECT_TRUE(h.StatusEvents().empty());
}

}  // namespace
