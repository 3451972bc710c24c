// The mouse: entering and leaving controls on synthesized moves, clicks on
// windowed and graphic controls, capture while a button is held.
#include <gtest/gtest.h>

#include "FormsTest.h"
#include "Menus.h"
#include "TestDriver.h"
#include "WinHeadless.h"

namespace {

// The form has no border and stands at 0, 0, so a point on the form is the same point on the
// screen. In form coordinates A covers 10 to 110 both ways, the label inside it 20 to 50 across
// and 20 to 40 down, and B 150 to 250 across and 10 to 110 down. The tests choose their mouse
// positions from these areas.
class FormsMouse : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        form = CreateForm<TForm>(nullptr);
        form->SetName("Form");
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, 300, 200);
        a = new TPanel(form);
        a->SetName("A");
        a->SetParent(form);
        a->SetBounds(10, 10, 100, 100);
        label = new TLabel(form);
        label->SetName("L");
        label->SetParent(a);
        // Automatic sizing is turned off before the bounds are set; with it the label would take
        // the size of its text and the positions used by the tests could miss it.
        label->SetAutoSize(false);
        label->SetBounds(10, 10, 30, 20);
        b = new TPanel(form);
        b->SetName("B");
        b->SetParent(form);
        b->SetBounds(150, 10, 100, 100);
        for (TControl* c : std::vector<TControl*>{form, a, label, b}) {
            // The control is captured by value because the loop variable is gone by the time the
            // event comes.
            c->OnMouseEnter = [this, c](void*) { events.push_back("enter " + c->Name()); };
            c->OnMouseLeave = [this, c](void*) { events.push_back("leave " + c->Name()); };
        }
        form->Show();
        headless::PumpMessages();
    }
    // Takes a point in the form's client area and pumps, so that the events of this move are
    // complete when it returns.
    void MoveTo(int x, int y) {
        headless::MouseMove(form->Handle(), x, y);
        headless::PumpMessages();
    }
    TForm* form;
    TPanel* a;
    TLabel* label;
    TPanel* b;
    std::vector<std::string> events;
};

TEST_F(FormsMouse, EnterAndLeaveFollowTheMouse) {
    // The rows build on one another, as each move starts where the last one ended. The point 50,
    // 80 is on A below the label, and 30, 30 is on the label: going onto a child counts as leaving
    // its parent.
    struct Step {
        int x, y;
        std::vector<std::string> expected;
    } steps[] = {
        {5, 5, {"enter Form"}},           {50, 80, {"leave Form", "enter A"}}, {60, 85, {}},  // still on A
        {30, 30, {"leave A", "enter L"}}, {200, 50, {"leave L", "enter B"}},
    };
    for (const Step& s : steps) {
        events.clear();
        MoveTo(s.x, s.y);
        EXPECT_EQ(events, s.expected) << s.x << "," << s.y;
    }
    EXPECT_EQ(MouseControl(), b);
    // Off every window: the last control is left.
    events.clear();
    headless::MouseMoveScreen(900, 700);
    // The window world posts the leave notice while it takes the move from
    // its queue; a second pass delivers it.
    headless::PumpMessages();
    headless::PumpMessages();
    EXPECT_EQ(events, (std::vector<std::string>{"leave B"}));
    EXPECT_EQ(MouseControl(), nullptr);
}

TEST_F(FormsMouse, ParentsHearOfTheirChildren) {
    std::vector<LPARAM> notices;
    TWndMethod old = a->WindowProc;
    // Records the notices and passes every message on to the old procedure, so A works as before.
    // The LParam names the child concerned. The lambda refers to the local vector, so the old
    // procedure is put back before the test ends, while A lives on with the fixture.
    a->WindowProc = [&, old](TMessage& m) {
        if (m.Msg == CM_MOUSEENTER || m.Msg == CM_MOUSELEAVE) notices.push_back(m.LParam);
        old(m);
    };
    MoveTo(30, 30);  // onto the label inside A
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), reinterpret_cast<LPARAM>(label));
    a->WindowProc = old;
}

TEST_F(FormsMouse, ClicksReachGraphicAndWindowedControls) {
    int labelClicks = 0, panelClicks = 0;
    label->OnClick = [&](void*) { ++labelClicks; };
    b->OnClick = [&](void*) { ++panelClicks; };
    std::vector<std::string> downs;
    label->OnMouseDown = [&](void*, TMouseButton button, TShiftState shift, int x, int y) {
        downs.push_back(Format("%d %d %d %d", static_cast<int>(button), x, y, shift.Contains(ssShift) ? 1 : 0));
    };
    headless::Click(form->Handle(), 25, 25);
    headless::Click(form->Handle(), 25, 25, headless::MouseButton::Left, headless::kShift);
    // The point lies 10, 10 inside B. It is given to the form's window like the others, although B
    // has a window of its own.
    headless::Click(form->Handle(), 160, 20);
    headless::PumpMessages();
    EXPECT_EQ(labelClicks, 2);
    EXPECT_EQ(panelClicks, 1);
    // Label coordinates: (25, 25) on the form is (5, 5) on the label.
    EXPECT_EQ(downs, (std::vector<std::string>{"0 5 5 0", "0 5 5 1"}));
}

TEST_F(FormsMouse, ReleasingOutsideAfterPressingInsideIsNoClick) {
    int clicks = 0;
    label->OnClick = [&](void*) { ++clicks; };
    headless::MouseDown(form->Handle(), 25, 25);
    headless::PumpMessages();
    // The press captures the mouse, which is why the release at 250, 150, far outside the label,
    // still reaches the label and ends the capture.
    EXPECT_TRUE(label->MouseCapture());
    headless::MouseMove(form->Handle(), 250, 150);
    headless::MouseUp(form->Handle(), 250, 150);
    headless::PumpMessages();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(label->MouseCapture());
}

TEST_F(FormsMouse, DisabledControlsGetNoClicks) {
    int clicks = 0;
    b->OnClick = [&](void*) { ++clicks; };
    // The click below hits the same point of B that counted as a click in the test above, so only
    // the disabled state can stop it.
    b->SetEnabled(false);
    headless::Click(form->Handle(), 160, 20);
    headless::PumpMessages();
    EXPECT_EQ(clicks, 0);
}

TEST_F(FormsMouse, DraggingDropsOnAControlThatAccepts) {
    std::vector<std::string> log;
    label->SetDragMode(dmAutomatic);
    label->OnStartDrag = [&](void*) { log.push_back("start"); };
    // The target is null when the drag ended without a drop.
    label->OnEndDrag = [&](void*, void* target, int, int) {
        log.push_back(target == b ? "end on B" : target ? "end elsewhere" : "end cancelled");
    };
    // The acceptance is given on each call, but only the entering is logged, so the log does not
    // depend on how many moves are reported over B.
    b->OnDragOver = [&](void*, void* source, int, int, TDragState state, bool& accept) {
        accept = source == label;
        if (state == dsDragEnter) log.push_back("enter B");
    };
    b->OnDragDrop = [&](void*, void*, int x, int y) { log.push_back(Format("drop %d %d", x, y)); };
    // The first move ends on A, which accepts nothing and leaves no entry. The second ends on B,
    // where 170, 40 on the form is 170 - 150 = 20 and 40 - 10 = 30. The drop is reported to B
    // before the end of the drag is reported to the label.
    headless::MouseDown(form->Handle(), 25, 25);
    headless::MouseMove(form->Handle(), 100, 40);
    headless::MouseMove(form->Handle(), 170, 40);
    headless::MouseUp(form->Handle(), 170, 40);
    headless::PumpMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "enter B", "drop 20 30", "end on B"}));
    EXPECT_FALSE(label->Dragging());
    // Dropped where nobody accepts: cancelled.
    log.clear();
    headless::MouseDown(form->Handle(), 25, 25);
    headless::MouseMove(form->Handle(), 280, 180);
    headless::MouseUp(form->Handle(), 280, 180);
    headless::PumpMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "end cancelled"}));
}

TEST_F(FormsMouse, ADeferredDragStartsOnlyPastTheThreshold) {
    int started = 0;
    b->OnStartDrag = [&](void*) { ++started; };
    // With false the drag waits until the mouse has moved 10 pixels. The first move goes 5 across
    // and 4 down: B already counts as dragging, but OnStartDrag has not run. The second is 15
    // across from the press and starts it.
    b->OnMouseDown = [&](void*, TMouseButton, TShiftState, int, int) { b->BeginDrag(false, 10); };
    headless::MouseDown(form->Handle(), 160, 20);
    headless::MouseMove(form->Handle(), 165, 24);
    headless::PumpMessages();
    EXPECT_TRUE(b->Dragging());
    EXPECT_EQ(started, 0);
    headless::MouseMove(form->Handle(), 175, 24);
    headless::PumpMessages();
    EXPECT_EQ(started, 1);
    headless::MouseUp(form->Handle(), 175, 24);
    headless::PumpMessages();
    EXPECT_FALSE(b->Dragging());
}

TEST_F(FormsMouse, ARightClickOpensThePopupMenu) {
    TTestDriver driver;
    auto* menu = new TPopupMenu(form);
    auto* item = new TMenuItem(form);
    item->SetCaption("Invert Selection");
    menu->Items()->Add(item);
    int chosen = 0;
    item->OnClick = [&](void*) { ++chosen; };
    label->SetPopupMenu(menu);
    // Queued before the click, because the menu opens and takes its choice while the click is
    // being handled.
    driver.QueuePopupChoice("Invert Selection");
    headless::Click(form->Handle(), 25, 25, headless::MouseButton::Right);
    headless::PumpMessages();
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(menu->PopupComponent(), label);
    // The menu opens where the mouse was, in screen coordinates.
    EXPECT_EQ(menu->PopupPoint(), label->ClientToScreen(TPoint{5, 5}));
}

TEST_F(FormsMouse, TheCursorIsTheOneOfTheControlUnderTheMouse) {
    b->SetCursor(crHandPoint);
    MoveTo(160, 20);
    EXPECT_EQ(GetCursor(), Screen->Cursors(crHandPoint));
    // The cursor set on Screen goes before the control's own. The mouse is moved once more, still
    // over B, so that the cursor is chosen afresh.
    Screen->SetCursor(crHourGlass);
    MoveTo(165, 20);
    EXPECT_EQ(GetCursor(), Screen->Cursors(crHourGlass));
    // Screen is shared by the tests, so the hourglass is taken back here.
    Screen->SetCursor(crDefault);
}

TEST_F(FormsMouse, ApplicationHooksSeeTheApplicationsActivation) {
    int seen = 0;
    // Returning false lets the message go on to its normal handling. The hook refers to a local
    // counter and has to be removed before the test returns; the second message, sent after that,
    // shows that it is gone.
    int id = Application->HookMainWindow([&](TMessage& m) {
        if (m.Msg == WM_ACTIVATEAPP) ++seen;
        return false;
    });
    SendMessage(form->Handle(), WM_ACTIVATEAPP, 0, 0);
    Application->UnhookMainWindow(id);
    SendMessage(form->Handle(), WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(seen, 1);
}

}  // namespace
