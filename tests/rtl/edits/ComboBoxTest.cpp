// The combo box: styles, the drop-down list (opening, size, place, picking,
// closing on a click outside), completion in both styles, stepping by keys
// and wheel, and painting in the three looks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GridTest.h"
#include "TestDriver.h"
#include "WinHeadless.h"
#include "WinTheme.h"
#include "XPCombo.h"

namespace {

// Drives a real combo box on the fixture's form with simulated input and checks what it then
// reports or paints. A typical case builds the control with Make, sends clicks, keys or text
// through the headless helpers, pumps messages so that the input is handled, and then reads the
// text, the index, the drop state or the window rectangles. The system version and the theme
// switch are global, so one case can change the look for the next; TearDown puts them back. Time
// passes through AdvanceClock, so the search delays don't depend on the speed of the machine.
class ComboBox : public GridTest {
protected:
    // The base teardown runs first, then the look goes back to unthemed on version 5.1.
    // UpdateXPColors comes last because the colours have to be worked out from the restored
    // settings, not from those a case left behind.
    void TearDown() override {
        GridTest::TearDown();
        headless::SetThemesEnabled(false);
        headless::SetSystemVersion(5, 1);
        UpdateXPColors();
    }
    // The items go in before the style is set, and the first one added becomes current, so a combo
    // box made with items starts at index 0 with that text. Cases that need an empty edit must
    // clear the text and index themselves. The form is passed as owner, so callers hold a plain
    // pointer.
    TXPComboBox* Make(std::initializer_list<const char*> items, TXPComboBoxStyle style = xcsDropDown) {
        auto* c = new TXPComboBox(Form());
        c->SetParent(Form());
        c->SetBounds(10, 10, 150, 21);
        for (const char* t : items) c->Items()->Add(t);
        c->SetStyle(style);
        headless::PumpMessages();
        return c;
    }
    // The whole string is sent before the queue is pumped, so callers that want to look at the
    // state between two letters must call this once per letter.
    static void Type(const char* text) {
        headless::TypeText(text);
        headless::PumpMessages();
    }
    // Screen coordinates, so that the drop-down window and the combo box can be compared although
    // they are separate windows.
    static TRect WindowRect(HWND w) {
        TRect r{};
        GetWindowRect(w, &r);
        return r;
    }
    static std::string Text(TXPComboBox* c) { return c->Text(); }
};

TEST_F(ComboBox, StylesAndTheirTexts) {
    TXPComboBox* c = Make({"Brief", "Normal"});
    // The simple style is refused and the previous one stays in force.
    c->SetStyle(xcsSimple);
    EXPECT_EQ(c->Style(), xcsDropDown);
    // A count of 0 is raised to 1, so the list has room for at least one row.
    c->SetDropDownCount(0);
    EXPECT_EQ(c->DropDownCount(), 1);
    c->SetStyle(xcsDropDownList);
    c->SetText("Normal");
    EXPECT_EQ(c->ItemIndex(), 1);
    // In the pick-only style a text that matches no item clears the selection: the text is empty
    // and the index is -1.
    c->SetText("Other");
    EXPECT_EQ(Text(c), "");
    EXPECT_EQ(c->ItemIndex(), -1);
    c->SetItemIndex(0);
    // The window message treats an unknown text differently from SetText: "Other" is ignored and
    // "Brief" stays current.
    SendMessage(c->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Other"));
    EXPECT_EQ(Text(c), "Brief");
    // In the editable style any text is taken and the list follows it.
    c->SetStyle(xcsDropDown);
    // The match ignores case, so "normal" finds "Normal" at index 1.
    c->SetText("normal");
    EXPECT_EQ(c->ItemIndex(), 1);
    c->SetText("free");
    EXPECT_EQ(c->ItemIndex(), -1);
}

TEST_F(ComboBox, TheListDropsBelowAndClosesOnAClickOutside) {
    TXPComboBox* c = Make({"one", "two", "three"});
    std::vector<std::string> events;
    c->OnDropDown = [&](void*) { events.push_back("drop"); };
    c->OnCloseUp = [&](void*) { events.push_back("close"); };
    TRect button = c->GetButtonRect();
    // Five pixels in from the left edge of the button rectangle, which is in the combo box's
    // client coordinates.
    headless::Click(c->Handle(), button.Left + 5, 10);
    headless::PumpMessages();
    ASSERT_TRUE(c->DroppedDown());
    EXPECT_EQ(OpenDropDownList(), c->DropDownList());
    HWND list = c->DropDownList()->WindowHandle();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(IsWindowVisible(list));
    TRect lr = WindowRect(list), cr = WindowRect(c->Handle());
    EXPECT_EQ(lr.Top, cr.Bottom);
    EXPECT_EQ(lr.Left, cr.Left);
    EXPECT_EQ(lr.Width(), cr.Width());  // short items: as wide as the combo box
    int row = c->DropDownList()->RowHeight();
    // One border line above and one below, plus a row for each of the three items.
    EXPECT_EQ(lr.Height(), 2 * GetSystemMetrics(SM_CYBORDER) + 3 * row);
    // A click elsewhere closes it.
    headless::Click(Form()->Handle(), 300, 250);
    headless::PumpMessages();
    EXPECT_FALSE(c->DroppedDown());
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(OpenDropDownList(), nullptr);
    // One opening and one closing, in that order; a doubled notification would show up here as an
    // extra entry.
    EXPECT_EQ(events, (std::vector<std::string>{"drop", "close"}));
    // The main button toggles: a click on it while open closes for good.
    headless::Click(c->Handle(), button.Left + 5, 10);
    headless::PumpMessages();
    ASSERT_TRUE(c->DroppedDown());
    // This press falls outside the list and on the button at once. If closing the list and
    // handling the button were not tied together, the list would close and open again.
    headless::Click(c->Handle(), button.Left + 5, 10);
    headless::PumpMessages();
    EXPECT_FALSE(c->DroppedDown());
}

TEST_F(ComboBox, TheListSizeFollowsTheItems) {
    TXPComboBox* c = Make({});
    c->SetDroppedDown(true);
    int row = c->DropDownList()->RowHeight();
    int border = 2 * GetSystemMetrics(SM_CYBORDER);
    // An empty list still gets the height of one row.
    EXPECT_EQ(WindowRect(c->DropDownList()->WindowHandle()).Height(), border + row);
    c->SetDroppedDown(false);
    c->Items()->Add("a much longer item than the combo box is wide, really quite long");
    // Eleven items in all, more than the default of eight visible rows, so the height has to stop
    // at eight. The list is closed meanwhile and reopened to read the new size.
    for (int i = 0; i < 10; ++i) c->Items()->Add("x" + std::to_string(i));
    c->SetDroppedDown(true);
    TRect r = WindowRect(c->DropDownList()->WindowHandle());
    EXPECT_EQ(r.Height(), border + 8 * row);
    // The long item widens the list beyond the combo box's 150 pixels, but there is an upper limit
    // to the growth.
    EXPECT_GT(r.Width(), 150);
    EXPECT_LE(r.Width(), 400);
    c->SetDroppedDown(false);
}

TEST_F(ComboBox, PickingInTheOpenList) {
    TXPComboBox* c = Make({"red", "green", "blue"});
    int changes = 0, selects = 0;
    c->OnChange = [&](void*) { ++changes; };
    c->OnSelect = [&](void*) { ++selects; };
    c->SetDroppedDown(true);
    TXPPopupListBox* list = c->DropDownList();
    TPoint p = list->ItemPos(2);
    // ItemPos gives the row's corner in the list's own coordinates, so the mouse is aimed at the
    // list's handle and not at the combo box's.
    headless::MouseMove(list->Handle(), p.X + 10, p.Y + 3);
    headless::PumpMessages();
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(Text(c), "red");  // the first item added; hovering picks nothing yet
    headless::MouseDown(list->Handle(), p.X + 10, p.Y + 3);
    headless::MouseUp(list->Handle(), p.X + 10, p.Y + 3);
    headless::PumpMessages();
    EXPECT_FALSE(c->DroppedDown());
    EXPECT_EQ(Text(c), "blue");
    EXPECT_GE(changes, 1);
    // Keys go to the open list: Down then Enter picks; Escape goes back.
    c->SetFocus();
    c->SetDroppedDown(true);
    // The pick above left "blue" at index 2, so Up moves to "green" at index 1. The combo box
    // takes the text at once, before Enter.
    headless::PressKey(VK_UP);
    headless::PumpMessages();
    EXPECT_EQ(Text(c), "green");
    EXPECT_EQ(selects, 2);
    headless::PressKey(VK_RETURN);
    headless::PumpMessages();
    EXPECT_FALSE(c->DroppedDown());
    EXPECT_EQ(Text(c), "green");
    c->SetDroppedDown(true);
    int before = changes;
    // The lock lets the list's highlight move to row 0 without the combo box treating it as a
    // pick. Escape then has to drop that highlight: "green" stays, and OnChange doesn't fire.
    c->DropDownList()->LockClick();
    c->DropDownList()->SetItemIndex(0);
    c->DropDownList()->UnlockClick();
    headless::PressKey(VK_ESCAPE);
    headless::PumpMessages();
    EXPECT_FALSE(c->DroppedDown());
    EXPECT_EQ(Text(c), "green");
    EXPECT_EQ(c->ItemIndex(), 1);
    EXPECT_EQ(changes, before);
}

TEST_F(ComboBox, TypedTextIsCompletedFromTheItems) {
    TXPComboBox* c = Make({"Apple", "Apricot"});
    // Make left "Apple" current, so both text and index are cleared to start the completion from
    // nothing.
    c->SetText("");
    c->SetItemIndex(-1);
    c->SetFocus();
    Type("A");
    EXPECT_EQ(Text(c), "Apple");
    // The completed tail is selected, so the next typed letter replaces it.
    EXPECT_EQ(WideToAnsiString(c->SelText()), "pple");
    // The "p" overwrites the selected "pple", giving "Ap", which both items begin with; here the
    // completion moves on to the second one.
    Type("p");
    EXPECT_EQ(Text(c), "Apricot");
    EXPECT_EQ(WideToAnsiString(c->SelText()), "ricot");
    c->SetText("");
    c->SetItemIndex(-1);
    Type("a");
    EXPECT_EQ(Text(c), "apple");  // the typed letter keeps its case
    // The same two letters in lower case stay on item 0, unlike the upper-case run above. Keep
    // both cases when changing where the search starts.
    Type("p");
    EXPECT_EQ(Text(c), "apple");
    EXPECT_EQ(c->ItemIndex(), 0);
    // No match: the character is simply typed.
    c->SetText("");
    Type("Z");
    EXPECT_EQ(Text(c), "Z");
    EXPECT_EQ(c->ItemIndex(), -1);
}

TEST_F(ComboBox, PickOnlyCompletionSearchesWithinTheDelay) {
    TXPComboBox* c = Make({"Brief", "Normal", "Full", "Detailed"}, xcsDropDownList);
    c->SetFocus();
    Type("n");
    EXPECT_EQ(Text(c), "Normal");
    EXPECT_TRUE(c->DroppedDown());  // the item changed: the list opened
    // The clock hasn't moved, so this letter extends the search to "nf". No item begins so, and
    // the item and the search text "n" are kept.
    Type("f");
    EXPECT_EQ(Text(c), "Normal");
    EXPECT_EQ(WideToAnsiString(c->SearchText()), "n");
    // After 500 ms the old search text is dropped, so the next "f" is a search of its own and
    // finds "Full".
    headless::AdvanceClock(500);
    Type("f");
    EXPECT_EQ(Text(c), "Full");
    c->SetDroppedDown(false);
}

TEST_F(ComboBox, KeysAndTheWheelStepThroughTheItems) {
    TXPComboBox* c = Make({"a", "b", "c"});
    c->SetFocus();
    struct Step {
        int key;
        int index;
    } steps[] = {{VK_DOWN, 1}, {VK_DOWN, 2}, {VK_DOWN, 2}, {VK_UP, 1}, {VK_UP, 0}, {VK_UP, 0}};
    ASSERT_EQ(c->ItemIndex(), 0);  // the first item added is current
    for (const Step& s : steps) {
        headless::PressKey(s.key);
        headless::PumpMessages();
        EXPECT_EQ(c->ItemIndex(), s.index);
    }
    EXPECT_EQ(Text(c), "a");
    // One wheel notch towards the user moves one item on, from "a" to "b".
    headless::MouseWheel(-120);
    headless::PumpMessages();
    EXPECT_EQ(Text(c), "b");
    // With Alt the arrows open and close the list instead of stepping; the text is still "b" at
    // the end.
    headless::PressKey(VK_DOWN, headless::kAlt);
    headless::PumpMessages();
    EXPECT_TRUE(c->DroppedDown());
    headless::PressKey(VK_UP, headless::kAlt);
    headless::PumpMessages();
    EXPECT_FALSE(c->DroppedDown());
    // Read-only: typing does nothing.
    c->SetReadOnly(true);
    // "c" is an item, so completion would change the text if the key got through.
    Type("c");
    EXPECT_EQ(Text(c), "b");
}

TEST_F(ComboBox, EachLookPaintsTheEditAndItsArrow) {
    // Look 0 is unthemed on version 5.1, look 1 unthemed on 5.0, and look 2 themed on 5.1. The
    // settings and colours are in place before the control is created.
    for (int look : {0, 1, 2}) {
        headless::SetThemesEnabled(look == 2);
        headless::SetSystemVersion(5, look == 1 ? 0 : 1);
        UpdateXPColors();
        TXPComboBox* c = Make({"first", "second"}, xcsDropDownList);
        // The main button: the theme's scroll arrow, else the look's width.
        int arrow = XPScrollSize;
        if (look == 2) {
            HTHEME theme = OpenThemeData(c->Handle(), u"SCROLLBAR");
            ASSERT_NE(theme, nullptr);
            TSize size{};
            ASSERT_EQ(GetThemePartSize(theme, nullptr, SBP_ARROWBTN, 1, nullptr, TS_TRUE, &size), S_OK);
            CloseThemeData(theme);
            arrow = size.cx;
        }
        EXPECT_EQ(c->Button()->Width(), arrow) << look;
        c->SetItemIndex(1);
        c->SetFocus();
        headless::PumpMessages();
        TRect text = c->GetTextRect();
        // Focused in a pick-only style: the text on the selection colour.
        EXPECT_EQ(ColorToRGB(PixelAt(c, text.Right - 3, text.Top + 2)), ColorToRGB(XPColorSelection)) << look;
        EXPECT_NE(ColorToRGB(PixelAt(c, c->GetButtonRect().Left + 9, c->Height() / 2)), ColorToRGB(XPColorWindow))
            << look;
        c->Invalidate();
        SavePng(c, "combo-look" + std::to_string(look) + ".png");
        // Freed here so that the next look starts with a new control in the same place.
        delete c;
    }
}

TEST_F(ComboBox, TheSecondButtonStandsLeftOfTheArrowAndFiresItsOwnEvent) {
    TXPComboBox* c = Make({"one", "two"});
    // Taken before the second button is shown; the later checks measure against these values.
    TRect main = c->GetButtonRect();
    int textRight = c->GetTextRect().Right;
    int autoWidth = c->AutoWidth();
    EXPECT_FALSE(c->Button2()->Visible());
    c->SetShowButton2(true);
    headless::PumpMessages();
    TRect second = c->Button2()->BoundsRect();
    ASSERT_TRUE(c->Button2()->Visible());
    EXPECT_EQ(second.Width(), main.Width());
    EXPECT_EQ(second.Right, main.Left);
    // With both buttons showing, GetButtonRect covers the pair. The earlier rectangle in main
    // still marks the arrow button alone, which is why the click below uses it.
    EXPECT_EQ(c->GetButtonRect().Left, second.Left);
    EXPECT_EQ(c->GetButtonRect().Right, main.Right);
    EXPECT_EQ(c->GetTextRect().Right, textRight - second.Width());
    EXPECT_EQ(c->AutoWidth(), autoWidth + second.Width());
    // Each button fires its own event; Ctrl+Enter is the second button's.
    std::vector<std::string> events;
    // The sender must be the button itself, not the combo box; any other sender would be recorded
    // as "?".
    c->OnButton2Click = [&](void* s) { events.push_back(s == c->Button2() ? "second" : "?"); };
    c->OnDropDown = [&](void*) { events.push_back("drop"); };
    headless::Click(c->Handle(), second.Left + 5, 10);
    headless::PumpMessages();
    EXPECT_FALSE(c->DroppedDown());
    headless::Click(c->Handle(), main.Left + 5, 10);
    headless::PumpMessages();
    EXPECT_TRUE(c->DroppedDown());
    c->SetDroppedDown(false);
    c->SetFocus();
    headless::PressKey(VK_RETURN, headless::kCtrl);
    headless::PumpMessages();
    EXPECT_EQ(events, (std::vector<std::string>{"second", "drop", "second"}));
    // Disabled together with the main button.
    c->SetEnabled(false);
    EXPECT_FALSE(c->Button2()->Enabled());
    c->SetEnabled(true);
    EXPECT_TRUE(c->Button2()->Enabled());
    // The ellipsis on the second button.
    std::unique_ptr<TBitmap> shot(PaintControlToBitmap(c));
    int ink = 0;
    // Counts the pure black pixels inside the second button's rectangle; each of the three dots
    // adds four.
    for (int y = second.Top; y < second.Bottom; ++y)
        for (int x = second.Left; x < second.Right; ++x) ink += ColorToRGB(shot->Canvas()->Pixel(x, y)) == 0;
    EXPECT_EQ(ink, 12);  // three dots of 2 x 2
    c->SetShowButton2(false);
    EXPECT_FALSE(c->Button2()->Visible());
    EXPECT_EQ(c->GetTextRect().Right, textRight);
}

}  // namespace
