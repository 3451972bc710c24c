// Two small controls of the control set: TXPUpDown, a pair of arrow buttons
// with auto-repeat (the page control scrolls its tabs with one), and
// TXPSplitter, the class library's splitter with the control set's colours
// and an optional dotted grip.
#pragma once

#include "ExtCtrls.h"
#include "XPDialogControl.h"

enum TUpDownKind { udkHorizontal, udkVertical };

class TXPUpDown : public TXPDialogControl {
public:
    explicit TXPUpDown(TComponent* owner);
    ~TXPUpDown() override;

    TUpDownKind Kind() const { return kind_; }
    void SetKind(TUpDownKind v);
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    // The two buttons' rectangles (first: left or top, the "up" button).
    TRect FirstButtonRect();
    TRect SecondButtonRect();
    bool FirstPressed() const { return firstPressed_; }
    bool SecondPressed() const { return secondPressed_; }
    void Click() override;

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    void WndProc(TMessage& message) override;
    void Paint() override;
    virtual void UpClick();
    virtual void DownClick();
    virtual void DrawButton(TRect rect, bool pressed, bool hot, bool first);

private:
    void ResetSize();
    void UpdateHot(int x, int y);
    void TimerTick();
    bool firstPressed_ = false, firstHot_ = false, secondPressed_ = false, secondHot_ = false;
    bool mouseInside_ = false, held_ = false, pressOnFirst_ = false;
    TUpDownKind kind_ = udkHorizontal;
    TTimer* timer_ = nullptr;
    bool flat_ = false;
};

class TXPSplitter : public TSplitter {
public:
    explicit TXPSplitter(TComponent* owner);
    bool DrawNotch() const { return drawNotch_; }
    void SetDrawNotch(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool UseDefaultColor() const { return useDefaultColor_; }
    void SetUseDefaultColor(bool v);

protected:
    void Paint() override;

private:
    bool drawNotch_ = false;
    bool transparent_ = true;
    bool useDefaultColor_ = true;
};
