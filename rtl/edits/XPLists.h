// The control set's list box: its own items with check and selection
// states, rows drawn in the three looks, a vertical scroll bar of its own,
// single and multiple selection, check boxes with an optional grey state,
// owner drawing and type-ahead.
#pragma once

#include <functional>

#include "Classes.h"
#include "XPControls.h"
#include "XPScrolls.h"

class TCustomXPListBox;

// The record kept for each item.
struct TXPListItem {
    void* Object = nullptr;
    uint8_t CheckState = 0;  // 0 unchecked, 1 checked, 2 grey
    bool Selected = false;
};

// The items: strings with the user's objects (kept inside the records).
class TXPListBoxStrings : public TStringList {
public:
    explicit TXPListBoxStrings(TCustomXPListBox* listBox);
    ~TXPListBoxStrings() override;
    int Add(const AnsiString& s) override;
    int AddObject(const AnsiString& s, void* object) override;
    void Clear() override;
    void Delete(int index) override;
    void* GetObject(int index) const override;
    void PutObject(int index, void* object) override;
    void Put(int index, const AnsiString& s) override;
    int CompareStrings(const AnsiString& a, const AnsiString& b) const override;
    TXPListItem* Record(int index) const;
    bool Updating() const { return updating_; }

protected:
    void InsertItem(int index, const AnsiString& s, void* object) override;
    void SetUpdateState(bool updating) override;

private:
    TCustomXPListBox* listBox_;
    bool updating_ = false;
};

enum TXPScrollStyle { pssNone, pssHorizontal, pssVertical, pssBoth, pssAuto, pssAutoHorizontal, pssAutoVertical };
enum TXPListBoxStyle { xlbStandard, xlbOwnerDrawFixed };
// Bits of an owner-drawn row's state.
constexpr int odsSelectedBit = 1, odsDisabledBit = 4, odsCheckedBit = 8, odsFocusedBit = 16, odsHotBit = 64;
using TXPDrawItemEvent = std::function<void(void* control, int index, const TRect& rect, int state)>;

class TCustomXPListBox : public TXPCustomControl {
public:
    explicit TCustomXPListBox(TComponent* owner);
    ~TCustomXPListBox() override;

    TXPListBoxStrings* Items() const { return items_.get(); }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int index);
    int VisibleCount() const { return visibleCount_; }
    int RowHeight() const { return rowHeight_; }
    bool Selected(int i) const;
    void SetSelected(int i, bool v);
    bool Checked(int i) const { return CheckState(i) == 1; }
    void SetChecked(int i, bool v);
    uint8_t CheckState(int i) const;
    void SetCheckState(int i, uint8_t state);
    int SelCount() const;
    int ItemAtPos(const TPoint& p, bool beyond);
    TPoint ItemPos(int index);
    int ItemWidth();
    void ClearSelection();
    void SelectOnly();
    int FindPrefix(const AnsiString& text, bool shorten, int start) const;

    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool ExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool v) { extendedSelect_ = v; }
    bool UseCheckBoxes() const { return useCheckBoxes_; }
    void SetUseCheckBoxes(bool v);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool v) { autoComplete_ = v; }
    uint32_t AutoCompleteDelay() const { return autoCompleteDelay_; }
    void SetAutoCompleteDelay(uint32_t v) { autoCompleteDelay_ = v; }
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool v);
    bool AlphaNumericSorting() const { return alphaNumericSorting_; }
    void SetAlphaNumericSorting(bool v);
    TXPListBoxStyle Style() const { return style_; }
    void SetStyle(TXPListBoxStyle v);
    uint32_t ItemHeight() const { return itemHeight_; }
    void SetItemHeight(uint32_t v);
    TXPScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TXPScrollStyle v);
    TCustomXPScrollBar* VerticalBar() const { return vbar_; }
    TCustomXPScrollBar* HorizontalBar() const { return hbar_; }
    // The strip at the bottom that holds the horizontal bar (shown with it).
    TControl* BottomStrip() const { return strip_; }
    // The horizontal scroll position in pixels and the widest item's width.
    int HorizontalOffset() const { return horizontalOffset_; }
    void SetHorizontalOffset(int pixels);
    int Extent() const { return extent_; }
    // Column mode (Columns > 0): the items run down each column and then on
    // in the next; the horizontal bar scrolls by whole columns.
    uint32_t Columns() const { return columns_; }
    void SetColumns(uint32_t columns);
    int RowsPerColumn() const { return rowsPerColumn_; }
    int ColumnsNeeded() const;
    // The width and height the rows are shown in (less the bars).
    int ItemsWidth();
    int ItemsHeight();
    const AnsiString& SearchText() const { return search_; }
    int CheckColumnWidth();
    // While locked, a change of the current item raises no Click.
    void LockClick() { ++clickLock_; }
    void UnlockClick() { --clickLock_; }
    void UpdateItemHeight();

    TNotifyEvent OnClickCheck;
    TXPDrawItemEvent OnDrawItem;
    TNotifyEvent OnSelectionChanged;

protected:
    friend class TXPListBoxStrings;
    virtual void ClickCheck();
    virtual void AdjustItemHeight(int& /*height*/) {}
    // The first item added to an empty list became current.
    virtual void FirstItemCurrent() {}
    virtual void PaintBackground();
    virtual void DrawCheck(int index);
    virtual void DrawItemText(int index);
    virtual void DrawItemOwner(int index);
    virtual TRect GetItemsRect() { return ClientRect(); }
    virtual TSize GetCheckSize();
    virtual int GetTextHeight();
    void DrawItem(int index);
    void Paint() override;
    void WndProc(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void SelectionChanged();
    // Layout.
    void UpdateRows();
    void UpdateScrollBars();
    void UpdateExtent();
    // An item was added: the extent takes its width alone.
    void WidenExtentFor(int index);
    virtual int GetItemTextWidth(int index);
    void InvalidateRow(int index);
    void InvalidateFrom(int index);

    bool mouseDown_ = false;
    // The drag timer: while the mouse is held outside the rows it extends
    // the selection, faster the farther away the mouse is.
    void UpdateDragTimer(const TPoint& p);
    void StopDragTimer();
    UINT dragTimerInterval_ = 0;  // 0: not running

private:
    void ExtendSelectionTo(int index);
    void MouseButtonDown(const TPoint& p, TShiftState shift);
    void MouseButtonUp(const TPoint& p);
    bool InCheckColumn(const TPoint& p);
    void PaintNonClient();

    std::unique_ptr<TXPListBoxStrings> items_;
    int itemIndex_ = -1;
    int topIndex_ = 0;
    int visibleCount_ = 0;
    void UpdateVerticalBarVisibility();
    void UpdateHorizontalBarVisibility();
    void UpdateHorizontalBar();

    TCustomXPScrollBar* vbar_ = nullptr;
    TCustomXPScrollBar* hbar_ = nullptr;
    TXPCustomControl* strip_ = nullptr;
    TXPCustomControl* corner_ = nullptr;
    int horizontalOffset_ = 0;
    int extent_ = 0;
    bool extentKnown_ = false;
    uint32_t columns_ = 0;
    int rowsPerColumn_ = 1;
    TXPScrollStyle scrollBars_ = pssAuto;
    uint32_t itemHeight_ = 16;
    int rowHeight_ = 16;
    int hotItem_ = -1;
    int pressedCheck_ = -1;
    bool alphaNumericSorting_ = true;
    bool useCheckBoxes_ = false;
    TXPListBoxStyle style_ = xlbStandard;
    bool autoComplete_ = true;
    uint32_t autoCompleteDelay_ = 500;
    AnsiString search_;
    DWORD lastKey_ = 0;
    bool allowGrayed_ = false;
    AnsiString textBuffer_;
    bool extendedSelect_ = true;
    bool multiSelect_ = false;
    int anchor_ = -1;
    int lastExtended_ = -1;
    bool selectState_ = true;
    int clickLock_ = 0;
    bool mouseSelect_ = false;
};

class TXPListBox : public TCustomXPListBox {
public:
    using TCustomXPListBox::TCustomXPListBox;
};
