// The control set's scroll bar: arrows, track and thumb drawn in the three
// looks, mouse and keys, repetition while an arrow or the track is held
// (a step at once, after 200 ms one every 30 ms), OnChange and OnScroll.
#pragma once

#include <functional>

#include "ExtCtrls.h"
#include "XPControls.h"

// Parts of a bar.
enum TXPScrollPart : uint8_t { spNone, spFirstArrow, spPageBefore, spThumb, spPageAfter, spSecondArrow };
// Scroll codes in the platform's order.
enum TXPScrollCode : uint8_t {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};
using TXPScrollEvent = std::function<void(void* sender, TXPScrollCode code, int& position)>;

class TCustomXPScrollBar : public TXPCustomControl {
public:
    explicit TCustomXPScrollBar(TComponent* owner);
    ~TCustomXPScrollBar() override;

    void SetParams(int position, int min, int max);
    int Position() const { return position_; }
    void SetPosition(int position) { SetParams(position, min_, max_); }
    int Min() const { return min_; }
    int Max() const { return max_; }
    int LastPosition() const { return max_ - pageSize_ + 1; }
    int PageSize() const { return pageSize_; }
    void SetPageSize(int size);
    uint16_t SmallChange() const { return smallChange_; }
    void SetSmallChange(uint16_t v) { smallChange_ = v; }
    uint16_t LargeChange() const { return largeChange_; }
    void SetLargeChange(uint16_t v) { largeChange_ = v; }
    bool Vertical() const { return vertical_; }
    void SetVertical(bool v);
    bool Embedded() const { return embedded_; }
    void SetEmbedded(bool v);
    int ArrowSize() const { return arrowSize_; }
    int ThumbLength() const { return thumbLength_; }
    TXPScrollPart HotPart() const { return hot_; }
    TXPScrollPart PressedPart() const { return pressed_; }
    // The repeat timer (interval and state, for tests).
    TTimer* RepeatTimer() const { return timer_; }

    void Scroll(TXPScrollCode code);
    TRect FirstArrowRect();
    TRect SecondArrowRect();
    TRect ThumbRect();
    TRect PageBeforeRect();
    TRect PageAfterRect();
    TRect GripperRect();
    void SetBounds(int left, int top, int width, int height) override;

    TNotifyEvent OnChange;
    TXPScrollEvent OnScroll;

protected:
    virtual bool AlwaysOwnDrawing() { return false; }
    virtual void DrawTrack(const TRect& r, int state);
    virtual void DrawArrow(const TRect& r, int state, bool first, int glyphRow);
    virtual void DrawThumb(const TRect& r, int state);
    virtual void Change();
    void Paint() override;
    void WndProc(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void RequestAlign() override;

private:
    int Length();
    int Thickness();
    TRect PartRect(TXPScrollPart part);
    int StateOf(TXPScrollPart part);
    void UpdateArrowSize();
    void UpdateHot(const TPoint& p);
    TXPScrollPart PartAt(const TPoint& p, bool withThumb);
    int Along(const TPoint& p) const { return vertical_ ? p.Y : p.X; }

    bool vertical_ = false;
    uint16_t largeChange_ = 1;
    int max_ = 100;
    int min_ = 0;
    int pageSize_ = 0;
    int position_ = 0;
    uint16_t smallChange_ = 1;
    bool embedded_ = false;
    TXPScrollPart hot_ = spNone;
    TXPScrollPart pressed_ = spNone;
    int dragOffset_ = 0;
    int thumbLength_ = 0;
    TTimer* timer_ = nullptr;
    TXPScrollCode repeatCode_ = scLineUp;
    int arrowSize_ = 0;
};

class TXPScrollBar : public TCustomXPScrollBar {
public:
    using TCustomXPScrollBar::TCustomXPScrollBar;
};

// The bar a list control scrolls its rows with: part of owner (embedded, no
// tab stop), a row a step, along owner's right edge, hidden until the rows
// overflow. What a move does (OnChange) is the owner's.
TXPScrollBar* CreateRowScrollBar(TWinControl* owner);
