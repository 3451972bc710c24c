// The control set's page control: a list of sheets, one active sheet shown
// over the page area, a row of overlapping trapezoid tabs for the sheets
// whose tab is visible (with images, a hot-tracked tab and a two-button
// scroller when they do not fit), change and changing events and keyboard
// switching. Every wizard's pages are the sheets of one page control.
#pragma once

#include <functional>
#include <vector>

#include "ImgList.h"
#include "XPDialogControl.h"

class TXPCustomPageControl;
class TXPTabSheet;
class TXPUpDown;

// Places the tab row above or below the page area; bottom tabs are drawn with their narrow side
// down.
enum TXPTabPosition { xtpTop, xtpBottom };
using TTabChangingEvent = std::function<void(void* sender, bool& allowChange)>;

// The colours of one page control. Color mirrors the control's own Color and is kept equal from
// both sides. A new frame colour repaints the control; the tab and text colours do so just while
// the tabs are visible.
class TXPPageCtrlColors : public TPersistent {
public:
    explicit TXPPageCtrlColors(TXPCustomPageControl* owner);
    void Assign(const TPersistent* source) override;
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    TColor FrameColor() const { return frameColor_; }
    void SetFrameColor(TColor v);
    TColor TabFrameColor() const { return tabFrameColor_; }
    void SetTabFrameColor(TColor v) { SetTabColor(tabFrameColor_, v); }
    TColor ActiveTabColor() const { return activeTabColor_; }
    void SetActiveTabColor(TColor v) { SetTabColor(activeTabColor_, v); }
    TColor InactiveTabColor() const { return inactiveTabColor_; }
    void SetInactiveTabColor(TColor v) { SetTabColor(inactiveTabColor_, v); }
    TColor ActiveTextColor() const { return activeTextColor_; }
    void SetActiveTextColor(TColor v) { SetTabColor(activeTextColor_, v); }
    TColor InactiveTextColor() const { return inactiveTextColor_; }
    void SetInactiveTextColor(TColor v) { SetTabColor(inactiveTextColor_, v); }

private:
    void SetTabColor(TColor& field, TColor v);
    // Not owned: the page control holds this object in its colors_.
    TXPCustomPageControl* owner_;
    TColor color_ = clWindow;
    TColor frameColor_ = clBtnShadow;
    TColor tabFrameColor_ = clWindowFrame;
    TColor activeTabColor_ = clWindow;
    TColor inactiveTabColor_ = clBtnFace;
    TColor activeTextColor_ = clWindowText;
    TColor inactiveTextColor_ = clWindowText;
};

// The captions of the tabs that are showing, each with its sheet; every
// change runs inside a tab update of the page control.
class TXPTabStrings {
public:
    explicit TXPTabStrings(TXPCustomPageControl* owner) : owner_(owner) {}
    int Count() const { return static_cast<int>(lines_.size()); }
    // An index outside the lines makes at() throw; Objects behaves the same way.
    const AnsiString& Strings(int index) const { return lines_.at(static_cast<size_t>(index)).Caption; }
    TXPTabSheet* Objects(int index) const { return lines_.at(static_cast<size_t>(index)).Sheet; }
    int IndexOfObject(const TXPTabSheet* sheet) const;
    void InsertObject(int index, const AnsiString& caption, TXPTabSheet* sheet);
    void Delete(int index);
    void Put(int index, const AnsiString& caption);
    void Move(int from, int to);
    void Clear();

private:
    struct Line {
        AnsiString Caption;
        // Not owned; DeleteTab takes the line out when the sheet's tab goes.
        TXPTabSheet* Sheet;
    };
    // The control that owns this list through tabs_; changes call its update and layout methods.
    TXPCustomPageControl* owner_;
    // Kept in the order of the showing sheets in pages_, so a sheet's TabIndex() is also its line
    // number here.
    std::vector<Line> lines_;
};

// One page of the control, with a position among the sheets and another among the showing tabs;
// the two can differ once a tab is hidden. A sheet joins a control through SetPageControl, which
// SetParent uses as well, and leaves it when destroyed.
class TXPTabSheet : public TXPDialogControl {
public:
    explicit TXPTabSheet(TComponent* owner);
    ~TXPTabSheet() override;

    TXPCustomPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TXPCustomPageControl* control);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    // Position among the page control's sheets; -1 without one.
    int PageIndex() const;
    void SetPageIndex(int v);
    // Position among the sheets whose tab shows; -1 when its tab is hidden.
    int TabIndex() const;
    // This is the wish and TabShowing the fact: a sheet without a page control has no showing tab
    // even when marked visible.
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool v);
    bool TabShowing() const { return tabShowing_; }
    // Width and height come from the last CalcLayout and are 0 until the sheet has been measured.
    int TabWidth() const { return tabWidth_; }
    int TabHeight() const { return tabHeight_; }
    void SetParent(TWinControl* parent) override;

    TNotifyEvent OnHide;
    // OnShow and OnHide follow the sheet's Showing() state, reported by CM_SHOWINGCHANGED.
    TNotifyEvent OnShow;

protected:
    friend class TXPCustomPageControl;
    void WndProc(TMessage& message) override;
    // A sheet is opaque: it fills itself with its colour under its controls.
    void Paint() override;
    virtual void DoHide();
    virtual void DoShow();
    void UpdateTabShowing();
    void SetTabShowing(bool v);

private:
    // Set by InsertPage, cleared by RemovePage or by the control's destructor; not owned.
    TXPCustomPageControl* pageControl_ = nullptr;
    // A negative index means no image, and the tab reserves no width for one.
    int imageIndex_ = -1;
    bool tabVisible_ = true;
    // Changed through SetTabShowing, which adds or removes the tab line along with it.
    bool tabShowing_ = false;
    int tabWidth_ = 0;
    int tabHeight_ = 0;
};

// Holds the sheets, the tab lines, the selection and the scroll position. Callers select by sheet
// with SetActivePage or by tab with SetTabIndex, and either one updates the other. SelectNextPage
// asks OnChanging first; the two setters do not.
class TXPCustomPageControl : public TXPDialogControl {
public:
    explicit TXPCustomPageControl(TComponent* owner);
    ~TXPCustomPageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TXPTabSheet* GetPage(int index) const { return pages_.at(static_cast<size_t>(index)); }
    TXPTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TXPTabSheet* sheet);
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int index);
    TXPTabStrings& Tabs() { return *tabs_; }
    void SelectNextPage(bool goForward);
    TXPTabSheet* FindNextPage(TXPTabSheet* current, bool goForward, bool checkTabVisible) const;

    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    bool TabsVisible() const { return tabsVisible_; }
    void SetTabsVisible(bool v);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    TXPTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TXPTabPosition v);
    TXPPageCtrlColors* Colors() { return colors_.get(); }
    // Copies the values into the control's own object; the argument stays with the caller.
    void SetColors(const TXPPageCtrlColors* colors) { colors_->Assign(colors); }

    TRect PageRect() const { return pageRect_; }
    int TabRowWidth() const { return tabRowWidth_; }
    int TabRowHeight() const { return tabRowHeight_; }
    int FirstTab() const { return firstTab_; }
    int HotTab() const { return hotTab_; }
    TXPUpDown* Scroller() const { return scroller_; }
    TRect GetTabRect(int index);
    int IndexOfTabAt(int x, int y);
    int TabAtPoint(int x, int y);
    void ScrollTabs(int first);
    // The sum may fall outside the tabs, as ScrollTabs clamps it.
    void ScrollTabsBy(int delta) { ScrollTabs(firstTab_ + delta); }
    void EnsureActiveTabVisible();
    void Loaded() override;

    // Raised by Change after the active page has been brought in line with the tab index.
    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

protected:
    friend class TXPTabSheet;
    friend class TXPTabStrings;
    friend class TXPPageCtrlColors;
    void WndProc(TMessage& message) override;
    void Paint() override;
    void Resize() override;
    void AdjustClientRect(TRect& rect) override;
    void Notification(TComponent* component, TOperation operation) override;
    LRESULT DialogCode() override;
    virtual bool CanShowTab(int index);
    virtual void UpdateActivePage();
    virtual void DrawTab(int index, TXPTabSheet* sheet, TRect rect);
    virtual void DrawTabContent(int index, TXPTabSheet* sheet, TRect rect);
    virtual void Change();
    virtual bool CanChange();

    // Must be paired with EndTabUpdate: while the count is above zero, UpdateScroller returns
    // without doing anything.
    void BeginTabUpdate() { ++tabUpdateCount_; }
    void EndTabUpdate();
    void CalcLayout();
    void PaintTabs();
    void RedrawTabFace(int index);
    void SetHotTab(int index);
    void UpdateScroller();
    void InsertPage(TXPTabSheet* sheet);
    void RemovePage(TXPTabSheet* sheet);
    void InsertTab(TXPTabSheet* sheet);
    void DeleteTab(TXPTabSheet* sheet, int index);
    void UpdateTab(TXPTabSheet* sheet);
    void ChangeActivePage(TXPTabSheet* sheet);
    int AvailableTabWidth();

private:
    // Page order, including sheets whose tab is hidden. The destructor empties the list without
    // deleting the sheets.
    std::vector<TXPTabSheet*> pages_;
    TXPTabSheet* activePage_ = nullptr;
    TCustomImageList* images_ = nullptr;
    std::unique_ptr<TXPTabStrings> tabs_;
    // Counts tabs, not pages; -1 means that no tab is selected.
    int tabIndex_ = -1;
    // The area left for the sheets after the tab row and the frame are taken off.
    TRect pageRect_;
    int tabRowWidth_ = 0;
    int tabRowHeight_ = 0;
    // Created in the constructor and shown when the tabs need more than the control's width.
    TXPUpDown* scroller_ = nullptr;
    int tabUpdateCount_ = 0;
    // The leftmost tab drawn; tabs with a lower index are scrolled off.
    int firstTab_ = 0;
    // Makes ScrollTabs hold the active tab in view; EnsureActiveTabVisible turns it on for the
    // length of one call.
    bool keepActiveTabVisible_ = false;
    // The tab under the mouse, drawn underlined; -1 for none.
    int hotTab_ = -1;
    std::unique_ptr<TXPPageCtrlColors> colors_;
    bool tabsVisible_ = true;
    TBorderStyle borderStyle_ = bsSingle;
    TXPTabPosition tabPosition_ = xtpTop;
    // Tells a sheet's destructor not to call RemovePage any more.
    bool destroying_ = false;
};

class TXPPageControl : public TXPCustomPageControl {
public:
    using TXPCustomPageControl::TXPCustomPageControl;
};
