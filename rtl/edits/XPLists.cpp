// The list box: items, selection, checks, keys, type-ahead, layout and
// painting.
#include "XPLists.h"

#include <algorithm>

#include "ControlText.h"
#include "RT_Workspace.h"
#include "WinGdi.h"
#include "WinTheme.h"
#include "WinUser.h"

namespace {
// Identifies the timer in WM_TIMER; WndProc passes timers with other ids on to the base class.
constexpr uintptr_t cDragTimerId = 0x4C42;  // the list box's drag timer
}  // namespace

// ---------------------------------------------------------------------------
// The items

TXPListBoxStrings::TXPListBoxStrings(TCustomXPListBox* listBox) : listBox_(listBox) {
    // Equal texts are allowed, so a text does not identify an item.
    SetDuplicates(dupAccept);
}

TXPListBoxStrings::~TXPListBoxStrings() {
    // The records are freed while the base list still holds their pointers. Clearing listBox_
    // before the base Clear keeps the overrides here from reaching into a list box that is being
    // destroyed.
    for (int i = 0; i < Count(); ++i) delete Record(i);
    listBox_ = nullptr;
    TStringList::Clear();
}

TXPListItem* TXPListBoxStrings::Record(int index) const {
    // The object slot of the base list holds the item's TXPListItem, not the user's object. An
    // index out of range answers null, so callers can pass -1 for "no item" without a check.
    if (index < 0 || index >= Count()) return nullptr;
    return static_cast<TXPListItem*>(TStringList::GetObject(index));
}

void* TXPListBoxStrings::GetObject(int index) const {
    // Callers get back the pointer they stored, not the record that wraps it.
    TXPListItem* r = Record(index);
    return r ? r->Object : nullptr;
}

void TXPListBoxStrings::PutObject(int index, void* object) {
    TXPListItem* r = Record(index);
    // Makes a record when the slot has none; an existing record keeps its selection and check
    // state and gets just the new object.
    if (!r) {
        r = new TXPListItem();
        TStringList::PutObject(index, r);
    }
    r->Object = object;
}

void TXPListBoxStrings::InsertItem(int index, const AnsiString& s, void* object) {
    auto* r = new TXPListItem();
    r->Object = object;
    // The text of the current item is read before the insertion, because its index may shift: with
    // item 2 current, an insertion at 0 moves that text to 3. The index is then written directly,
    // without SetItemIndex, so no Click is raised.
    int current = listBox_ ? listBox_->itemIndex_ : -1;
    AnsiString currentText = current >= 0 && current < Count() ? Get(current) : AnsiString();
    TStringList::InsertItem(index, s, r);
    // During an update the index, the scroll bars and the painting are left alone; SetUpdateState
    // brings them into line when the update ends.
    if (!listBox_ || updating_) return;
    // The current item keeps its text.
    if (current >= 0) listBox_->itemIndex_ = IndexOf(currentText);
    // Only the new item can widen the list: no need to measure them all.
    listBox_->WidenExtentFor(index);
    listBox_->UpdateScrollBars();
    listBox_->InvalidateFrom(index);
}

int TXPListBoxStrings::Add(const AnsiString& s) { return AddObject(s, nullptr); }

int TXPListBoxStrings::AddObject(const AnsiString& s, void* object) {
    int i = TStringList::AddObject(s, object);
    // When nothing is current, the first item of the list becomes current, which in a sorted list
    // need not be the one just added. The lock keeps SetItemIndex from raising Click for a change
    // the user did not make.
    if (listBox_ && !updating_ && listBox_->itemIndex_ < 0) {
        ++listBox_->clickLock_;
        listBox_->SetItemIndex(0);
        --listBox_->clickLock_;
        listBox_->FirstItemCurrent();
    }
    return i;
}

void TXPListBoxStrings::Put(int index, const AnsiString& s) {
    TStringList::Put(index, s);
    if (listBox_ && !updating_) {
        // A new text can be wider or narrower than the old one, so the horizontal range is worked
        // out again.
        listBox_->UpdateScrollBars();
        listBox_->InvalidateRow(index);
    }
}

void TXPListBoxStrings::Delete(int index) {
    // The record has to be fetched before the base removes the slot, and is freed after that, so
    // the base list does not hold a dangling pointer.
    TXPListItem* r = Record(index);
    TStringList::Delete(index);
    delete r;
    if (!listBox_ || updating_) return;
    // Setting the top and current index to their own values clamps them to the new count: with 5
    // items and item 4 current, deleting one makes item 3 current. The lock suppresses Click.
    listBox_->SetTopIndex(listBox_->topIndex_);
    ++listBox_->clickLock_;
    listBox_->SetItemIndex(listBox_->itemIndex_);
    --listBox_->clickLock_;
    listBox_->UpdateScrollBars();
    listBox_->InvalidateFrom(index);
}

void TXPListBoxStrings::Clear() {
    // The records are owned here, not by the base list, so they must be freed before it drops the
    // pointers.
    for (int i = 0; i < Count(); ++i) delete Record(i);
    TStringList::Clear();
    if (!listBox_) return;
    // The positions are reset directly, even during an update, since no index is valid in an empty
    // list. No Click is raised.
    listBox_->itemIndex_ = -1;
    listBox_->topIndex_ = 0;
    listBox_->hotItem_ = listBox_->pressedCheck_ = -1;
    if (!updating_) {
        listBox_->UpdateScrollBars();
        listBox_->Invalidate();
    }
}

void TXPListBoxStrings::SetUpdateState(bool updating) {
    TStringList::SetUpdateState(updating);
    updating_ = updating;
    if (updating || !listBox_) return;
    // Both indexes may point at items that are gone.
    if (Count() == 0) listBox_->hotItem_ = listBox_->pressedCheck_ = -1;
    listBox_->SetTopIndex(listBox_->topIndex_);
    ++listBox_->clickLock_;
    // Picks the first item if there is no current one; on an empty list SetItemIndex turns 0 into
    // -1. The next call clamps an index that the update has left beyond the end.
    if (listBox_->itemIndex_ < 0) listBox_->SetItemIndex(0);
    listBox_->SetItemIndex(listBox_->itemIndex_);
    --listBox_->clickLock_;
    listBox_->UpdateScrollBars();
    listBox_->Invalidate();
}

int TXPListBoxStrings::CompareStrings(const AnsiString& a, const AnsiString& b) const {
    // The flag just selects the comparison. Items already in the list keep their order until
    // SetAlphaNumericSorting has them sorted again.
    if (listBox_ && listBox_->alphaNumericSorting_) return CompareStringsNatural(a, b, false);
    return TStringList::CompareStrings(a, b);
}

// ---------------------------------------------------------------------------
// The list box

TCustomXPListBox::TCustomXPListBox(TComponent* owner) : TXPCustomControl(owner) {
    controlStyle_.Include(csClickEvents).Include(csDoubleClicks);
    SetDoubleBuffered(true);
    SetBounds(Left(), Top(), 121, 97);
    SetTabStop(true);
    SetParentColor(false);
    items_ = std::make_unique<TXPListBoxStrings>(this);
    // A change of the items is reported through the same event as a change of the selection.
    items_->OnChange = [this](void*) { SelectionChanged(); };
    vbar_ = CreateRowScrollBar(this);
    // Bar and list set each other: SetTopIndex moves the bar, whose OnChange comes back here. The
    // circle ends because SetTopIndex returns when the index has not changed.
    vbar_->OnChange = [this](void*) { SetTopIndex(vbar_->Position()); };
    hbar_ = new TXPScrollBar(this);
    hbar_->SetEmbedded(true);
    hbar_->SetVertical(false);
    hbar_->SetTabStop(false);
    hbar_->SetSmallChange(4);
    hbar_->SetLargeChange(40);
    hbar_->SetVisible(false);
    hbar_->OnChange = [this](void*) {
        // With columns the bar counts columns, not pixels: position 2 with 10 rows per column
        // makes item 20 the top one.
        if (columns_ > 0)
            SetTopIndex(hbar_->Position() * rowsPerColumn_);
        else
            SetHorizontalOffset(hbar_->Position());
    };
    // The strip below the rows holds the bar and, under the vertical bar,
    // a corner box.
    strip_ = new TXPCustomControl(this);
    strip_->SetControlStyle(strip_->ControlStyle().Exclude(csAcceptsControls).Include(csNoDesignVisible));
    strip_->SetHeight(XPScrollSize);
    strip_->SetAlign(alBottom);
    strip_->SetVisible(false);
    strip_->SetParent(this);
    corner_ = new TXPCustomControl(this);
    corner_->SetControlStyle(strip_->ControlStyle());
    corner_->SetWidth(XPScrollSize);
    corner_->SetAlign(alRight);
    corner_->SetVisible(false);
    corner_->SetParent(strip_);
    hbar_->SetHeight(XPScrollSize);
    hbar_->SetAlign(alClient);
    // The bar is a child of the strip and fills what the corner box leaves free, so it is placed
    // by alignment and not by own bounds.
    hbar_->SetParent(strip_);
}

// The items hold a plain pointer back to this control, so they are destroyed first, while its
// members still exist.
TCustomXPListBox::~TCustomXPListBox() { items_.reset(); }

void TCustomXPListBox::SelectionChanged() {
    if (OnSelectionChanged) OnSelectionChanged(this);
}

// Item state -------------------------------------------------------------------

bool TCustomXPListBox::Selected(int i) const {
    TXPListItem* r = items_->Record(i);
    return r && r->Selected;
}

void TCustomXPListBox::SetSelected(int i, bool v) {
    TXPListItem* r = items_->Record(i);
    // An unchanged state ends here, so loops over many items notify and repaint just for those
    // that really change. The current item is not touched.
    if (!r || r->Selected == v) return;
    r->Selected = v;
    SelectionChanged();
    InvalidateRow(i);
}

uint8_t TCustomXPListBox::CheckState(int i) const {
    TXPListItem* r = items_->Record(i);
    return r ? r->CheckState : 0;
}

void TCustomXPListBox::SetCheckState(int i, uint8_t state) {
    TXPListItem* r = items_->Record(i);
    // The states are 0 unchecked, 1 checked and 2 grayed. Setting the present state again raises
    // no event.
    if (!r || r->CheckState == state) return;
    r->CheckState = state;
    InvalidateRow(i);
    // The event also comes for a change made by code, not just by a click, but not while the check
    // boxes are off.
    if (useCheckBoxes_) ClickCheck();
}

void TCustomXPListBox::SetChecked(int i, bool v) {
    if (Checked(i) == v) return;
    SetCheckState(i, v ? 1 : 0);
}

int TCustomXPListBox::SelCount() const {
    int n = 0;
    // Counted afresh at each call, so the cost grows with the number of items.
    for (int i = 0; i < items_->Count(); ++i) n += Selected(i) ? 1 : 0;
    return n;
}

void TCustomXPListBox::ClickCheck() {
    if (OnClickCheck) OnClickCheck(this);
}

void TCustomXPListBox::ClearSelection() {
    // With multiple selection the flags are cleared and the current item stays. Otherwise the flag
    // follows the current item, so "none current" clears it.
    if (multiSelect_)
        for (int i = 0; i < items_->Count(); ++i) SetSelected(i, false);
    else
        SetItemIndex(-1);
}

void TCustomXPListBox::SelectOnly() {
    // The flags are written directly and not through SetSelected, so there is one notification and
    // one repaint for the whole list. With no current item nothing ends up selected.
    for (int i = 0; i < items_->Count(); ++i)
        if (TXPListItem* r = items_->Record(i)) r->Selected = false;
    if (TXPListItem* r = items_->Record(itemIndex_)) r->Selected = true;
    SelectionChanged();
    Invalidate();
}

// Properties --------------------------------------------------------------------

void TCustomXPListBox::SetMultiSelect(bool v) {
    if (v == multiSelect_) return;
    multiSelect_ = v;
    // Several items may still be selected; single selection requires that the current item alone
    // is.
    if (!v) SelectOnly();
}

void TCustomXPListBox::SetUseCheckBoxes(bool v) {
    useCheckBoxes_ = v;
    UpdateItemHeight();
    UpdateScrollBars();
    Invalidate();
}

void TCustomXPListBox::SetSorted(bool v) {
    items_->SetSorted(v);
    Invalidate();
}

void TCustomXPListBox::SetAlphaNumericSorting(bool v) {
    alphaNumericSorting_ = v;
    // Switching the sorting off and on makes the list sort itself again with the comparison that
    // CompareStrings now chooses.
    if (items_->Sorted()) {
        items_->SetSorted(false);
        items_->SetSorted(true);
    }
    Invalidate();
}

void TCustomXPListBox::SetStyle(TXPListBoxStyle v) {
    style_ = v;
    UpdateItemHeight();
    Invalidate();
}

void TCustomXPListBox::SetItemHeight(uint32_t v) {
    // The value has an effect in the xlbOwnerDrawFixed style; the other styles work out their own
    // height in UpdateItemHeight.
    itemHeight_ = v;
    UpdateItemHeight();
    Invalidate();
}

void TCustomXPListBox::SetScrollBars(TXPScrollStyle v) {
    scrollBars_ = v;
    UpdateScrollBars();
}

// Positions -----------------------------------------------------------------------

void TCustomXPListBox::SetItemIndex(int index) {
    int count = items_->Count();
    // A negative index means no item. While the mouse button is down it means the first item
    // instead, so a drag above the list does not lose the current one.
    if (index < 0) index = mouseDown_ ? 0 : -1;
    // On an empty list this gives -1.
    if (index >= count) index = count - 1;
    if (index != itemIndex_) {
        int old = itemIndex_;
        itemIndex_ = index;
        // In single selection the flag moves with the current item. In multiple selection the
        // callers set the flags themselves.
        if (!multiSelect_) {
            if (TXPListItem* r = items_->Record(old)) r->Selected = false;
            if (TXPListItem* r = items_->Record(index)) r->Selected = true;
        }
        if (index < 0) {
            InvalidateRow(old);
        } else if (index >= topIndex_ && index < topIndex_ + visibleCount_) {
            InvalidateRow(old);
            InvalidateRow(index);
        } else if (mouseSelect_) {
            // A click can hit the partly visible row at the bottom. Scrolling would then pull the
            // item away from under the mouse, so the rows are just repainted.
            InvalidateFrom(std::min(old < 0 ? index : old, index));
        } else if (columns_ == 0 && index >= topIndex_ + visibleCount_) {
            // Makes the item the last whole row: item 25 with 10 visible rows gives top item 16.
            SetTopIndex(index + 1 - visibleCount_);
        } else {
            SetTopIndex(index);
        }
        // Click comes after the index and flags are settled, so its handler sees the new state.
        if (itemIndex_ >= 0 && clickLock_ <= 0 && !mouseSelect_) Click();
    }
    // The flag serves a single call and is reset even if the index did not change.
    mouseSelect_ = false;
}

void TCustomXPListBox::SetTopIndex(int index) {
    // With columns the top item must start a column, so the index is rounded down. With 100 items,
    // 10 rows and 3 columns the limit is 10 * 10 - 30 = 70, and a request for 47 gives 40.
    if (columns_ > 0) {
        int rows = std::max(rowsPerColumn_, 1);
        index = std::min(index, ColumnsNeeded() * rows - visibleCount_);
        index = std::max(0, index) / rows * rows;
    } else {
        // The last page stays full: 100 items with 10 visible rows allow a top of at most 90. A
        // list shorter than the page stays at 0.
        index = std::max(0, std::min(index, items_->Count() - visibleCount_));
    }
    if (index == topIndex_) return;
    // Stored before the bar is moved, because the bar's OnChange calls this method again and has
    // to find the index unchanged.
    topIndex_ = index;
    if (columns_ > 0) {
        int column = index / std::max(rowsPerColumn_, 1);
        if (hbar_->Position() != column) hbar_->SetPosition(column);
    } else if (vbar_->Position() != index) {
        vbar_->SetPosition(index);
    }
    Invalidate();
}

// Rounds up: 20 items in columns of 10 need 19 / 10 + 1 = 2 columns, and 21 items need 3.
int TCustomXPListBox::ColumnsNeeded() const { return (items_->Count() - 1) / std::max(rowsPerColumn_, 1) + 1; }

void TCustomXPListBox::SetColumns(uint32_t columns) {
    if (columns == columns_) return;
    columns_ = columns;
    // Scrolling by pixels belongs to the single-column layout.
    if (columns_ > 0) horizontalOffset_ = 0;
    // The height comes first, since UpdateRows divides by it.
    UpdateItemHeight();
    UpdateRows();
    Invalidate();
}

// The width depends on whether the vertical bar shows, and the height below on the horizontal one.
// This is why a change of either bar makes the other be checked again.
int TCustomXPListBox::ItemsWidth() { return GetItemsRect().Width() - (vbar_->Visible() ? vbar_->Width() : 0); }

int TCustomXPListBox::ItemsHeight() { return GetItemsRect().Height() - (hbar_->Visible() ? strip_->Height() : 0); }

int TCustomXPListBox::ItemWidth() {
    if (columns_ > 0) return ItemsWidth() / static_cast<int>(columns_);
    // A row is at least as wide as the widest item, so its background still fills the view after
    // scrolling sideways.
    return std::max(ItemsWidth(), extent_);
}

TPoint TCustomXPListBox::ItemPos(int index) {
    TRect r = GetItemsRect();
    if (columns_ > 0) {
        int rows = std::max(rowsPerColumn_, 1), k = index - topIndex_;
        // Floor division: items before the top lie in columns to the left.
        int column = k >= 0 ? k / rows : -((-k + rows - 1) / rows);
        // With 10 rows and top item 20, item 15 has k = -5 and column -1, and -5 + 10 puts it in
        // row 5: one column left of the view, five rows down.
        return TPoint{r.Left + column * ItemWidth(), r.Top + (k - column * rows) * rowHeight_};
    }
    return TPoint{r.Left - horizontalOffset_, r.Top + (index - topIndex_) * rowHeight_};
}

void TCustomXPListBox::SetHorizontalOffset(int pixels) {
    // An extent of 300 in a width of 200 allows offsets from 0 to 100; if the items fit, the
    // offset is 0.
    pixels = columns_ > 0 ? 0 : std::max(0, std::min(pixels, extent_ - ItemsWidth()));
    if (pixels == horizontalOffset_) return;
    horizontalOffset_ = pixels;
    if (hbar_->Position() != pixels) hbar_->SetPosition(pixels);
    Invalidate();
}

int TCustomXPListBox::ItemAtPos(const TPoint& p, bool beyond) {
    TRect r = GetItemsRect();
    int y = p.Y - r.Top;
    // With beyond the position is converted without regard to the visible rows, which the drag
    // timer uses to go past the edge. Otherwise a point above gives the item before the top one,
    // which makes a drag scroll back.
    if (columns_ > 0) {
        if (y < 0) return topIndex_ - 1;
        // With 10 rows of 16 pixels, columns of 100 and top item 20, the point (250, 35) gives 2 *
        // 10 + 2 + 20 = 42.
        if (beyond || y < rowsPerColumn_ * rowHeight_)
            return (p.X - r.Left) / std::max(ItemWidth(), 1) * rowsPerColumn_ + y / rowHeight_ + topIndex_;
        return topIndex_ + rowsPerColumn_ * static_cast<int>(columns_);
    }
    if (beyond) return y / rowHeight_ + topIndex_;
    if (y < 0) return topIndex_ - 1;
    // The extra row is the partly visible one at the bottom. A point below the last item gives -1.
    int rows = std::min(visibleCount_ + 1, items_->Count() - topIndex_);
    return y < rows * rowHeight_ ? y / rowHeight_ + topIndex_ : -1;
}

int TCustomXPListBox::FindPrefix(const AnsiString& text, bool shorten, int start) const {
    // Case is ignored. An empty text finds nothing.
    AnsiString t = AnsiLowerCase(text);
    int count = items_->Count();
    while (!t.empty()) {
        for (int k = 1; k <= count; ++k) {
            // The search begins after start, wraps round and tries start itself last: start 3 of 5
            // items gives 4, 0, 1, 2, 3. A negative start begins at item 0.
            int i = (start + k) % std::max(count, 1);
            if (start < 0) i = k - 1;
            if (AnsiLowerCase(items_->Get(i).substr(0, t.size())) == t) return i;
        }
        if (!shorten) return -1;
        // With shorten, "abx" falls back to "ab" and then to "a" until an item fits.
        t.pop_back();
    }
    return -1;
}

// Layout --------------------------------------------------------------------------

int TCustomXPListBox::GetTextHeight() {
    TCanvas* c = Canvas();
    // The canvas may still carry a font from painting, so the control's font is set before
    // measuring.
    c->Font()->Assign(Font());
    return c->TextHeight("Wg");
}

TSize TCustomXPListBox::GetCheckSize() {
    // The size that stays when the look is not the themed one, there is no window yet or the theme
    // data cannot be opened.
    TSize size{13, 13};
    if (XPLookMode() == 2 && HandleAllocated())
        if (HTHEME theme = OpenThemeData(WindowHandle(), u"BUTTON")) {
            GetThemePartSize(theme, nullptr, BP_CHECKBOX, CBS_UNCHECKEDNORMAL, nullptr, TS_DRAW, &size);
            CloseThemeData(theme);
        }
    return size;
}

// Zero without check boxes, so callers can add it unconditionally; a box 13 wide gives a column of
// 15.
int TCustomXPListBox::CheckColumnWidth() { return useCheckBoxes_ ? GetCheckSize().cx + 2 : 0; }

void TCustomXPListBox::UpdateItemHeight() {
    int h = 1;
    if (style_ == xlbOwnerDrawFixed)
        h = static_cast<int>(itemHeight_);
    else if (useCheckBoxes_)
        h = XPLookMode() == 0 ? XPCheckSize : GetCheckSize().cy + 3;
    AdjustItemHeight(h);
    // At least 1, because UpdateRows and ItemAtPos divide by it.
    rowHeight_ = std::max(1, h);
    // Text cannot be measured before there is a window; CreateWnd calls this method again.
    if (!HandleAllocated()) return;
    if (style_ == xlbStandard) {
        rowHeight_ = std::max(rowHeight_, GetTextHeight());
        UpdateRows();
    }
}

void TCustomXPListBox::UpdateRows() {
    // Counts whole rows: a height of 97 with rows of 16 gives 6. With 3 columns that makes 18
    // visible items. Without columns rowsPerColumn_ is 0, so code that divides by it must guard
    // against that.
    int rows = std::max(1, ItemsHeight() / rowHeight_);
    rowsPerColumn_ = columns_ > 0 ? rows : 0;
    visibleCount_ = columns_ > 0 ? static_cast<int>(columns_) * rows : rows;
    UpdateScrollBars();
}

int TCustomXPListBox::GetItemTextWidth(int index) {
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    return c->TextWidth(items_->Get(index));
}

void TCustomXPListBox::WidenExtentFor(int index) {
    // An extent of 0 means there is no measured width to widen, so the full measurement in
    // UpdateExtent must still run.
    if (!HandleAllocated() || columns_ > 0 || extent_ == 0) return;
    int width = items_->Get(index).empty() ? 0 : GetItemTextWidth(index);
    extent_ = std::max(extent_, width + 4 + (useCheckBoxes_ ? CheckColumnWidth() : 0));
    // Tells the next UpdateExtent to skip measuring once.
    extentKnown_ = true;
}

void TCustomXPListBox::UpdateExtent() {
    if (!HandleAllocated()) return;
    if (extentKnown_) {
        // Used up at once: the following call measures again, which also lets the extent shrink
        // after texts have changed or gone.
        extentKnown_ = false;
    } else if (columns_ > 0) {
        extent_ = ItemWidth();
    } else {
        // Measures the whole list, which is costly for long ones; WidenExtentFor spares single
        // insertions this.
        int widest = 0;
        for (int i = 0; i < items_->Count(); ++i)
            if (!items_->Get(i).empty()) widest = std::max(widest, GetItemTextWidth(i));
        extent_ = widest + 4 + (useCheckBoxes_ ? CheckColumnWidth() : 0);
    }
    UpdateHorizontalBarVisibility();
    UpdateHorizontalBar();
}

void TCustomXPListBox::UpdateHorizontalBarVisibility() {
    bool autoBar = scrollBars_ == pssAuto || scrollBars_ == pssAutoHorizontal;
    // With columns the bar is needed when the items take more columns than are shown, otherwise
    // when the widest item does not fit.
    bool needed = columns_ > 0 ? static_cast<int>(columns_) < ColumnsNeeded() : ItemsWidth() < extent_;
    bool show = scrollBars_ == pssHorizontal || scrollBars_ == pssBoth || (autoBar && needed);
    // This method and UpdateVerticalBarVisibility call each other, as showing one bar takes room
    // from the other. The early return ends the exchange once neither has to change.
    if (show == hbar_->Visible()) return;
    hbar_->SetVisible(show);
    strip_->SetVisible(show);
    if (!show) horizontalOffset_ = 0;
    // The rows lose or win the strip's height.
    int rows = std::max(1, ItemsHeight() / rowHeight_);
    // Counted here and not through UpdateRows, which would go on to UpdateScrollBars and come back
    // to this method.
    rowsPerColumn_ = columns_ > 0 ? rows : 0;
    visibleCount_ = columns_ > 0 ? static_cast<int>(columns_) * rows : rows;
    UpdateVerticalBarVisibility();
    Invalidate();
}

void TCustomXPListBox::UpdateHorizontalBar() {
    // The old page is taken away before the range changes and the new one is set afterwards, so
    // the two are not mixed.
    hbar_->SetPageSize(0);
    if (extent_ == 0) return;
    if (columns_ > 0) {
        int count = items_->Count();
        if (count == 0) return;
        // The bar counts columns: 45 items in columns of 10 need 5, so the range is 0 to 4. With 3
        // columns shown the page is 3 and a large step 2, which keeps one column in view.
        hbar_->SetParams(topIndex_ / std::max(rowsPerColumn_, 1), 0, ColumnsNeeded() - 1);
        hbar_->SetPageSize(std::min(static_cast<int>(columns_), count - 1));
        hbar_->SetLargeChange(static_cast<uint16_t>(std::max(1, hbar_->PageSize() - 1)));
        return;
    }
    // Here the bar counts pixels: an extent of 300 gives the range 0 to 299.
    hbar_->SetParams(horizontalOffset_, 0, extent_ - 1);
    hbar_->SetPageSize(std::min(ItemsWidth(), extent_ - 1));
}

void TCustomXPListBox::UpdateVerticalBarVisibility() {
    // Columns scroll sideways, so this bar stays hidden with them whatever the setting.
    bool show = columns_ == 0 && (scrollBars_ == pssVertical || scrollBars_ == pssBoth ||
                                  ((scrollBars_ == pssAuto || scrollBars_ == pssAutoVertical) &&
                                   visibleCount_ < items_->Count()));
    if (show == vbar_->Visible()) return;
    vbar_->SetVisible(show);
    corner_->SetVisible(show);
    // The rows' width changed: the horizontal bar follows.
    UpdateHorizontalBarVisibility();
    UpdateHorizontalBar();
}

void TCustomXPListBox::UpdateScrollBars() {
    // Nothing can be measured without a window; CreateWnd catches up on it.
    if (!HandleAllocated()) return;
    int count = items_->Count();
    // The extent comes first, because the visibility of the bars depends on it.
    UpdateExtent();
    UpdateVerticalBarVisibility();
    if (columns_ > 0) return;
    vbar_->SetPageSize(0);
    if (count > 0) vbar_->SetParams(topIndex_, 0, count - 1);
    // The page stays below the count: 5 items with 10 visible rows give 4, and an empty list 0.
    // With 100 items the page is 10 and the large step 9, so one row remains in view.
    vbar_->SetPageSize(std::min(visibleCount_, std::max(0, count - 1)));
    vbar_->SetLargeChange(static_cast<uint16_t>(std::max(1, vbar_->PageSize() - 1)));
}

void TCustomXPListBox::InvalidateRow(int index) {
    // The index just past the whole rows is let through, as that row may be partly visible.
    if (!HandleAllocated() || index < topIndex_ || index > topIndex_ + visibleCount_) return;
    TPoint p = ItemPos(index);
    TRect r{p.X, p.Y, p.X + ItemWidth(), p.Y + rowHeight_};
    InvalidateRect(WindowHandle(), &r, false);
}

void TCustomXPListBox::InvalidateFrom(int index) {
    if (!HandleAllocated()) return;
    if (columns_ > 0) {
        Invalidate();
        return;
    }
    TPoint p = ItemPos(std::max(index, topIndex_));
    // Reaches down to the bottom of the client area, so the space left by deleted items is
    // repainted too.
    TRect r{p.X, p.Y, p.X + ItemWidth(), ClientHeight()};
    InvalidateRect(WindowHandle(), &r, false);
}

// Window ------------------------------------------------------------------------------

void TCustomXPListBox::CreateParams(TCreateParams& params) {
    TXPCustomControl::CreateParams(params);
    if (XPLookMode() == 0)
        params.ExStyle |= WS_EX_CLIENTEDGE;
    else
        params.Style |= WS_BORDER;
    // Keeps the painting of the rows off the scroll bars, which are child windows.
    params.Style |= WS_CLIPCHILDREN;
}

void TCustomXPListBox::CreateWnd() {
    TXPCustomControl::CreateWnd();
    // Earlier calls had no window to measure with, so the heights and bars are settled here.
    UpdateItemHeight();
    UpdateScrollBars();
}

bool TCustomXPListBox::InCheckColumn(const TPoint& p) {
    int x = p.X - GetItemsRect().Left;
    // Each column has its own check boxes, so the position within the column counts: x = 205 with
    // columns of 100 is 5, inside a check column of 15.
    if (columns_ > 0) return useCheckBoxes_ && x % std::max(ItemWidth(), 1) < CheckColumnWidth();
    // The check boxes scroll away with the rows, hence the offset.
    return useCheckBoxes_ && x < CheckColumnWidth() - horizontalOffset_;
}

void TCustomXPListBox::MouseButtonDown(const TPoint& p, TShiftState shift) {
    mouseDown_ = true;
    if (CanFocus() && !Focused()) SetFocus();
    if (vbar_->Visible() && p.X >= ItemsWidth()) return;
    if (InCheckColumn(p)) {
        // The press just marks the box; MouseButtonUp changes the state if the button is released
        // over the same one. The selection stays as it is.
        pressedCheck_ = ItemAtPos(p, false);
        InvalidateRow(pressedCheck_);
        return;
    }
    // Makes SetItemIndex neither scroll nor raise Click. It is reset below as well, because
    // SetItemIndex is skipped when no item was hit.
    mouseSelect_ = true;
    int at = ItemAtPos(p, false);
    if (at >= 0) SetItemIndex(at);
    mouseSelect_ = false;
    // With Shift in multiple selection the anchor stays, so the range runs from the earlier click
    // to this one.
    if (!(multiSelect_ && shift.Contains(ssShift))) anchor_ = itemIndex_;
    lastExtended_ = itemIndex_;
    if ((shift.Contains(ssCtrl) && !shift.Contains(ssShift)) || (multiSelect_ && !extendedSelect_)) {
        // The state given to the clicked item is kept in selectState_, and a following drag gives
        // it to the items it passes: starting on a selected item deselects them.
        selectState_ = multiSelect_ ? !Selected(itemIndex_) : true;
        SetSelected(itemIndex_, selectState_);
    } else {
        // A plain click leaves the clicked item as the sole selection; Shift then adds the range
        // from the anchor, both ends included.
        SelectOnly();
        selectState_ = true;
        if (shift.Contains(ssShift) && multiSelect_)
            for (int i = std::min(anchor_, itemIndex_); i <= std::max(anchor_, itemIndex_); ++i)
                SetSelected(i, true);
    }
}

void TCustomXPListBox::MouseButtonUp(const TPoint& p) {
    mouseDown_ = false;
    // The press is taken and forgotten whatever follows, so a release outside the box cancels it.
    int pressed = pressedCheck_;
    pressedCheck_ = -1;
    if (InCheckColumn(p)) {
        int at = ItemAtPos(p, false);
        if (at >= 0 && at == pressed) {
            uint8_t s = CheckState(at);
            // With grayed states allowed the cycle is unchecked, grayed, checked, unchecked;
            // without them a click switches between unchecked and checked. A grayed box becomes
            // checked in both cases.
            SetCheckState(at, s == 0 ? (allowGrayed_ ? 2 : 1) : (s == 1 ? 0 : 1));
        }
    }
}

void TCustomXPListBox::UpdateDragTimer(const TPoint& p) {
    const int top = 0, bottom = ClientHeight();
    // The distance outside the client area: with a bottom of 100, y = 100 gives 1 and y = 160
    // gives 61. Inside it is 0 and the timer stops.
    const int d = p.Y < top ? top - p.Y : p.Y >= bottom ? p.Y - bottom + 1 : 0;
    if (d <= 0) {
        StopDragTimer();
        return;
    }
    // The farther away the mouse, the faster the scrolling: 61 pixels give a tick each 75 ms.
    const UINT interval = d > 100 ? 25 : d > 50 ? 75 : 300;
    // Setting a running timer again would start its wait anew, so mouse moves at the same speed
    // leave it alone.
    if (interval == dragTimerInterval_ || !HandleAllocated()) return;
    dragTimerInterval_ = interval;
    SetTimer(Handle(), cDragTimerId, interval, nullptr);
}

void TCustomXPListBox::StopDragTimer() {
    // An interval of 0 stands for "no timer running".
    if (dragTimerInterval_ == 0) return;
    dragTimerInterval_ = 0;
    if (HandleAllocated()) KillTimer(Handle(), cDragTimerId);
}

void TCustomXPListBox::ExtendSelectionTo(int index) {
    if (index < 0) return;
    if (index != lastExtended_) {
        if (!multiSelect_) {
            SelectOnly();
        } else if (extendedSelect_) {
            // Inverts the stretch moved over, then gives the range from the anchor its state.
            // Anchor 2, last 5 and a move back to 3 with selectState_ true: 3 to 5 are switched
            // off, 2 to 3 set on, and 2 and 3 remain.
            for (int i = std::min(lastExtended_, index); i <= std::max(lastExtended_, index); ++i)
                SetSelected(i, !Selected(i));
            for (int i = std::min(anchor_, index); i <= std::max(anchor_, index); ++i) SetSelected(i, selectState_);
        }
    }
    lastExtended_ = index;
    // mouseSelect_ is off during a drag, so this scrolls the item into view and raises Click.
    SetItemIndex(index);
}

void TCustomXPListBox::WndProc(TMessage& m) {
    TPoint p{MessageX(m), MessageY(m)};
    switch (m.Msg) {
        case CM_FONTCHANGED:
            TXPCustomControl::WndProc(m);
            UpdateItemHeight();
            Invalidate();
            return;
        case CM_ENABLEDCHANGED:
            TXPCustomControl::WndProc(m);
            vbar_->SetEnabled(Enabled());
            Invalidate();
            return;
        case CM_MOUSELEAVE:
            TXPCustomControl::WndProc(m);
            InvalidateRow(hotItem_);
            hotItem_ = -1;
            return;
        case WM_GETDLGCODE:
            TXPCustomControl::WndProc(m);
            m.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
            return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TXPCustomControl::WndProc(m);
            InvalidateRow(itemIndex_);
            // With no current item the focus rectangle is drawn at the first row, which
            // InvalidateRow(-1) does not reach.
            if (itemIndex_ < 0) Invalidate();
            return;
        case WM_LBUTTONDOWN:
            TXPCustomControl::WndProc(m);
            MouseButtonDown(p, KeysToShiftState(m.WParam));
            return;
        case WM_MOUSEMOVE: {
            TXPCustomControl::WndProc(m);
            // The position can lie outside the client area during a drag; no item is hot then.
            int hot = p.X >= 0 && p.Y >= 0 && p.X < ClientWidth() && p.Y < ClientHeight() ? ItemAtPos(p, false) : -1;
            if (hot != hotItem_) {
                InvalidateRow(hotItem_);
                hotItem_ = hot;
                InvalidateRow(hot);
            }
            // A press that began on a check box does not turn into a selection drag.
            if (mouseDown_ && pressedCheck_ < 0 && !(vbar_->Visible() && p.X >= ItemsWidth())) {
                UpdateDragTimer(p);
                ExtendSelectionTo(ItemAtPos(p, false));
            }
            return;
        }
        case WM_TIMER:
            if (m.WParam == cDragTimerId) {
                // The button may have come up without the timer having been stopped.
                if (!mouseDown_) {
                    StopDragTimer();
                    return;
                }
                TPoint cursor{};
                // A mouse held still sends no moves, so the timer asks for the position itself and
                // goes on scrolling.
                GetCursorPos(&cursor);
                ExtendSelectionTo(ItemAtPos(ScreenToClient(cursor), true));
                return;
            }
            break;
        case WM_LBUTTONUP:
            MouseButtonUp(p);
            StopDragTimer();
            TXPCustomControl::WndProc(m);
            return;
        case WM_DESTROY:
            StopDragTimer();
            break;
        case WM_MOUSEWHEEL: {
            // One notch is 120 and the cast keeps the sign; smaller amounts give 0 steps. A value
            // of -240 gives -2 steps, which at 3 lines moves the top item 6 down.
            int steps = static_cast<int16_t>(HIWORD(m.WParam)) / 120;
            if (steps != 0) {
                int lines = (LOWORD(m.WParam) & MK_CONTROL) ? visibleCount_ - 1 : (columns_ > 0 ? 1 : 3);
                if (columns_ > 0) lines *= rowsPerColumn_;
                SetTopIndex(topIndex_ - steps * lines);
            }
            m.Result = 1;
            return;
        }
        case WM_GETTEXTLENGTH:
            // Keeps a copy of the current item's text, which WM_GETTEXT then hands out; the length
            // has to be asked for before the text.
            textBuffer_ = itemIndex_ >= 0 ? items_->Get(itemIndex_) : AnsiString();
            m.Result = static_cast<LRESULT>(textBuffer_.size());
            return;
        case WM_GETTEXT: {
            auto size = static_cast<size_t>(m.WParam);
            auto* buffer = reinterpret_cast<char*>(m.LParam);
            m.Result = 0;
            if (!buffer || size == 0) return;
            // The size includes the terminating null: a buffer of 5 takes "Hell" of "Hello".
            size_t n = std::min(size - 1, textBuffer_.size());
            std::copy(textBuffer_.begin(), textBuffer_.begin() + static_cast<std::ptrdiff_t>(n), buffer);
            buffer[n] = 0;
            m.Result = static_cast<LRESULT>(n);
            return;
        }
        case WM_SETTEXT:
            // Setting the window text chooses the item with that text; an unknown text leaves no
            // item current.
            SetItemIndex(m.LParam ? items_->IndexOf(reinterpret_cast<const char*>(m.LParam)) : -1);
            m.Result = 1;
            return;
        case WM_SIZE:
            TXPCustomControl::WndProc(m);
            UpdateItemHeight();
            UpdateRows();
            return;
        case WM_NCPAINT:
            // The classic border is left to the system; the other looks paint their own.
            if (XPLookMode() != 0) {
                PaintNonClient();
                return;
            }
            break;
        default: break;
    }
    TXPCustomControl::WndProc(m);
}

void TCustomXPListBox::KeyDown(WORD& key, TShiftState shift) {
    TXPCustomControl::KeyDown(key, shift);
    // In multiple selection the flags are set after the index has moved. The lock holds Click back
    // until then, and the last line of this method raises it once.
    if (multiSelect_) ++clickLock_;
    int count = items_->Count();
    bool moved = true;
    switch (key) {
        case VK_SPACE:
            if (useCheckBoxes_ && itemIndex_ >= 0) SetChecked(itemIndex_, !Checked(itemIndex_));
            if (!extendedSelect_ && itemIndex_ >= 0) SetSelected(itemIndex_, !Selected(itemIndex_));
            moved = false;
            break;
        // A page less one row, so one row stays in view: from item 20 with 10 visible rows to 11.
        // The lower bound matters because a negative index would mean "no item"; SetItemIndex sees
        // to the upper end.
        case VK_PRIOR: SetItemIndex(std::max(itemIndex_ - visibleCount_ + 1, 0)); break;
        case VK_NEXT: SetItemIndex(itemIndex_ + visibleCount_ - 1); break;
        case VK_END: SetItemIndex(count - 1); break;
        case VK_HOME: SetItemIndex(0); break;
        case VK_UP: SetItemIndex(std::max(itemIndex_ - 1, 0)); break;
        case VK_DOWN: SetItemIndex(itemIndex_ + 1); break;
        // A column to the left or right (column mode only).
        case VK_LEFT:
            if (columns_ > 0) SetItemIndex(std::max(itemIndex_ - rowsPerColumn_, 0));
            else moved = false;
            break;
        case VK_RIGHT:
            if (columns_ > 0) SetItemIndex(itemIndex_ + rowsPerColumn_);
            else moved = false;
            break;
        default: moved = false; break;
    }
    if (moved) {
        if (!multiSelect_ || !shift.Contains(ssShift)) {
            if (extendedSelect_) SelectOnly();
            anchor_ = itemIndex_;
        } else if (extendedSelect_) {
            // Shift moves the free end of the range: with anchor 3, a move from 6 to 5 clears 5
            // and 6 and then selects 3 to 5.
            for (int i = std::min(lastExtended_, itemIndex_); i <= std::max(lastExtended_, itemIndex_); ++i)
                SetSelected(i, false);
            for (int i = std::min(anchor_, itemIndex_); i <= std::max(anchor_, itemIndex_); ++i) SetSelected(i, true);
        }
        lastExtended_ = itemIndex_;
    }
    if (multiSelect_ && --clickLock_ == 0 && moved && itemIndex_ >= 0 && !mouseSelect_) Click();
}

void TCustomXPListBox::KeyPress(char& key) {
    TXPCustomControl::KeyPress(key);
    if (!autoComplete_ || key == 0) return;
    DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps round to 0.
    if (now - lastKey_ >= autoCompleteDelay_) search_.clear();
    lastKey_ = now;
    if (key == '\b') {
        if (!search_.empty()) search_.pop_back();
    } else if (key != '\r' && key != 27) {
        search_ += key;
    }
    if (search_.empty()) {
        SetItemIndex(0);
        Click();
    } else {
        // Starts after the current item. Typing "b" twice searches for "bb" and, if there is none,
        // for "b" again, and so moves on to the next item with that letter.
        int found = FindPrefix(search_, true, itemIndex_);
        if (found >= 0) {
            if (multiSelect_) ClearSelection();
            SetItemIndex(found);
            anchor_ = itemIndex_;
            // SetItemIndex leaves the flags alone in multiple selection, so the found item is
            // selected here.
            if (multiSelect_) SetSelected(itemIndex_, true);
            Click();
        }
    }
    // The character is used up; Backspace, Enter and Escape are passed on.
    if (key != '\b' && key != '\r' && key != 27) key = 0;
}

// Painting -------------------------------------------------------------------------

void TCustomXPListBox::Paint() {
    PaintBackground();
    HDC dc = Canvas()->Handle();
    int saved = SaveDC(dc);
    TRect items = GetItemsRect();
    IntersectClipRect(dc, items.Left, items.Top, items.Left + ItemsWidth(), items.Top + ItemsHeight());
    int n = std::min(visibleCount_, items_->Count() - topIndex_);
    // The bound includes the row after the whole ones, of which a part may show; the clipping cuts
    // off what would run under the bars.
    for (int i = topIndex_; i <= topIndex_ + n && i < items_->Count(); ++i) DrawItem(i);
    RestoreDC(dc, saved);
}

void TCustomXPListBox::PaintBackground() {
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Enabled() ? XPColorWindow : XPColorDisabled);
    // Just the area below the whole rows is filled, as the rows fill their own background: 3 items
    // of 16 pixels start the fill at 48.
    int k = std::min(visibleCount_, items_->Count() - topIndex_);
    // In column mode the rows are drawn over the whole filled area.
    int h = columns_ > 0 ? 0 : std::max(0, k) * rowHeight_;
    TRect items = GetItemsRect();
    c->FillRect(TRect{items.Left, items.Top + h, items.Left + ItemsWidth(), items.Bottom});
    if (Focused() && itemIndex_ < 0) DrawItem(-1);
}

void TCustomXPListBox::DrawItem(int index) {
    if (index < 0) {
        // The rectangle stands in for a current item, at the place of the first row, so it is not
        // drawn when that row is scrolled away.
        if (topIndex_ == 0) {
            TPoint p = ItemPos(0);
            Canvas()->DrawFocusRect(TRect{p.X + CheckColumnWidth(), p.Y, p.X + ItemWidth(), p.Y + rowHeight_});
        }
        return;
    }
    if (style_ == xlbStandard || IsDesigning())
        DrawItemText(index);
    else
        DrawItemOwner(index);
}

void TCustomXPListBox::DrawItemText(int index) {
    if (useCheckBoxes_) DrawCheck(index);
    TCanvas* c = Canvas();
    TPoint p = ItemPos(index);
    TRect r{p.X + CheckColumnWidth(), p.Y, p.X + ItemWidth(), p.Y + rowHeight_};
    bool sel = Selected(index);
    TColor back, fore;
    if (Enabled()) {
        back = sel ? XPColorSelection : XPColorWindow;
        fore = sel ? XPColorSelectionText : Font()->Color();
    } else {
        back = sel ? XPColorBorder : XPColorDisabled;
        fore = sel ? XPColorDisabled : XPColorBorder;
    }
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(back);
    c->FillRect(r);
    // The text rectangle is moved 2 pixels right as a whole, which leaves a small gap before the
    // text.
    TRect t{r.Left + 2, r.Top, r.Right + 2, r.Bottom};
    DrawControlText(c, t, AnsiToWide(items_->Get(index)), Font(), fore, caLeft, clCenter, ctfNoPrefix | BaseTextFlags(), 0);
    if (Focused() && index == itemIndex_) {
        TRect f = r;
        f.Right = std::min(f.Right, f.Left + ItemWidth());
        c->Brush()->SetColor(back);
        c->DrawFocusRect(f);
    }
}

void TCustomXPListBox::DrawCheck(int index) {
    TCanvas* c = Canvas();
    TPoint p = ItemPos(index);
    TRect cell{p.X, p.Y, p.X + CheckColumnWidth(), p.Y + rowHeight_};
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Enabled() ? XPColorWindow : XPColorDisabled);
    c->FillRect(cell);
    // An index beyond the items gets an empty cell.
    if (index >= items_->Count()) return;
    uint8_t group = CheckState(index);
    // Disabled outranks pressed, and pressed outranks hot. The skinned and themed looks use the
    // number as an offset within a group of four.
    int state = !Enabled() ? 3 : (index == pressedCheck_ ? 2 : (index == hotItem_ ? 1 : 0));
    switch (XPLookMode()) {
        case 0: {
            int size = XPCheckSize;
            TRect box{p.X + 1, p.Y + (rowHeight_ - size) / 2, p.X + 1 + size, p.Y + (rowHeight_ - size) / 2 + size};
            UINT flags = DFCS_BUTTONCHECK | DFCS_ADJUSTRECT;
            if (!Enabled() || group == 2) flags |= DFCS_INACTIVE;
            if (index == hotItem_) flags |= DFCS_HOT;
            if (index == pressedCheck_) flags |= DFCS_PUSHED;
            // A grayed box is drawn checked and inactive at the same time.
            if (group != 0) flags |= DFCS_CHECKED;
            DrawFrameControl(c->Handle(), &box, DFC_BUTTON, flags);
            break;
        }
        case 1: {
            TRect box{p.X, p.Y + (rowHeight_ - 13) / 2, p.X + 13, p.Y + (rowHeight_ - 13) / 2 + 13};
            // The cells lie in groups of four for each check state: checked and hot is 1 * 4 + 1 =
            // 5.
            DrawXPSkinCell(c->Handle(), box, "XPCHECKBOX", group * 4 + state);
            break;
        }
        default: {
            TSize s = GetCheckSize();
            TRect box{p.X + 1, p.Y + (rowHeight_ - s.cy) / 2, p.X + 1 + s.cx, p.Y + (rowHeight_ - s.cy) / 2 + s.cy};
            if (HTHEME theme = OpenThemeData(Handle(), u"BUTTON")) {
                // Theme states count from 1, hence the extra 1: checked and hot is 6,
                // CBS_CHECKEDHOT.
                DrawThemeBackground(theme, c->Handle(), BP_CHECKBOX, group * 4 + state + 1, &box, nullptr);
                CloseThemeData(theme);
            }
            break;
        }
    }
}

void TCustomXPListBox::DrawItemOwner(int index) {
    TPoint p = ItemPos(index);
    TRect r{p.X, p.Y, p.X + ItemWidth(), p.Y + rowHeight_};
    int state = (Selected(index) ? odsSelectedBit : 0) | (!Enabled() ? odsDisabledBit : 0) |
                (Checked(index) ? odsCheckedBit : 0) | (index == itemIndex_ ? odsFocusedBit : 0) |
                (index == hotItem_ ? odsHotBit : 0);
    // No background or check box is painted here: the handler gets the row's rectangle and state
    // bits and has to draw the row in full.
    if (OnDrawItem) OnDrawItem(this, index, r, state);
}

void TCustomXPListBox::PaintNonClient() {
    TColor back = XPColorWindow, frame = static_cast<TColor>(RGB(127, 157, 185));
    if (XPLookMode() == 2) GetThemedEditColors(Enabled(), false, back, frame);
    // The window's own canvas starts at its outer corner and includes the border, which the client
    // canvas does not reach.
    HDC dc = GetWindowDC(Handle());
    TRect r{0, 0, Width(), Height()};
    HBRUSH f = CreateSolidBrush(ColorToRGB(frame)), b = CreateSolidBrush(ColorToRGB(back));
    FrameRect(dc, &r, f);
    TRect inner{1, 1, Width() - 1, Height() - 1};
    // A second ring one pixel inside the frame, in the background colour.
    FrameRect(dc, &inner, b);
    DeleteObject(f);
    DeleteObject(b);
    ReleaseDC(Handle(), dc);
}
