// The list box: items and the current item, natural sorting, check boxes,
// type-ahead on the virtual clock, keys and mouse selection, its scroll bar,
// owner drawing and painting in the three looks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GridTest.h"
#include "WinGdi.h"
#include "WinHeadless.h"
#include "XPLists.h"

namespace {

// Exercises a list box on the fixture's form through its properties, window messages and simulated
// input. Make builds the control, Row and ClickRow turn an item index into a mouse position, and
// the cases pump messages before they read the index, the selection, the scroll position or
// painted pixels. Expected sizes are worked out from the control's own row height and measured
// text, so they hold for whatever font is in use. The look is global state, which TearDown resets,
// and searches and scroll ticks run on a clock that the cases advance by hand.
class ListBox : public GridTest {
protected:
    void TearDown() override {
        GridTest::TearDown();
        SetLook(0);
    }
    // Look 0 is unthemed on version 5.1, look 1 unthemed on 5.0, and look 2 themed on 5.1. The
    // colours are updated last because they depend on both settings.
    static void SetLook(int look) {
        headless::SetThemesEnabled(look == 2);
        headless::SetSystemVersion(5, look == 1 ? 0 : 1);
        UpdateXPColors();
    }
    // The list gets its parent before the items, and the first item added becomes current. The
    // height can be passed to force a scroll bar; the form is the owner.
    TXPListBox* Make(std::initializer_list<const char*> items, int height = 97) {
        auto* l = new TXPListBox(Form());
        l->SetParent(Form());
        l->SetBounds(10, 10, 150, height);
        for (const char* t : items) l->Items()->Add(t);
        headless::PumpMessages();
        return l;
    }
    // A point in the middle of the row's height and 20 pixels past the check column, so a click
    // there selects the row and doesn't touch its check box.
    TPoint Row(TXPListBox* l, int index) {
        TPoint p = l->ItemPos(index);
        return TPoint{p.X + l->CheckColumnWidth() + 20, p.Y + l->RowHeight() / 2};
    }
    // The modifiers are the headless key flags, such as kCtrl and kShift, held during the click.
    void ClickRow(TXPListBox* l, int index, uint32_t modifiers = 0) {
        TPoint p = Row(l, index);
        headless::Click(l->Handle(), p.X, p.Y, headless::MouseButton::Left, modifiers);
        headless::PumpMessages();
    }
};

TEST_F(ListBox, TheFirstItemBecomesCurrentWithoutAClick) {
    TXPListBox* l = Make({});
    int clicks = 0;
    l->OnClick = [&](void*) { ++clicks; };
    EXPECT_EQ(l->ItemIndex(), -1);
    l->Items()->Add("one");
    EXPECT_EQ(l->ItemIndex(), 0);
    EXPECT_EQ(clicks, 0);
    l->Items()->Clear();
    // Inside an update block the choice of a current item is put off: the index stays -1 after
    // both additions and becomes 0 at EndUpdate, again without a click event.
    l->Items()->BeginUpdate();
    l->Items()->Add("a");
    l->Items()->Add("b");
    EXPECT_EQ(l->ItemIndex(), -1);
    l->Items()->EndUpdate();
    EXPECT_EQ(l->ItemIndex(), 0);
    EXPECT_EQ(clicks, 0);
    // Setting the index from code does fire OnClick, unlike the automatic choice of the first
    // item.
    l->SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(l->Selected(1));
    EXPECT_FALSE(l->Selected(0));
    // An index past the end leaves the last item, 1, current; any negative one, such as the -5
    // below, means no current item and reads back as -1.
    l->SetItemIndex(99);
    EXPECT_EQ(l->ItemIndex(), 1);
    l->SetItemIndex(-5);
    EXPECT_EQ(l->ItemIndex(), -1);
    // The window text is the current item's.
    l->SetItemIndex(1);
    char buffer[8];
    // The length leaves out the closing null, so "b" gives 1, while the size passed with
    // WM_GETTEXT counts it.
    EXPECT_EQ(SendMessage(l->Handle(), WM_GETTEXTLENGTH, 0, 0), 1);
    SendMessage(l->Handle(), WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    EXPECT_STREQ(buffer, "b");
    // Setting the window text picks the item with that text.
    SendMessage(l->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("a"));
    EXPECT_EQ(l->ItemIndex(), 0);
    // The user's objects are kept apart from the records.
    int data = 7;
    l->Items()->SetObjects(0, &data);
    EXPECT_EQ(l->Items()->Objects(0), &data);
    // The check state must not be stored in the item's object slot, or it would overwrite the
    // caller's pointer.
    l->SetChecked(0, true);
    EXPECT_EQ(l->Items()->Objects(0), &data);
}

TEST_F(ListBox, SortedItemsFollowTheNaturalOrder) {
    TXPListBox* l = Make({"Item10", "Item2", "item1"});
    l->SetSorted(true);
    auto order = [&] {
        std::string s;
        for (int i = 0; i < l->Items()->Count(); ++i) s += l->Items()->Get(i) + " ";
        return s;
    };
    // Digit runs compare as numbers, 1 < 2 < 10, and case is ignored; a plain byte comparison
    // would put "Item2" before "item1".
    EXPECT_EQ(order(), "item1 Item2 Item10 ");
    // Switching the natural order off sorts again at once, now character by character, so "Item10"
    // comes before "Item2" because '1' is less than '2'.
    l->SetAlphaNumericSorting(false);
    EXPECT_EQ(order(), "item1 Item10 Item2 ");
}

TEST_F(ListBox, CheckBoxesCycleThroughTheirStates) {
    TXPListBox* l = Make({"a", "b"});
    l->SetUseCheckBoxes(true);
    int checks = 0;
    l->OnClickCheck = [&](void*) { ++checks; };
    auto clickCheck = [&](int index) {
        TPoint p = l->ItemPos(index);
        // Five pixels from the row's left edge falls on the check box, not on the text that Row
        // aims at.
        headless::Click(l->Handle(), p.X + 5, p.Y + l->RowHeight() / 2);
        headless::PumpMessages();
    };
    std::string seen;
    for (int i = 0; i < 3; ++i) {
        clickCheck(0);
        seen += std::to_string(l->CheckState(0));
    }
    // From unchecked, three clicks give checked, unchecked, checked.
    EXPECT_EQ(seen, "101");
    l->SetAllowGrayed(true);
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        clickCheck(1);
        seen += std::to_string(l->CheckState(1));
    }
    // With the grayed state allowed the cycle from 0 is 2, then 1, then 0.
    EXPECT_EQ(seen, "210");
    EXPECT_EQ(checks, 6);
    // A check click does not move the current item.
    EXPECT_EQ(l->ItemIndex(), 0);
    l->SetCheckState(1, 2);
    // Clearing the check of a grayed row leaves it grayed: SetChecked(false) doesn't turn state 2
    // into 0.
    l->SetChecked(1, false);
    EXPECT_EQ(l->CheckState(1), 2);
    // Space toggles the current item's check.
    l->SetFocus();
    // Row 0 was left checked by the three clicks, and the next state after 1 is 0, with or without
    // the grayed state.
    headless::PressKey(VK_SPACE);
    headless::PumpMessages();
    EXPECT_EQ(l->CheckState(0), 0);
}

TEST_F(ListBox, TypeAheadSearchesWithinTheDelay) {
    TXPListBox* l = Make({"Apple", "abacus", "Abbey", "banana", "Abyss"});
    // Check boxes are on so that the case can also show that typed letters leave them alone.
    l->SetUseCheckBoxes(true);
    l->SetFocus();
    auto type = [](const char* text) {
        headless::TypeText(text);
        headless::PumpMessages();
    };
    type("a");
    EXPECT_EQ(l->ItemIndex(), 1);  // the first after the current one
    type("b");
    EXPECT_EQ(l->ItemIndex(), 2);  // "ab": the search starts after the current item
    // After "Abbey" the search passes "banana", "Abyss", "Apple" and "abacus" before it comes back
    // to "Abbey".
    type("b");
    EXPECT_EQ(l->ItemIndex(), 2);  // "abb" wraps round to the same item
    EXPECT_EQ(l->SearchText(), "abb");
    // 500 ms is just enough to end the search, so this "b" starts a new one and goes to "banana".
    headless::AdvanceClock(500);
    type("b");
    EXPECT_EQ(l->ItemIndex(), 3);
    EXPECT_EQ(l->SearchText(), "b");
    // One millisecond short of the delay, so the "z" is still added to the running "b".
    headless::AdvanceClock(499);
    type("z");  // "bz" matches nothing: the longest matching beginning
    EXPECT_EQ(l->ItemIndex(), 3);
    headless::AdvanceClock(600);
    // Each letter searches on from the last hit: "A" finds 4, "AB" wraps round to "abacus" at 1,
    // and "ABY" goes on to "Abyss" at 4.
    type("ABY");
    EXPECT_EQ(l->ItemIndex(), 4);
    EXPECT_FALSE(l->Checked(4));  // typing moves, it does not check
    l->SetAutoComplete(false);
    headless::AdvanceClock(600);
    type("b");
    EXPECT_EQ(l->ItemIndex(), 4);
}

TEST_F(ListBox, HoldingTheMouseOutsideTheRowsScrollsFasterTheFartherAway) {
    struct Case {
        int below;  // pixels below the last client row; negative: above the top
        // Milliseconds between two scroll ticks. The cases sit on both sides of each limit: more
        // than 100 pixels away gives 25, 51 to 100 gives 75, and up to 50 gives 300.
        DWORD interval;
    } cases[] = {{120, 25}, {101, 25}, {100, 75}, {51, 75}, {50, 300}, {30, 300}};
    for (const Case& c : cases) {
        TXPListBox* l = Make({});
        // Enough rows that the scrolling can't reach the end during the case and hide a missing
        // tick.
        for (int i = 0; i < 200; ++i) l->Items()->Add(std::to_string(i).c_str());
        headless::PumpMessages();
        TPoint p = Row(l, 0);
        headless::MouseDown(l->Handle(), p.X, p.Y);
        headless::PumpMessages();
        ASSERT_EQ(l->ItemIndex(), 0) << c.below;
        // ClientHeight() - 1 is the last row of pixels inside, so a distance of 1 would be the
        // first pixel outside.
        headless::MouseMove(l->Handle(), p.X, l->ClientHeight() - 1 + c.below);
        headless::PumpMessages();
        // Read after the move, because dragging out of the rows may itself change the current item
        // before the first tick.
        const int before = l->ItemIndex();
        // Nothing until the interval is up; then each tick reaches further.
        headless::AdvanceClock(c.interval - 1);
        EXPECT_EQ(l->ItemIndex(), before) << c.below;
        headless::AdvanceClock(1);
        const int first = l->ItemIndex();
        EXPECT_GT(first, before) << c.below;
        EXPECT_GT(l->TopIndex(), 0) << c.below;
        headless::AdvanceClock(c.interval);
        EXPECT_GT(l->ItemIndex(), first) << c.below;
        // Letting go stops it.
        headless::MouseUp(l->Handle(), p.X, l->ClientHeight() - 1 + c.below);
        headless::PumpMessages();
        const int released = l->ItemIndex();
        // Longer than three of the slowest ticks, so a timer left running would show.
        headless::AdvanceClock(1000);
        EXPECT_EQ(l->ItemIndex(), released) << c.below;
        delete l;
    }
}

TEST_F(ListBox, TheMouseHeldInsideOrComingBackStopsTheScrolling) {
    TXPListBox* l = Make({});
    for (int i = 0; i < 200; ++i) l->Items()->Add(std::to_string(i).c_str());
    headless::PumpMessages();
    TPoint p = Row(l, 1);
    headless::MouseDown(l->Handle(), p.X, p.Y);
    // A move within the same row, with the button still down, must not start the scrolling.
    headless::MouseMove(l->Handle(), p.X, p.Y + 2);
    headless::PumpMessages();
    headless::AdvanceClock(1000);
    EXPECT_EQ(l->ItemIndex(), 1);
    EXPECT_EQ(l->TopIndex(), 0);
    // Out below and back in: the ticks stop with the return.
    headless::MouseMove(l->Handle(), p.X, l->ClientHeight() + 20);
    headless::PumpMessages();
    // About 20 pixels outside is in the slowest range, so 300 ms brings one tick.
    headless::AdvanceClock(300);
    const int scrolled = l->ItemIndex();
    EXPECT_GT(scrolled, 1);
    // The top has moved by now, so the way back in is worked out from the present top row; row 1
    // itself may no longer be in view.
    TPoint back = Row(l, l->TopIndex() + 1);
    headless::MouseMove(l->Handle(), back.X, back.Y);
    headless::PumpMessages();
    // Coming back may select the row under the mouse, so the value to hold is taken after the
    // move.
    const int inside = l->ItemIndex();
    headless::AdvanceClock(1000);
    EXPECT_EQ(l->ItemIndex(), inside);
    headless::MouseUp(l->Handle(), back.X, back.Y);
    headless::PumpMessages();
}

TEST_F(ListBox, KeysAndTheMouseSelect) {
    TXPListBox* l = Make({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 80);
    l->SetFocus();
    // How many rows fit depends on the font, so the expected values below are built from this
    // number. It must stay under 10, or there would be no bar and nothing to scroll.
    int visible = l->VisibleCount();
    ASSERT_LT(visible, 10);
    EXPECT_TRUE(l->VerticalBar()->Visible());
    struct Key {
        int key;
        int index;
    } keys[] = {{VK_DOWN, 1}, {VK_END, 9}, {VK_HOME, 0}, {VK_NEXT, visible - 1}, {VK_UP, visible - 2}};
    for (const Key& k : keys) {
        headless::PressKey(k.key);
        headless::PumpMessages();
        EXPECT_EQ(l->ItemIndex(), k.index) << "key " << k.key;
    }
    headless::PressKey(VK_END);
    headless::PumpMessages();
    // The last page is full: the top stops where item 9 sits in the bottom row.
    EXPECT_EQ(l->TopIndex(), 10 - visible);
    EXPECT_EQ(l->VerticalBar()->Position(), l->TopIndex());
    headless::PressKey(VK_HOME);
    headless::PumpMessages();
    // Multiple selection: Shift extends, Ctrl toggles.
    l->SetMultiSelect(true);
    // From item 0 two extending steps select 0, 1 and 2.
    headless::PressKey(VK_DOWN, headless::kShift);
    headless::PressKey(VK_DOWN, headless::kShift);
    headless::PumpMessages();
    EXPECT_EQ(l->SelCount(), 3);
    // Ctrl takes item 1 out and leaves 0 and 2 selected.
    ClickRow(l, 1, headless::kCtrl);
    EXPECT_EQ(l->SelCount(), 2);
    EXPECT_FALSE(l->Selected(1));
    // A plain click drops the old selection and sets the start for the next Shift click, which
    // then covers 1 to 3.
    ClickRow(l, 3);
    EXPECT_EQ(l->SelCount(), 1);
    ClickRow(l, 1, headless::kShift);
    EXPECT_EQ(l->SelCount(), 3);
    // While the button is held, -1 means the first item.
    TPoint p = Row(l, 2);
    headless::MouseDown(l->Handle(), p.X, p.Y);
    headless::PumpMessages();
    l->SetItemIndex(-1);
    EXPECT_EQ(l->ItemIndex(), 0);
    headless::MouseUp(l->Handle(), p.X, p.Y);
    headless::PumpMessages();
    // The wheel scrolls.
    l->SetTopIndex(0);
    headless::MouseWheel(-120);
    headless::PumpMessages();
    // One notch moves three rows, or fewer if the last page is reached sooner.
    EXPECT_EQ(l->TopIndex(), std::min(3, 10 - visible));
}

TEST_F(ListBox, OwnerDrawnRowsGetTheirState) {
    TXPListBox* l = Make({"x", "y"});
    l->SetStyle(xlbOwnerDrawFixed);
    l->SetItemHeight(20);
    // The mark is set without showing check boxes, and still has to reach the drawing handler as a
    // state bit.
    l->SetChecked(1, true);
    std::vector<std::pair<int, int>> drawn;
    l->OnDrawItem = [&](void*, int index, const TRect& r, int state) {
        EXPECT_EQ(r.Height(), 20);
        drawn.push_back({index, state});
    };
    // Reading a pixel makes the list paint, which calls the handler; the colour itself doesn't
    // matter.
    PixelAt(l, 1, 1);
    // The painting may run more than once, so only a lower bound is checked, and the first two
    // entries are compared.
    ASSERT_GE(drawn.size(), 2u);
    // The current item is focused even while the list is not.
    EXPECT_FALSE(l->Focused());
    EXPECT_EQ(drawn[0], (std::pair<int, int>{0, odsSelectedBit | odsFocusedBit}));
    EXPECT_EQ(drawn[1], (std::pair<int, int>{1, odsCheckedBit}));
}

TEST_F(ListBox, EachLookPaintsRowsChecksAndBorder) {
    for (int look : {0, 1, 2}) {
        SetLook(look);
        TXPListBox* l = Make({"first", "second", "third"});
        l->SetUseCheckBoxes(true);
        l->SetChecked(1, true);
        l->SetItemIndex(1);
        TPoint sel = Row(l, 1), plain = Row(l, 2);
        // Three pixels from the right edge, beyond these short texts, so the samples show the
        // row's background.
        EXPECT_EQ(ColorToRGB(PixelAt(l, l->ClientWidth() - 3, sel.Y)), ColorToRGB(XPColorSelection)) << look;
        EXPECT_EQ(ColorToRGB(PixelAt(l, l->ClientWidth() - 3, plain.Y)), ColorToRGB(XPColorWindow)) << look;
        // The check box differs between a checked and an unchecked row.
        TPoint c1 = l->ItemPos(1), c2 = l->ItemPos(2);
        bool differs = false;
        // Compares the check column of row 1, checked, with that of row 2, unchecked, pixel by
        // pixel; one difference is enough, since each look draws its own box.
        for (int x = 0; x < l->CheckColumnWidth(); ++x)
            for (int y = 0; y < l->RowHeight(); ++y)
                if (PixelAt(l, c1.X + x, c1.Y + y) != PixelAt(l, c2.X + x, c2.Y + y)) differs = true;
        EXPECT_TRUE(differs) << look;
        l->SetEnabled(false);
        // Disabled, the plain rows take the disabled colour, and the selected row stays visible in
        // the border colour.
        EXPECT_EQ(ColorToRGB(PixelAt(l, l->ClientWidth() - 3, plain.Y)), ColorToRGB(XPColorDisabled)) << look;
        EXPECT_EQ(ColorToRGB(PixelAt(l, l->ClientWidth() - 3, sel.Y)), ColorToRGB(XPColorBorder)) << look;
        l->SetEnabled(true);
        l->Invalidate();
        SavePng(l, "listbox-look" + std::to_string(look) + ".png");
        delete l;
    }
}

// The width of a text in the list's font, measured apart.
int TextWidthIn(TXPListBox* l, const char* text) {
    // The screen's device context will do for measuring, with the list's font selected into it.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, l->Font()->Handle());
    TSize size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    // The old font goes back before the context is released, because the list's font still belongs
    // to the list.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

TEST_F(ListBox, AnItemWiderThanTheListShowsTheHorizontalBar) {
    const char* wide = "an item a good deal wider than the list box";
    TXPListBox* l = Make({"a", "b"});
    int rowsWithout = l->VisibleCount();
    // The extent is the widest item's text plus 4 pixels.
    EXPECT_EQ(l->Extent(), TextWidthIn(l, "a") + 4);
    EXPECT_FALSE(l->HorizontalBar()->Visible());
    EXPECT_FALSE(l->BottomStrip()->Visible());
    l->Items()->Add(wide);
    headless::PumpMessages();
    int extent = TextWidthIn(l, wide) + 4;
    EXPECT_EQ(l->Extent(), extent);
    ASSERT_TRUE(l->HorizontalBar()->Visible());
    EXPECT_TRUE(l->BottomStrip()->Visible());
    // The strip at the bottom that holds the bar takes its height from the rows.
    EXPECT_EQ(l->ItemsHeight(), l->ClientHeight() - l->BottomStrip()->Height());
    EXPECT_EQ(l->VisibleCount(), std::max(1, l->ItemsHeight() / l->RowHeight()));
    EXPECT_LE(l->VisibleCount(), rowsWithout);
    EXPECT_EQ(l->ItemWidth(), extent);
    // Positions run from 0 to Max inclusive, hence extent - 1. With a page of ItemsWidth() the
    // last useful position is extent - ItemsWidth(), the limit used in the cases below.
    EXPECT_EQ(l->HorizontalBar()->Max(), extent - 1);
    EXPECT_EQ(l->HorizontalBar()->PageSize(), l->ItemsWidth());
    // The offset stops where the widest item's end shows; rows move left.
    struct Case {
        int asked;
        int offset;
    } cases[] = {{10, 10}, {-5, 0}, {100000, extent - l->ItemsWidth()}};
    for (const Case& c : cases) {
        l->SetHorizontalOffset(c.asked);
        EXPECT_EQ(l->HorizontalOffset(), c.offset) << c.asked;
        EXPECT_EQ(l->HorizontalBar()->Position(), c.offset) << c.asked;
        EXPECT_EQ(l->ItemPos(1).X, -c.offset) << c.asked;
    }
    // The bar moves the rows.
    l->HorizontalBar()->SetPosition(8);
    EXPECT_EQ(l->HorizontalOffset(), 8);
    // With no bars allowed it goes, and the rows come back to the left edge.
    l->SetScrollBars(pssNone);
    EXPECT_FALSE(l->HorizontalBar()->Visible());
    EXPECT_FALSE(l->BottomStrip()->Visible());
    EXPECT_EQ(l->HorizontalOffset(), 0);
    EXPECT_EQ(l->ItemsHeight(), l->ClientHeight());
    // Asked for, it shows even for short items; emptied, the extent is 4
    // plus the check column.
    l->Items()->Delete(2);
    l->SetScrollBars(pssHorizontal);
    EXPECT_TRUE(l->HorizontalBar()->Visible());
    l->Items()->Clear();
    EXPECT_EQ(l->Extent(), 4);
    l->SetUseCheckBoxes(true);
    EXPECT_EQ(l->Extent(), 4 + l->CheckColumnWidth());
}

TEST_F(ListBox, BothBarsMeetAtTheCornerBox) {
    // A low list with one wide item and twenty more rows needs both bars at once.
    TXPListBox* l = Make({"an item a good deal wider than the list box"}, 60);
    for (int i = 0; i < 20; ++i) l->Items()->Add("row " + std::to_string(i));
    headless::PumpMessages();
    ASSERT_TRUE(l->VerticalBar()->Visible());
    ASSERT_TRUE(l->HorizontalBar()->Visible());
    TRect v = l->VerticalBar()->BoundsRect(), h = l->HorizontalBar()->BoundsRect();
    // The vertical bar ends where the bottom strip begins, and the horizontal one stops a bar's
    // width short of the strip's end; the square left between them is the corner.
    EXPECT_EQ(v.Bottom, l->BottomStrip()->Top());
    EXPECT_EQ(h.Right, l->BottomStrip()->Width() - l->VerticalBar()->Width());
    EXPECT_EQ(l->ItemsWidth(), l->ClientWidth() - l->VerticalBar()->Width());
    EXPECT_EQ(l->HorizontalBar()->PageSize(), l->ItemsWidth());
}

TEST_F(ListBox, ColumnModeRunsTheItemsDownColumnsAndScrollsByColumns) {
    TXPListBox* l = Make({});
    for (int i = 0; i < 100; ++i) l->Items()->Add("item " + std::to_string(i));
    l->SetColumns(3);
    int row = l->RowHeight();
    // Ten rows, the strip for the bar, and the frame, which is the difference between the outer
    // and the client height. So exactly ten rows fit a column with any font.
    l->SetHeight(10 * row + l->BottomStrip()->Height() + (l->Height() - l->ClientHeight()));
    headless::PumpMessages();
    ASSERT_EQ(l->RowsPerColumn(), 10);
    EXPECT_EQ(l->VisibleCount(), 30);
    EXPECT_EQ(l->ColumnsNeeded(), 10);
    EXPECT_FALSE(l->VerticalBar()->Visible());
    ASSERT_TRUE(l->HorizontalBar()->Visible());
    // In this mode the bar counts columns: 100 items at 10 a column make columns 0 to 9, with
    // three in view.
    EXPECT_EQ(l->HorizontalBar()->Max(), 9);
    EXPECT_EQ(l->HorizontalBar()->PageSize(), 3);
    int width = l->ItemWidth();
    EXPECT_EQ(width, l->ItemsWidth() / 3);
    EXPECT_EQ(l->Extent(), width);
    // Item 12 is in column 12 / 10 = 1 at row 12 % 10 = 2, so it sits one column width across and
    // two rows down. ItemAtPos has to reverse this.
    TPoint p = l->ItemPos(12);
    EXPECT_EQ(p.X, width);
    EXPECT_EQ(p.Y, 2 * row);
    EXPECT_EQ(l->ItemAtPos(TPoint{p.X + 5, p.Y + 3}, false), 12);
    // Left and Right move a column; leaving the view scrolls to a column's top.
    l->SetFocus();
    l->SetItemIndex(5);
    struct Key {
        int key;
        int index;
        int top;
    } keys[] = {{VK_RIGHT, 15, 0}, {VK_LEFT, 5, 0}, {VK_LEFT, 0, 0}, {VK_RIGHT, 10, 0},
                {VK_RIGHT, 20, 0}, {VK_RIGHT, 30, 30}, {VK_RIGHT, 40, 30}};
    for (const Key& k : keys) {
        headless::PressKey(k.key);
        headless::PumpMessages();
        EXPECT_EQ(l->ItemIndex(), k.index) << k.key;
        EXPECT_EQ(l->TopIndex(), k.top) << k.key;
    }
    // Top item 30 divided by 10 rows a column.
    EXPECT_EQ(l->HorizontalBar()->Position(), 3);
    // The top stops where the last column shows, on a column's first item.
    struct Top {
        int asked;
        int top;
    } tops[] = {{95, 70}, {34, 30}, {-4, 0}};
    for (const Top& t : tops) {
        l->SetTopIndex(t.asked);
        EXPECT_EQ(l->TopIndex(), t.top) << t.asked;
    }
    // The bar and the wheel move whole columns.
    l->HorizontalBar()->SetPosition(2);
    EXPECT_EQ(l->TopIndex(), 20);
    // One notch moves one column, from top item 20 to 30.
    headless::MouseWheel(-120);
    headless::PumpMessages();
    EXPECT_EQ(l->TopIndex(), 30);
    // Back to one column: the vertical bar returns and Left stays put.
    l->SetColumns(0);
    headless::PumpMessages();
    // Zero rows per column means that the column mode is off.
    EXPECT_EQ(l->RowsPerColumn(), 0);
    EXPECT_TRUE(l->VerticalBar()->Visible());
    int current = l->ItemIndex();
    headless::PressKey(VK_LEFT);
    headless::PumpMessages();
    EXPECT_EQ(l->ItemIndex(), current);
    SavePng(l, "listbox-columns.png");
}

}  // namespace
