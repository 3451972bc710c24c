/*
 * Runs a tabbed page control: sheets join pages_, those whose tab shows also get a line in tabs_,
 * and tabIndex_ and activePage_ are kept in step. SetTabIndex and SetActivePage call each other,
 * and the exchange ends once the value no longer changes. CalcLayout measures captions and images
 * when a window handle exists and sets the page area to which the sheets are aligned; hit testing,
 * scrolling and painting work from those sizes. Changes to the tab lines sit between
 * BeginTabUpdate and EndTabUpdate, and the outermost EndTabUpdate decides whether the scroller is
 * needed.
 */
#include "XPTabs.h"

#include <algorithm>

#include "Forms.h"
#include "SysUtils.h"
#include "WinGdi.h"
#include "XPExtCtrls.h"

namespace {

// The right and bottom edges count as outside, so the empty rectangle that GetTabRect gives for a
// scrolled-off tab contains no point, not even 0, 0.
bool Inside(const TRect& r, int x, int y) { return x >= r.Left && y >= r.Top && x < r.Right && y < r.Bottom; }

}  // namespace

// Colours -------------------------------------------------------------------------------

TXPPageCtrlColors::TXPPageCtrlColors(TXPCustomPageControl* owner) : owner_(owner) { SetColor(clWindow); }

// A source of another class goes to the base Assign. Otherwise the colours pass through their
// setters, which touch the control just where a value differs.
void TXPPageCtrlColors::Assign(const TPersistent* source) {
    auto* other = dynamic_cast<const TXPPageCtrlColors*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    SetColor(other->color_);
    SetFrameColor(other->frameColor_);
    SetTabFrameColor(other->tabFrameColor_);
    SetActiveTabColor(other->activeTabColor_);
    SetInactiveTabColor(other->inactiveTabColor_);
    SetActiveTextColor(other->activeTextColor_);
    SetInactiveTextColor(other->inactiveTextColor_);
}

// Passes the background on to the page control once this object is the one in its colors_. While
// the constructor runs that is not yet so, and the value is merely stored. The control's
// CM_COLORCHANGED handler may call back here; the comparison on each side ends the exchange.
void TXPPageCtrlColors::SetColor(TColor v) {
    color_ = v;
    if (owner_ && owner_->colors_.get() == this && owner_->Color() != v) owner_->SetColor(v);
}

void TXPPageCtrlColors::SetFrameColor(TColor v) {
    if (v == frameColor_) return;
    frameColor_ = v;
    if (owner_) owner_->Invalidate();
}

// Shared by the setters of the tab and text colours, with field referring to the member to change.
// These colours appear in the tab row alone, so PaintTabs is enough and nothing is repainted while
// the tabs are hidden.
void TXPPageCtrlColors::SetTabColor(TColor& field, TColor v) {
    if (v == field) return;
    field = v;
    if (owner_) owner_->PaintTabs();
}

// Tab lines -----------------------------------------------------------------------------

int TXPTabStrings::IndexOfObject(const TXPTabSheet* sheet) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].Sheet == sheet) return static_cast<int>(i);
    return -1;
}

// Clamping lets index equal Count(), which appends. CalcLayout follows because a sheet that has
// just joined has no tab width yet.
void TXPTabStrings::InsertObject(int index, const AnsiString& caption, TXPTabSheet* sheet) {
    owner_->BeginTabUpdate();
    index = std::clamp(index, 0, Count());
    lines_.insert(lines_.begin() + index, Line{caption, sheet});
    owner_->EndTabUpdate();
    owner_->CalcLayout();
}

// The index must be valid, since erase does not check it; DeleteTab tests the range first. The
// other tabs keep their measured sizes, so no new layout is made here.
void TXPTabStrings::Delete(int index) {
    owner_->BeginTabUpdate();
    lines_.erase(lines_.begin() + index);
    owner_->EndTabUpdate();
}

void TXPTabStrings::Put(int index, const AnsiString& caption) {
    owner_->BeginTabUpdate();
    lines_.at(static_cast<size_t>(index)).Caption = caption;
    owner_->EndTabUpdate();
    owner_->CalcLayout();
}

// The target counts in the list with the line already taken out: with A, B, C, Move(0, 2) leaves
// B, C and puts A at 2, giving B, C, A.
void TXPTabStrings::Move(int from, int to) {
    if (from == to) return;
    owner_->BeginTabUpdate();
    Line line = lines_.at(static_cast<size_t>(from));
    lines_.erase(lines_.begin() + from);
    lines_.insert(lines_.begin() + std::clamp(to, 0, Count()), line);
    owner_->EndTabUpdate();
}

void TXPTabStrings::Clear() {
    owner_->BeginTabUpdate();
    lines_.clear();
    owner_->EndTabUpdate();
}

// Sheets --------------------------------------------------------------------------------

TXPTabSheet::TXPTabSheet(TComponent* owner) : TXPDialogControl(owner) {
    controlStyle_.Include(csAcceptsControls);
    controlStyle_.Include(csOpaque);
    SetAlign(alClient);
    SetDoubleBuffered(true);
    // A sheet starts hidden; ChangeActivePage shows it when it becomes the active page.
    SetVisible(false);
    SetTabStop(false);
    SetParentColor(true);
}

// The page control's destructor clears pageControl_ in its sheets, so a sheet freed after that
// leaves the dying control's list alone.
TXPTabSheet::~TXPTabSheet() {
    if (pageControl_ && !pageControl_->destroying_) pageControl_->RemovePage(this);
}

// With an owner set, a sheet accepts just a page control or null as its parent. A new page control
// goes through SetPageControl, so that the sheet joins its page list too; that method calls the
// base SetParent and so does not come back here.
void TXPTabSheet::SetParent(TWinControl* parent) {
    if (parent && Owner() && !dynamic_cast<TXPCustomPageControl*>(parent))
        throw Exception(ClassName() + " can be inserted only in TXPCustomPageControl.");
    auto* control = dynamic_cast<TXPCustomPageControl*>(parent);
    if (control && control != pageControl_) {
        SetPageControl(control);
        return;
    }
    TXPDialogControl::SetParent(parent);
}

// The order matters: the old control drops the sheet and its tab, then the parent changes, and
// InsertPage comes last to list the sheet and show its tab. Null simply detaches the sheet.
void TXPTabSheet::SetPageControl(TXPCustomPageControl* control) {
    if (control == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    TXPDialogControl::SetParent(control);
    if (control) control->InsertPage(this);
}

// An image changes the tab's width, so a showing tab needs a new layout, after which the active
// tab may have to be scrolled back into view.
void TXPTabSheet::SetImageIndex(int v) {
    if (v == imageIndex_) return;
    imageIndex_ = v;
    if (tabShowing_ && pageControl_) {
        pageControl_->CalcLayout();
        pageControl_->EnsureActiveTabVisible();
        pageControl_->Invalidate();
    }
}

int TXPTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    const auto& pages = pageControl_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// An index past the end is cut to the last page; a negative one throws. The old tab position is
// read before the sheet moves in pages_ and the new one after it, so tabs_ keeps the order of
// pages_.
void TXPTabSheet::SetPageIndex(int v) {
    if (!pageControl_) return;
    auto& pages = pageControl_->pages_;
    v = std::min(v, pageControl_->PageCount() - 1);
    if (v < 0) throw Exception(Format("List index out of bounds (%d)", {v}));
    int oldTab = TabIndex();
    pages.erase(pages.begin() + PageIndex());
    pages.insert(pages.begin() + v, this);
    if (oldTab >= 0) {
        pageControl_->tabs_->Move(oldTab, TabIndex());
        // The move may have shifted the active sheet's tab, so its index is looked up again.
        if (pageControl_->activePage_)
            pageControl_->tabIndex_ = pageControl_->tabs_->IndexOfObject(pageControl_->activePage_);
    }
    // The page index is given on as a tab index, as the control always did.
    pageControl_->SetTabIndex(v);
}

// Counts the showing sheets that stand before this one: with pages A, B, C and the tab of B
// hidden, C has page index 2 but tab index 1.
int TXPTabSheet::TabIndex() const {
    if (!tabShowing_) return -1;
    int n = 0;
    for (TXPTabSheet* s : pageControl_->pages_) {
        if (s == this) break;
        if (s->tabShowing_) ++n;
    }
    return n;
}

void TXPTabSheet::SetTabVisible(bool v) {
    if (v == tabVisible_) return;
    tabVisible_ = v;
    UpdateTabShowing();
}

// Without a page control tabVisible_ is simply remembered, until InsertPage calls this and the tab
// appears.
void TXPTabSheet::UpdateTabShowing() { SetTabShowing(pageControl_ != nullptr && tabVisible_); }

// TabIndex() answers -1 while tabShowing_ is false. The flag is therefore set before InsertTab
// asks for the position, and on hiding the position is read before the flag is cleared.
void TXPTabSheet::SetTabShowing(bool v) {
    if (v == tabShowing_) return;
    if (v) {
        tabShowing_ = true;
        pageControl_->InsertTab(this);
    } else {
        int index = TabIndex();
        tabShowing_ = false;
        pageControl_->DeleteTab(this, index);
    }
}

void TXPTabSheet::DoHide() {
    if (OnHide) OnHide(this);
}

void TXPTabSheet::DoShow() {
    if (OnShow) OnShow(this);
}

void TXPTabSheet::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->FillRect(ClientRect());
}

void TXPTabSheet::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CM_TEXTCHANGED:
            TXPDialogControl::WndProc(m);
            // The tab line has its own caption, which must be renewed when the sheet's text
            // changes.
            if (tabShowing_ && pageControl_) pageControl_->UpdateTab(this);
            return;
        case CM_SHOWINGCHANGED:
            TXPDialogControl::WndProc(m);
            // An exception from OnShow or OnHide goes to the application's handler. Were it to
            // escape, ChangeActivePage could stop between showing the new sheet and recording it
            // as active.
            try {
                if (Showing())
                    DoShow();
                else
                    DoHide();
            } catch (const std::exception& e) {
                if (Application) Application->HandleException(e);
            }
            return;
        case CM_ENABLEDCHANGED:
            TXPDialogControl::WndProc(m);
            NotifyControls(CM_ENABLEDCHANGED);
            return;
        default: break;
    }
    TXPDialogControl::WndProc(m);
}

// Page control --------------------------------------------------------------------------

TXPCustomPageControl::TXPCustomPageControl(TComponent* owner)
    : TXPDialogControl(owner), tabs_(new TXPTabStrings(this)) {
    controlStyle_.Include(csOpaque);
    controlStyle_.Include(csDisplayDragImage);
    // Without csSetCaption the control's name is not taken over as its caption.
    controlStyle_.Exclude(csSetCaption);
    controlStyle_.Include(csAcceptsControls);
    SetDoubleBuffered(true);
    SetParentColor(false);
    SetBounds(0, 0, 289, 193);
    SetTabStop(false);
    colors_.reset(new TXPPageCtrlColors(this));
    // The pointer must be stored before SetParent is called, because the CM_CONTROLCHANGE handler
    // refuses a child that is neither scroller_ nor a sheet.
    scroller_ = new TXPUpDown(this);
    scroller_->SetVisible(false);
    scroller_->SetFlat(true);
    scroller_->SetKind(udkHorizontal);
    scroller_->SetParent(this);
    scroller_->OnUpClick = [this](void*) {
        // With the flag off, the arrows may scroll the active tab out of view.
        keepActiveTabVisible_ = false;
        ScrollTabsBy(-1);
    };
    scroller_->OnDownClick = [this](void*) {
        keepActiveTabVisible_ = false;
        ScrollTabsBy(1);
    };
}

// Cutting the back pointers first keeps a sheet destroyed later from calling RemovePage on a
// control that is half gone. The sheets are not deleted here.
TXPCustomPageControl::~TXPCustomPageControl() {
    destroying_ = true;
    for (TXPTabSheet* sheet : pages_) sheet->pageControl_ = nullptr;
    pages_.clear();
}

// Updates nest: the tab list and CalcLayout open their own inside that of InsertTab, and the
// scroller is worked out once, when the outermost one closes.
void TXPCustomPageControl::EndTabUpdate() {
    if (tabUpdateCount_ > 0) --tabUpdateCount_;
    if (tabUpdateCount_ == 0) UpdateScroller();
}

bool TXPCustomPageControl::CanShowTab(int index) {
    // The tab's line is taken as a page index here, as it always was.
    if (index < 0 || index >= PageCount()) return false;
    return pages_[static_cast<size_t>(index)]->Enabled();
}

// Without an OnChanging handler the change is allowed; a handler refuses it by setting its second
// argument to false.
bool TXPCustomPageControl::CanChange() {
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    return allow;
}

void TXPCustomPageControl::Change() {
    UpdateActivePage();
    if (OnChange) OnChange(this);
}

// Takes tabIndex_ as the truth and activates its sheet; an index outside the tab lines means no
// active page.
void TXPCustomPageControl::UpdateActivePage() {
    SetActivePage(tabIndex_ >= 0 && tabIndex_ < tabs_->Count() ? tabs_->Objects(tabIndex_) : nullptr);
}

// A sheet of another page control is ignored. If ChangeActivePage gave up because the focus could
// not leave the old sheet, activePage_ is not the wanted sheet, and the tab index stays as that
// method left it.
void TXPCustomPageControl::SetActivePage(TXPTabSheet* sheet) {
    if (sheet && sheet->pageControl_ != this) return;
    ChangeActivePage(sheet);
    if (!sheet)
        SetTabIndex(-1);
    else if (activePage_ == sheet)
        SetTabIndex(sheet->TabIndex());
}

// Negative values become -1, meaning no tab, and values past the end select the last tab.
// tabIndex_ is stored before SetActivePage because that method calls back here, where the equal
// index ends the recursion. OnChanging is not asked; a caller that allows a refusal calls
// CanChange first.
void TXPCustomPageControl::SetTabIndex(int index) {
    if (index < 0) index = -1;
    if (index >= tabs_->Count()) index = tabs_->Count() - 1;
    if (index == tabIndex_) return;
    tabIndex_ = index;
    SetActivePage(index < 0 ? nullptr : tabs_->Objects(index));
    EnsureActiveTabVisible();
    Change();
    PaintTabs();
}

// Swaps the visible sheet. Focus inside the old sheet first moves to that sheet itself; if it does
// not arrive there, the change is dropped and the tab index goes back to the old sheet.
void TXPCustomPageControl::ChangeActivePage(TXPTabSheet* sheet) {
    if (sheet == activePage_) return;
    TXPTabSheet* outgoing = activePage_;
    TCustomForm* form = GetParentForm();
    if (form && outgoing && form->ActiveControl() && outgoing->ContainsControl(form->ActiveControl())) {
        form->SetActiveControl(outgoing);
        if (form->ActiveControl() != outgoing) {
            SetTabIndex(outgoing->TabIndex());
            return;
        }
    }
    // The new sheet is shown before the old one is hidden, so the page area is not bare in between
    // and the focus has a visible sheet to go to.
    if (sheet) {
        sheet->BringToFront();
        sheet->SetVisible(true);
        if (form && outgoing && form->ActiveControl() == outgoing)
            form->SetActiveControl(sheet->CanFocus() ? static_cast<TWinControl*>(sheet) : this);
    }
    if (outgoing) outgoing->SetVisible(false);
    activePage_ = sheet;
    // A sheet that received the focus hands it on to its first control that is a tab stop.
    if (form && sheet && form->ActiveControl() == sheet) sheet->SelectNext(nullptr, true, true);
}

// Steps through the list from current, wrapping at the ends. For a sheet that is not listed the
// start is chosen so that the first step lands on page 0 going forward and on the last page going
// back. The starting sheet is tested last, so current itself comes back when it is the sole match,
// and null when nothing matches.
TXPTabSheet* TXPCustomPageControl::FindNextPage(TXPTabSheet* current, bool goForward, bool checkTabVisible) const {
    int count = PageCount();
    if (count == 0) return nullptr;
    auto it = std::find(pages_.begin(), pages_.end(), current);
    int start = it == pages_.end() ? (goForward ? count - 1 : 0) : static_cast<int>(it - pages_.begin());
    int i = start;
    do {
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        TXPTabSheet* sheet = pages_[static_cast<size_t>(i)];
        if (!checkTabVisible || sheet->TabVisible()) return sheet;
    } while (i != start);
    return nullptr;
}

// When no other tab is visible the search can come back to the active page; then OnChanging is not
// asked and nothing changes.
void TXPCustomPageControl::SelectNextPage(bool goForward) {
    TXPTabSheet* next = FindNextPage(activePage_, goForward, true);
    if (next && next != activePage_ && CanChange()) {
        SetTabIndex(next->TabIndex());
        Change();
    }
}

// pageControl_ must be set before UpdateTabShowing, which needs it to give the sheet its tab. The
// new sheet is not made active.
void TXPCustomPageControl::InsertPage(TXPTabSheet* sheet) {
    pages_.push_back(sheet);
    sheet->pageControl_ = this;
    sheet->SetAlign(alClient);
    sheet->SetVisible(false);
    sheet->UpdateTabShowing();
}

// The successor is looked up while the sheet is still in pages_, and it becomes the active page at
// the end. In design mode sheets with a hidden tab count too.
void TXPCustomPageControl::RemovePage(TXPTabSheet* sheet) {
    TXPTabSheet* next = FindNextPage(sheet, true, !IsDesigning());
    if (next == sheet) next = nullptr;
    // The tab goes while pageControl_ is still set, as SetTabShowing calls DeleteTab through it.
    sheet->SetTabShowing(false);
    sheet->pageControl_ = nullptr;
    pages_.erase(std::remove(pages_.begin(), pages_.end(), sheet), pages_.end());
    // Cleared so that ChangeActivePage does not treat the departing sheet as the outgoing page.
    if (activePage_ == sheet) activePage_ = nullptr;
    SetActivePage(next);
}

void TXPCustomPageControl::InsertTab(TXPTabSheet* sheet) {
    BeginTabUpdate();
    int at = sheet->TabIndex();
    tabs_->InsertObject(at, sheet->Caption(), sheet);
    // A tab put in at or before the active one pushes it to the right: with tabIndex_ 1 and a new
    // tab at 0, the active sheet is now at 2.
    if (activePage_ && tabIndex_ >= at) ++tabIndex_;
    EndTabUpdate();
    UpdateActivePage();
}

void TXPCustomPageControl::DeleteTab(TXPTabSheet* sheet, int index) {
    BeginTabUpdate();
    if (index >= 0 && index < tabs_->Count()) tabs_->Delete(index);
    if (sheet == activePage_) {
        // The tab that moves into the gap takes over, or else the new last one: when the third of
        // three tabs is active and deleted, min(2, 1) selects tab 1.
        SetTabIndex(std::min(index, tabs_->Count() - 1));
    } else if (index >= 0 && index < tabIndex_) {
        --tabIndex_;
    }
    EndTabUpdate();
    // Needed when the successor has the same index as the deleted active tab: SetTabIndex saw no
    // change and returned at once, so the new sheet is activated here.
    UpdateActivePage();
    if (tabs_->Count() == 0) Invalidate();
}

void TXPCustomPageControl::UpdateTab(TXPTabSheet* sheet) {
    int line = tabs_->IndexOfObject(sheet);
    if (line >= 0) tabs_->Put(line, sheet->Caption());
}

// The free notification makes the image list report its destruction to Notification, which drops
// the pointer. Without a handle no layout is made yet; WM_CREATE brings it later.
void TXPCustomPageControl::SetImages(TCustomImageList* images) {
    if (images == images_) return;
    if (images_) images_->RemoveFreeNotification(this);
    images_ = images;
    if (images_) images_->FreeNotification(this);
    if (HandleAllocated()) {
        CalcLayout();
        EnsureActiveTabVisible();
        Invalidate();
    }
}

void TXPCustomPageControl::Notification(TComponent* component, TOperation operation) {
    TXPDialogControl::Notification(component, operation);
    if (operation == opRemove && component == images_) SetImages(nullptr);
}

void TXPCustomPageControl::SetTabsVisible(bool v) {
    if (v == tabsVisible_) return;
    tabsVisible_ = v;
    CalcLayout();
    Invalidate();
}

void TXPCustomPageControl::SetBorderStyle(TBorderStyle v) {
    if (v == borderStyle_) return;
    borderStyle_ = v;
    CalcLayout();
    Invalidate();
}

void TXPCustomPageControl::SetTabPosition(TXPTabPosition v) {
    if (v == tabPosition_) return;
    tabPosition_ = v;
    CalcLayout();
    Invalidate();
}

// Measures the tabs and splits the client area into tab row and page area. Text is measured on the
// canvas, so the method does nothing until there is a handle. Realign at the end fits the sheets
// to the new pageRect_ through AdjustClientRect.
void TXPCustomPageControl::CalcLayout() {
    if (!HandleAllocated()) return;
    BeginTabUpdate();
    TRect client = ClientRect();
    pageRect_ = client;
    tabRowWidth_ = Width();
    tabRowHeight_ = 0;
    if (tabsVisible_) {
        TCanvas* c = Canvas();
        c->Font()->Assign(Font());
        // Sheets with a hidden tab are measured too, and the image height counts even for a sheet
        // without an image, which keeps the tabs equally high.
        for (TXPTabSheet* sheet : pages_) {
            int imageWidth = images_ && sheet->ImageIndex() >= 0 ? images_->Width() + 2 : 0;
            int imageHeight = images_ ? images_->Height() : 0;
            TSize extent = c->TextExtent(sheet->Caption());
            int h = std::max(extent.cy, imageHeight) + 4;
            // A slanted side is half + odd pixels wide, with 4 more to spare beside the text. A
            // caption 40 wide and 13 high without an image gives h 17, half 8, odd 1 and a width
            // of 40 + 2 * 13 = 66.
            int half = h / 2, odd = h - 2 * half;
            sheet->tabHeight_ = h;
            sheet->tabWidth_ = extent.cx + 2 * (half + odd + 4) + imageWidth;
            tabRowHeight_ = std::max(tabRowHeight_, h);
        }
        if (tabPosition_ == xtpTop)
            pageRect_.Top = client.Top + tabRowHeight_;
        else
            pageRect_.Bottom = client.Bottom - tabRowHeight_;
    }
    // Leaves one pixel on each side for the frame that Paint draws around pageRect_. A client area
    // of 289 by 193 with a 17-pixel row on top gives 1, 18, 288, 192.
    if (borderStyle_ == bsSingle)
        pageRect_ = {pageRect_.Left + 1, pageRect_.Top + 1, pageRect_.Right - 1, pageRect_.Bottom - 1};
    EndTabUpdate();
    Realign();
}

void TXPCustomPageControl::AdjustClientRect(TRect& rect) {
    if (HandleAllocated()) rect = pageRect_;
}

// Positions count from firstTab_, so the result changes with scrolling. A tab scrolled off to the
// left and an invalid index both give an empty rectangle.
TRect TXPCustomPageControl::GetTabRect(int index) {
    if (index < firstTab_ || index < 0 || index >= tabs_->Count()) return TRect{0, 0, 0, 0};
    int overlap = 1;
    if (tabs_->Count() > 0) {
        int h0 = tabs_->Objects(0)->TabHeight();
        // Neighbours share part of their slanted sides: at height 17 the overlap is (17 - 8) / 2 +
        // 2 = 6, so a first tab 66 wide covers 5 to 71 and the next begins at 65.
        overlap = (h0 - h0 / 2) / 2 + 2;
    }
    int x = 5, h = 0;
    for (int j = firstTab_; j < index; ++j) {
        h = std::max(h, tabs_->Objects(j)->TabHeight());
        x += tabs_->Objects(j)->TabWidth() - overlap;
    }
    TXPTabSheet* sheet = tabs_->Objects(index);
    h = std::max(h, sheet->TabHeight());
    if (tabPosition_ == xtpTop) return TRect{x, 0, x + sheet->TabWidth(), h};
    return TRect{x, Height() - h - 1, x + sheet->TabWidth(), Height() - 1};
}

// Where two tabs overlap, the one with the lower index is found.
int TXPCustomPageControl::IndexOfTabAt(int x, int y) {
    for (int i = 0; i < tabs_->Count(); ++i)
        if (Inside(GetTabRect(i), x, y)) return i;
    return -1;
}

// The leftmost pixel column of the row stands for the tab just scrolled off: with firstTab_ 2 a
// click there gives 1, and SetTabIndex then scrolls that tab into view. With nothing scrolled off
// the answer is -1.
int TXPCustomPageControl::TabAtPoint(int x, int y) {
    bool inRow = tabPosition_ == xtpTop ? y <= tabRowHeight_ : y >= Height() - tabRowHeight_;
    if (x == 0 && inRow) return firstTab_ - 1;
    return IndexOfTabAt(x, y);
}

int TXPCustomPageControl::AvailableTabWidth() { return scroller_->Visible() ? scroller_->Left() : Width(); }

void TXPCustomPageControl::UpdateScroller() {
    if (tabUpdateCount_ != 0) return;
    int remembered = firstTab_;
    // Measured from tab 0, the right edge of the last tab is the full length of the row. If that
    // is too long the remembered scroll position comes back; otherwise the row starts at tab 0.
    firstTab_ = 0;
    TRect last = tabs_->Count() > 0 ? GetTabRect(tabs_->Count() - 1) : TRect{0, 0, 0, 0};
    bool visible = last.Right > Width();
    scroller_->SetVisible(visible);
    if (visible)
        firstTab_ = remembered;
    else
        ScrollTabs(0);
    Realign();
    PaintTabs();
}

// GetTabRect depends on firstTab_, so the loops try out positions by changing the member itself,
// while first holds the result.
void TXPCustomPageControl::ScrollTabs(int first) {
    int last = tabs_->Count() - 1;
    int available = AvailableTabWidth();
    first = last < 0 ? 0 : std::clamp(first, 0, last);
    int old = firstTab_;
    if (keepActiveTabVisible_ && tabIndex_ >= 0 && firstTab_ > tabIndex_) {
        firstTab_ = tabIndex_;
    } else {
        firstTab_ = first;
        // Steps back while the last tab still fits, so that no needless gap stays at the right
        // end. With five tabs 66 wide, an overlap of 6 and 150 pixels available, asking for 4 ends
        // at 3, since from 2 the last tab would reach 191.
        while (firstTab_ > 0 && GetTabRect(last).Right <= available) {
            first = firstTab_;
            --firstTab_;
        }
        if (keepActiveTabVisible_ && tabIndex_ >= 0) {
            // Scrolls on until the right edge of the active tab lies before the limit or the last
            // tab has become the first.
            while (firstTab_ < last && GetTabRect(tabIndex_).Right >= available) {
                ++firstTab_;
                first = firstTab_;
            }
        }
        firstTab_ = first;
    }
    if (firstTab_ != old) PaintTabs();
}

void TXPCustomPageControl::EnsureActiveTabVisible() {
    keepActiveTabVisible_ = true;
    ScrollTabs(firstTab_);
    keepActiveTabVisible_ = false;
}

void TXPCustomPageControl::PaintTabs() {
    if (HandleAllocated() && tabsVisible_) Invalidate();
}

void TXPCustomPageControl::Paint() {
    TCanvas* c = Canvas();
    if (borderStyle_ == bsSingle) {
        c->Brush()->SetColor(Color());
        c->Pen()->SetColor(colors_->FrameColor());
        c->Rectangle(pageRect_.Left - 1, pageRect_.Top - 1, pageRect_.Right + 1, pageRect_.Bottom + 1);
    } else {
        c->Brush()->SetColor(Color());
        c->FillRect(ClientRect());
    }
    if (!tabsVisible_) return;
    TRect row = tabPosition_ == xtpTop ? TRect{0, 0, tabRowWidth_, tabRowHeight_}
                                       : TRect{0, Height() - tabRowHeight_, tabRowWidth_, Height()};
    // The clip confines the parent's background to the tab row, so the page area just painted is
    // not covered; RestoreDC lifts it again for the tabs.
    int saved = SaveDC(c->Handle());
    IntersectClipRect(c->Handle(), row.Left, row.Top, row.Right, row.Bottom);
    PaintParentBackground();
    RestoreDC(c->Handle(), saved);
    c->Pen()->SetColor(colors_->FrameColor());
    int lineY = tabPosition_ == xtpTop ? row.Bottom - 1 : row.Top;
    c->MoveTo(row.Left, lineY);
    c->LineTo(row.Right, lineY);
    // Drawing runs from high to low index, so a tab lies over its right neighbour, and the active
    // tab comes last, on top of both neighbours. With tabIndex_ -1 this loop draws the whole row.
    for (int i = tabs_->Count() - 1; i > tabIndex_; --i) DrawTab(i, tabs_->Objects(i), GetTabRect(i));
    for (int i = tabIndex_ - 1; i >= 0; --i) DrawTab(i, tabs_->Objects(i), GetTabRect(i));
    if (tabIndex_ >= 0) DrawTab(tabIndex_, tabs_->Objects(tabIndex_), GetTabRect(tabIndex_));
}

// A width of zero marks a tab that is scrolled off, and it is skipped.
void TXPCustomPageControl::DrawTab(int index, TXPTabSheet* sheet, TRect r) {
    if (index < 0 || index >= tabs_->Count() || r.Width() == 0) return;
    TCanvas* c = Canvas();
    TColor fill = index == tabIndex_ ? colors_->ActiveTabColor() : colors_->InactiveTabColor();
    c->Pen()->SetColor(colors_->TabFrameColor());
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(fill);
    // The corner points give slanted sides with a small bevel at the outer end: at height 17 the
    // left side of a top tab runs from (L, B) over (L + 7, T + 1) to (L + 9, T).
    int h = r.Height(), half = h / 2, odd = h % 2;
    int L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    if (tabPosition_ == xtpTop)
        c->Polygon({{L, B}, {L + half - 1, T + odd}, {L + half + odd, T}, {R - half - odd, T}, {R - half, T + odd},
                    {R - 1, B}});
    else
        c->Polygon({{L, T}, {L + half - 1, B - odd - 1}, {L + half + odd, B - 1}, {R - half - odd, B - 1},
                    {R - half, B - odd - 1}, {R - 1, T}});
    // Redraws the base edge in the tab's own fill colour, so that no frame line runs between the
    // tab and the page.
    c->Pen()->SetColor(fill);
    int y = tabPosition_ == xtpTop ? B : T;
    c->MoveTo(L + 1, y);
    c->LineTo(R - 1, y);
    DrawTabContent(index, sheet, TRect{L + half + odd, T, R - half - odd, B});
}

void TXPCustomPageControl::DrawTabContent(int index, TXPTabSheet* sheet, TRect r) {
    TCanvas* c = Canvas();
    if (images_ && sheet->ImageIndex() >= 0) {
        images_->Draw(c, r.Left, (r.Top + r.Bottom - images_->Height()) / 2, sheet->ImageIndex(), true);
        r.Left += images_->Width() + 2;
    }
    // A local copy carries the underline of the hot tab, so the control's own font stays as it is.
    TFont font;
    font.Assign(Font());
    if (index == hotTab_) font.SetStyle(TFontStyles{fsUnderline});
    HDC dc = c->Handle();
    HGDIOBJ old = SelectObject(dc, font.Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(index == tabIndex_ ? colors_->ActiveTextColor() : colors_->InactiveTextColor()));
    AnsiString text = tabs_->Strings(index);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The font has to leave the device context before the local TFont goes out of scope, because a
    // GDI font must not be deleted while it is selected.
    SelectObject(dc, old);
}

void TXPCustomPageControl::RedrawTabFace(int index) {
    if (index >= 0 && index < tabs_->Count()) Invalidate();
}

// Both the old and the new hot tab need a redraw; RedrawTabFace passes over the -1 that stands for
// none.
void TXPCustomPageControl::SetHotTab(int index) {
    if (index == hotTab_ || IsDesigning()) return;
    int old = hotTab_;
    hotTab_ = index;
    RedrawTabFace(old);
    RedrawTabFace(index);
}

void TXPCustomPageControl::Loaded() {
    TXPDialogControl::Loaded();
    CalcLayout();
}

void TXPCustomPageControl::Resize() {
    CalcLayout();
    TXPDialogControl::Resize();
}

// Asks for the arrow keys, which dialog handling would otherwise use to move the focus.
LRESULT TXPCustomPageControl::DialogCode() { return DLGC_WANTARROWS; }

void TXPCustomPageControl::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_CREATE:
            TXPDialogControl::WndProc(m);
            // CalcLayout did nothing before the handle existed, so the tabs are measured now.
            CalcLayout();
            return;
        case WM_SIZE:
        case WM_WINDOWPOSCHANGED: {
            TXPDialogControl::WndProc(m);
            // The constructor sets the bounds before it creates the scroller, so the pointer can
            // still be null here.
            if (scroller_) {
                int top = tabPosition_ == xtpTop ? 0 : Height() - scroller_->Height();
                scroller_->SetBounds(Width() - scroller_->Width(), top, scroller_->Width(), scroller_->Height());
            }
            return;
        }
        case WM_KEYDOWN:
            // SelectNextPage wraps round at the ends; these index tests stop the arrow keys at the
            // first and last tab. Ctrl+Tab below has no such test and goes round.
            if (m.WParam == VK_LEFT && tabIndex_ > 0)
                SelectNextPage(false);
            else if (m.WParam == VK_RIGHT && tabIndex_ < tabs_->Count() - 1)
                SelectNextPage(true);
            break;
        case CM_DIALOGKEY:
            if (m.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
                HWND focus = GetFocus();
                TWinControl* focused = FindVCLWindow(focus);
                // The key is taken just when the focus is on this control or inside it; Shift
                // reverses the direction.
                if (focused && (focused == this || ContainsControl(focused))) {
                    SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
                    m.Result = 1;
                    return;
                }
            }
            break;
        case CM_DIALOGCHAR:
            for (int i = 0; i < tabs_->Count(); ++i) {
                if (IsMnemonic(m.WParam, tabs_->Strings(i)) && CanShowTab(i) && CanFocus()) {
                    // The key counts as handled even if OnChanging then refuses the change.
                    m.Result = 1;
                    if (CanChange()) {
                        SetTabIndex(i);
                        Change();
                    }
                    return;
                }
            }
            break;
        case WM_LBUTTONDOWN: {
            TXPDialogControl::WndProc(m);
            int tab = TabAtPoint(MessageX(m), MessageY(m));
            if (tab >= 0) SetTabIndex(tab);
            if (TabStop() && CanFocus()) SetFocus();
            return;
        }
        case WM_MOUSEMOVE: SetHotTab(IndexOfTabAt(MessageX(m), MessageY(m))); break;
        case CM_MOUSELEAVE:
            // LParam is 0 when the mouse left this control itself and carries the child when it
            // left one of its children.
            if (m.LParam == 0) SetHotTab(-1);
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: PaintTabs(); break;
        case CM_FONTCHANGED:
            TXPDialogControl::WndProc(m);
            CalcLayout();
            EnsureActiveTabVisible();
            Invalidate();
            return;
        case CM_PARENTCOLORCHANGED: PaintTabs(); break;
        case CM_COLORCHANGED:
            TXPDialogControl::WndProc(m);
            // Brings colors_ in line when the control's colour was set directly.
            if (colors_ && colors_->Color() != Color()) colors_->SetColor(Color());
            Invalidate();
            return;
        case CM_ENABLEDCHANGED:
            TXPDialogControl::WndProc(m);
            Invalidate();
            NotifyControls(CM_ENABLEDCHANGED);
            return;
        case CM_CONTROLCHANGE: {
            auto* child = reinterpret_cast<TControl*>(m.WParam);
            // LParam 1 means a child is being inserted. A child other than the scroller or a sheet
            // is detached again before the exception is thrown.
            if (m.LParam == 1 && child && child != scroller_ && !dynamic_cast<TXPTabSheet*>(child)) {
                child->SetParent(nullptr);
                throw Exception(child->ClassName() + " can't be inserted into " + ClassName() + ".");
            }
            break;
        }
        default: break;
    }
    TXPDialogControl::WndProc(m);
}
