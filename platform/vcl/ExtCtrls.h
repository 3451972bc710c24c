// Panels, bevels, images, splitters and timers.
#pragma once

#include "Controls.h"
#include "Forms.h"
#include "Graphics.h"

// A container with a bevelled frame and a centred caption.
class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TVerticalAlignment VerticalAlignment() const { return verticalAlignment_; }
    void SetVerticalAlignment(TVerticalAlignment v);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut v);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool v) { fullRepaint_ = v; }
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool v);
    bool Locked() const { return locked_; }
    void SetLocked(bool v) { locked_ = v; }

protected:
    void WndProc(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    void AdjustClientRect(TRect& rect) override;
    void Paint() override;

private:
    TAlignment alignment_ = taCenter;
    TVerticalAlignment verticalAlignment_ = taVerticalCenter;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    TBorderStyle borderStyle_ = bsNone;
    bool fullRepaint_ = true;
    bool showCaption_ = true;
    bool locked_ = false;
};

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
};

// Draws a bevelled box, frame or line (a graphic control).
enum TBevelStyle { bsLowered, bsRaised };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* owner);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape v);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle v);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// Shows a picture (a graphic control).
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    TPicture* Picture() { return picture_.get(); }
    void SetPicture(TPicture* picture) { picture_->Assign(picture); }
    bool Center() const { return center_; }
    void SetCenter(bool v);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool IncrementalDisplay() const { return false; }
    // The rectangle the picture is drawn into.
    TRect DestRect();
    void AdjustSize() override;

protected:
    void Paint() override;

private:
    void PictureChanged();
    std::unique_ptr<TPicture> picture_;
    bool center_ = false;
    bool stretch_ = false;
    bool proportional_ = false;
    bool transparent_ = false;
};

// A painted area whose OnPaint draws on its canvas.
class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* owner);
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

// Drag bar between aligned controls: dragging it resizes the control
// aligned before it (on the same side).
enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
using TCanResizeSplitterEvent = std::function<void(void* sender, int& newSize, bool& accept)>;

class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* owner);
    ~TSplitter() override;

    bool AutoSnap() const { return autoSnap_; }
    void SetAutoSnap(bool v) { autoSnap_ = v; }
    bool Beveled() const { return beveled_; }
    void SetBeveled(bool v);
    int MinSize() const { return minSize_; }
    void SetMinSize(int v) { minSize_ = v; }
    TResizeStyle ResizeStyle() const { return resizeStyle_; }
    void SetResizeStyle(TResizeStyle v) { resizeStyle_ = v; }
    // The control being resized (found on mouse down), or nullptr.
    TControl* ResizeControl() const { return control_; }

    TCanResizeSplitterEvent OnCanResize;
    TNotifyEvent OnMoved;
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void RequestAlign() override;
    virtual bool CanResize(int& newSize);
    virtual bool DoCanResize(int& newSize);
    virtual void StopSizing();
    TControl* FindControl();

private:
    void CalcSplitSize(int x, int y, int& newSize, int& split);
    void UpdateControlSize();
    bool autoSnap_ = true;
    bool beveled_ = false;
    int minSize_ = 30;
    TResizeStyle resizeStyle_ = rsPattern;
    TControl* control_ = nullptr;
    TPoint downPos_;
    int split_ = 0;
    int newSize_ = 0;
    int oldSize_ = 0;
    int maxSize_ = 0;
    bool sizing_ = false;
};

// A timer: OnTimer every Interval milliseconds of the window world's clock
// while Enabled (WM_TIMER on a hidden window of the module). It runs from the
// first change of Enabled, Interval or SetOnTimer (or from Loaded when a
// form builds it).
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    UINT Interval() const { return interval_; }
    void SetInterval(UINT v);
    TNotifyEvent OnTimer;
    void SetOnTimer(TNotifyEvent handler);

    void Loaded() override;

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    bool enabled_ = true;
    UINT interval_ = 1000;
    HWND window_ = nullptr;
    bool running_ = false;
};

// A hidden window of the module whose messages go to the method (the
// original's AllocateHWnd); DeallocateHWnd frees it.
HWND AllocateHWnd(TWndMethod method);
void DeallocateHWnd(HWND window);
