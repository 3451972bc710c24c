// The owner-drawn buttons of the control set: the push button TXPBitBtn
// (glyph, standard kinds), the check box TXPCheckBox and the radio button
// TXPRadioButton. They track mouse and keyboard themselves.
#pragma once

#include <memory>

#include "Buttons.h"
#include "Forms.h"
#include "XPDialogControl.h"

enum TXPButtonStyle { xpbsOffice, xpbsWindows };

// The glyph resource name of a button kind ("BBOK" ... "BBALL"; "" for custom)
// and its glyph: two 16 x 16 cells (normal, disabled), drawn once per library
// and kept; nullptr for custom.
const char* KindGlyphName(TBitBtnKind kind);
TBitmap* KindGlyph(TBitBtnKind kind);

// Shared base of the push button, check box and radio button: it holds the press and hover flags,
// and each concrete class turns them into a picture number through GetDrawState. A click reaches
// the subclasses through DoClick.
class TWinXPCustomButtonControl : public TXPDialogControl {
public:
    explicit TWinXPCustomButtonControl(TComponent* owner);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    // Drawn pressed now.
    bool Down() const { return down_; }
    bool MouseInControl() const { return mouseIn_; }

protected:
    void WndProc(TMessage& message) override;
    // Going through this virtual lets a class answer user clicks apart from the public Click.
    // TXPRadioButton depends on that, since its own Click is empty.
    virtual void DoClick() { Click(); }
    virtual void MouseDownAt(int x, int y);
    virtual void MouseMoveAt(int x, int y);
    virtual void MouseUpAt(int x, int y);
    // Gets the flags as arguments instead of reading the fields, so an override can be asked about
    // any combination. DrawState passes the live ones.
    virtual int GetDrawState(bool enabled, bool down, bool hot) = 0;
    int DrawState() { return GetDrawState(Enabled(), down_, mouseIn_); }
    // The visual styles' button element over the theme's parent background.
    void DrawThemedPart(HDC dc, const TRect& rect, int part, int state);

    bool mouseDown_ = false;
    bool keyPressed_ = false;
    // Kept apart from mouseDown_ and keyPressed_, which record the source of a press: Down and
    // DrawState read down_ alone, so it must be kept up to date whenever the look changes.
    bool down_ = false;
    bool mouseIn_ = false;

private:
    bool wordWrap_ = false;
};

// The push button without a glyph. Painting is split into virtual steps (face, content, caption)
// so that a subclass can replace one and keep the others.
class TWinXPCustomButton : public TWinXPCustomButtonControl {
public:
    explicit TWinXPCustomButton(TComponent* owner);
    ~TWinXPCustomButton() override;

    bool Cancel() const { return cancel_; }
    void SetCancel(bool v);
    bool Default() const { return default_; }
    void SetDefault(bool v);
    TModalResult ModalResult() const { return modalResult_; }
    // Only stores the value, with no call to repaint.
    void SetModalResult(TModalResult v) { modalResult_ = v; }
    TXPButtonStyle Style() const { return style_; }
    void SetStyle(TXPButtonStyle v);
    // Drawn as the form's default button now.
    bool Active() const { return active_; }
    TColor HotColor() const { return hotColor_; }
    void SetHotColor(TColor v) { SetColorField(hotColor_, v); }
    TColor PressedColor() const { return pressedColor_; }
    void SetPressedColor(TColor v) { SetColorField(pressedColor_, v); }
    TColor HotFrameColor() const { return hotFrameColor_; }
    void SetHotFrameColor(TColor v) { SetColorField(hotFrameColor_, v); }
    TColor FrameColor() const { return frameColor_; }
    void SetFrameColor(TColor v) { SetColorField(frameColor_, v); }
    void Click() override;

protected:
    void WndProc(TMessage& message) override;
    void CreateWnd() override;
    void Paint() override;
    LRESULT DialogCode() override;
    int GetDrawState(bool enabled, bool down, bool hot) override;
    // A hook for subclasses; this class answers true.
    virtual bool PressedOffset() { return true; }
    virtual void DrawCaption(TRect rect, TColor color);
    // The step TXPCustomBitBtn overrides to draw its own content. Rectangle and colour come from
    // the caller, so an override need not work out the state colours again.
    virtual void DrawContent(TRect rect, TColor color);
    virtual void DrawButtonFace(TColor color, TRect rect, bool drawContent, bool hot, bool down, bool enabled);

private:
    // Common setter of the four colours. The field comes by reference, so each public setter only
    // names the member it changes.
    void SetColorField(TColor& field, TColor v);
    void UpdateActive(TControl* focused);
    bool cancel_ = false;
    bool default_ = false;
    TModalResult modalResult_ = mrNone;
    TXPButtonStyle style_ = xpbsWindows;
    // Separate from default_: that one is the property as set, this one is whether the button is
    // drawn as default at the moment, which can differ between the two.
    bool active_ = false;
    // TColor holds blue in the high byte, so 0xD2BDB6 means red 0xB6, green 0xBD, blue 0xD2.
    // TXPUpDown::DrawButton repeats this value and the next two as literals for its flat look, so
    // a change here does not carry over to it.
    TColor hotColor_ = 0xD2BDB6;
    TColor pressedColor_ = 0xB59285;
    TColor hotFrameColor_ = 0x6A240A;
    // A system colour that follows the user's scheme, unlike the three fixed values above.
    TColor frameColor_ = clWindowFrame;
};

class TXPCustomBitBtn : public TWinXPCustomButton {
public:
    explicit TXPCustomBitBtn(TComponent* owner);
    ~TXPCustomBitBtn() override;

    // The button keeps ownership through glyph_; callers must not delete the result or hold it
    // longer than the button lives.
    TBitmap* Glyph() { return glyph_.get(); }
    void SetGlyph(TBitmap* bitmap);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout v);
    int Margin() const { return margin_; }
    void SetMargin(int v);
    int Spacing() const { return spacing_; }
    void SetSpacing(int v);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int v);
    // The stored kind reads custom once the result, default, cancel or glyph
    // no longer match it.
    TBitBtnKind Kind() const;
    void SetKind(TBitBtnKind v);
    bool MultilineCaption() const { return WordWrap(); }
    // Another name for WordWrap with no field of its own, so the two properties cannot disagree.
    void SetMultilineCaption(bool v) { SetWordWrap(v); }
    void Click() override;

protected:
    void DrawContent(TRect rect, TColor color) override;
    // The glyph cell for the state: disabled 1, pressed 2, else 0 (0 when
    // the glyph has fewer cells).
    int GlyphIndex() const;

private:
    void GlyphChanged();
    std::unique_ptr<TBitmap> glyph_;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    int numGlyphs_ = 1;
    TBitBtnKind kind_ = bkCustom;
    bool glyphModified_ = false;
};

class TXPBitBtn : public TXPCustomBitBtn {
public:
    using TXPCustomBitBtn::TXPCustomBitBtn;
};

enum TXPCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// Common part of check box and radio button. Subclasses decide how the checked value is stored and
// changed, and supply the picture numbers, frame flags, skin name and theme part that differ
// between them.
class TXPCheckControl : public TWinXPCustomButtonControl {
public:
    explicit TXPCheckControl(TComponent* owner);
    TLeftRight Alignment() const { return alignment_; }
    void SetAlignment(TLeftRight v);
    bool DrawFocusRect() const { return drawFocusRect_; }
    void SetDrawFocusRect(bool v);
    bool Checked() { return GetChecked(); }
    void SetChecked(bool v) { SetCheckedValue(v); }

    // Test driver verb "checked": answers "1" or "0" (the result dialog
    // tests of the Layout loader read a check box of another module).
    bool DriverCommand(TDriverCommand& command) override;

protected:
    void WndProc(TMessage& message) override;
    void Paint() override;
    void CreateWnd() override;
    // This and the hooks below are pure virtual, so the constructor of this class must not call
    // them, directly or through Checked and SetChecked.
    virtual bool GetChecked() = 0;
    virtual void SetCheckedValue(bool v) = 0;
    virtual void Toggle() = 0;
    virtual int FirstState() = 0;
    virtual UINT FrameControlFlags() = 0;
    virtual const char* SkinName() = 0;
    virtual int ThemePart() = 0;

private:
    TLeftRight alignment_ = lrRight;
    bool drawFocusRect_ = true;
};

class TXPCheckBox : public TXPCheckControl {
public:
    explicit TXPCheckBox(TComponent* owner);
    bool AllowGrayed() const { return allowGrayed_; }
    // Only stores the flag: a box already in cbGrayed stays there until its state is next set.
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    TXPCheckBoxState State() const { return state_; }
    void SetState(TXPCheckBoxState v);
    void Click() override;

protected:
    // cbGrayed reads as not checked, so callers that must tell it from cbUnchecked need State.
    bool GetChecked() override { return state_ == cbChecked; }
    // Cannot produce cbGrayed. Copying a grayed box through Checked and SetChecked therefore gives
    // false and then cbUnchecked; use State and SetState to keep all three values.
    void SetCheckedValue(bool v) override { SetState(v ? cbChecked : cbUnchecked); }
    void Toggle() override;
    int FirstState() override { return 15; }
    UINT FrameControlFlags() override;
    const char* SkinName() override { return "XPCHECKBOX"; }
    int ThemePart() override { return 3; }
    int GetDrawState(bool enabled, bool down, bool hot) override;

private:
    bool allowGrayed_ = false;
    TXPCheckBoxState state_ = cbUnchecked;
    bool inClick_ = false;
    bool clicksDisabled_ = false;
};

class TXPRadioButton : public TXPCheckControl {
public:
    explicit TXPRadioButton(TComponent* owner);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v);
    // Does nothing, so calling Click from code neither checks the button nor raises an event here;
    // user clicks take the DoClick override instead.
    void Click() override {}
    void Loaded() override;

protected:
    void WndProc(TMessage& message) override;
    void DoClick() override;
    bool GetChecked() override { return checked_; }
    void SetCheckedValue(bool v) override;
    // Sets true whatever the present value, so repeating it never clears the button, unlike a
    // check box.
    void Toggle() override { SetCheckedValue(true); }
    int FirstState() override { return 7; }
    UINT FrameControlFlags() override;
    const char* SkinName() override { return "XPRADIOBUTTON"; }
    int ThemePart() override { return 2; }
    int GetDrawState(bool enabled, bool down, bool hot) override;

private:
    void UncheckGroupMates();
    bool checked_ = false;
    // Every radio button starts with index 0; separate groups need distinct values set through
    // SetGroupIndex.
    int groupIndex_ = 0;
};
