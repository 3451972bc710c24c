// Standard controls the forms place: labels and a plain push button.
//
// The system's own forms draw their inputs with the control set; these are
// the class library's stock pieces that the forms and the tests use.
#pragma once

#include "Controls.h"
#include "Forms.h"

// A text on the parent's canvas (no window). Its mnemonic ("&x") moves the
// focus to FocusControl.
class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    bool Transparent() const { return !controlStyle_.Contains(csOpaque); }
    void SetTransparent(bool v);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* control);
    void SetAutoSize(bool autoSize) override;
    void AdjustSize() override;

protected:
    void WndProc(TMessage& message) override;
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;
    // Draws (or, with DT_CALCRECT, measures) the caption in rect.
    virtual void DoDrawText(TRect& rect, UINT flags);
    virtual AnsiString GetLabelText() const { return Caption(); }

private:
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
};

// A push button: Click on mouse release over it, on Space, on Enter when it
// is the form's default button and on Escape when it is the cancel button.
// Its ModalResult ends the form's modal run.
class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* owner);
};

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* owner);
    ~TButton() override;

    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v);
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult v) { modalResult_ = v; }
    // Drawn pressed (mouse held on it or Space held).
    bool Pressed() const { return pressed_; }
    void Click() override;

protected:
    void WndProc(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    LRESULT DialogCode() override;
    void PaintWindow(HDC dc) override;

private:
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
    bool pressed_ = false;
    bool spaceDown_ = false;
};

// The result a modal run of the form answers when nobody answers it: the
// modal result of the default button when the form has one with a result,
// else mrOk.
TModalResult DefaultModalResult(TCustomForm* form);
