// Speed buttons and bitmap buttons.
#pragma once

#include "Controls.h"
#include "Forms.h"
#include "StdCtrls.h"

// Declares two buttons that carry a glyph: one drawn as a graphic control without a window, and
// one built on the push button. Both hold their bitmap in a unique_ptr and lend it out as a raw
// pointer. The appearance setters of TBitBtn written here store the value and then call
// Invalidate, so a change shows at the next paint. TSpeedButton keeps its pressed look in state_
// and its lasting down flag in down_, and mouse, message and paint overrides work on the control
// around them.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
// Plain enums put their names in the enclosing scope, so these share one set of names with
// TButtonState and must stay distinct from bsUp and the rest.
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// A button without a window (a graphic control), optionally in a group
// where one is down at a time (GroupIndex > 0), with a glyph.
class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v);
    bool Down() const { return down_; }
    void SetDown(bool v);
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    // The button keeps ownership. The pointer is borrowed and must not be deleted or kept beyond
    // the life of the button.
    TBitmap* Glyph() { return glyph_.get(); }
    void SetGlyph(TBitmap* bitmap);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int v);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout v);
    int Margin() const { return margin_; }
    void SetMargin(int v);
    int Spacing() const { return spacing_; }
    void SetSpacing(int v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    // The drawn state: up, down (pressed or Down), disabled, exclusive.
    TButtonState State() const { return state_; }
    bool MouseInControl() const { return mouseInControl_; }
    void Click() override;

protected:
    void WndProc(TMessage& message) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void Loaded() override;
    // Only stores the value; it asks for no repaint and leaves down_ as it was.
    void SetState(TButtonState state) { state_ = state; }

    TButtonState state_ = bsUp;

private:
    void UpdateExclusive();
    void UpdateTracking();
    bool allowAllUp_ = false;
    // Zero keeps the button out of a group, because grouping needs an index above 0.
    int groupIndex_ = 0;
    // Held apart from state_: Down() answers this field and State() answers the other, so
    // assigning one does not change the other.
    bool down_ = false;
    bool dragging_ = false;
    bool flat_ = false;
    // Freed together with the button. Being a unique_ptr, it also rules out copying the button.
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    bool transparent_ = true;
};

// A push button with a glyph and a kind that gives its caption and result.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);
    ~TBitBtn() override;
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind v);
    TBitmap* Glyph() { return glyph_.get(); }
    void SetGlyph(TBitmap* bitmap);
    int NumGlyphs() const { return numGlyphs_; }
    // Stores the count as given, with no range check, and then invalidates so that the glyph is
    // drawn again with it.
    void SetNumGlyphs(int v) {
        numGlyphs_ = v;
        Invalidate();
    }
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout v) {
        layout_ = v;
        Invalidate();
    }
    int Margin() const { return margin_; }
    void SetMargin(int v) {
        margin_ = v;
        Invalidate();
    }
    int Spacing() const { return spacing_; }
    void SetSpacing(int v) {
        spacing_ = v;
        Invalidate();
    }
    TButtonStyle Style() const { return style_; }
    void SetStyle(TButtonStyle v) { style_ = v; }
    void Click() override;

    // The caption and modal result of a kind ("&Close" answers no result and
    // closes the form).
    static AnsiString KindCaption(TBitBtnKind kind);
    // Static like KindCaption, so the result of a kind can be asked for without a button at hand.
    static TModalResult KindModalResult(TBitBtnKind kind);

protected:
    void PaintWindow(HDC dc) override;

private:
    TBitBtnKind kind_ = bkCustom;
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    TButtonStyle style_ = bsAutoDetect;
};
