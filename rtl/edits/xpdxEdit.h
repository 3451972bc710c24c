// In-place editors for the tree lists that carry the control set's own
// editing engine (XPEdits2.h), so that a cell is edited as wide text with
// the caret, selection, keys, clipboard, undo and context menu of the
// dialogs' edit boxes.
//
// A tree list with EnableUnicodeSupport on creates TdxInplaceTreeListTextEditW
// for its text columns and the combo editors of XPDXCombo.h for its pick and
// drop-down columns (registered by XPDXEditInitialize, which also puts
// the natural order into the tree lists' node sort). The editors always
// draw in the classic look: no frame, a margin of 1 pixel.
#pragma once

#include <memory>

#include "XPEdits2.h"
#include "dxInplace.h"

class TCustomXPDXEdit : public TdxInplaceEdit, public TXPEditCore {
public:
    explicit TCustomXPDXEdit(TComponent* owner);
    ~TCustomXPDXEdit() override;

    WideString GetEditingText() override { return WideText(); }
    void SetEditingText(const WideString& text) override;
    // Whether the text changed since the tree list gave it (the change
    // notification sets the flag, SetModified(false) and loading clear it).
    bool GetModified() override { return modified_; }
    void SetModified(bool value) override { modified_ = value; }
    bool IsTextEditor() override { return true; }
    void SelectAll() override;
    void ApplySettings(const TdxInplaceEditSettings& settings) override;
    // The plain value: no letter case, no password mask, no extra indent,
    // no end ellipsis.
    bool DrawCellValue(HDC dc, const TRect& rect, bool selected, TdxEditViewData& view) override;
    // The writer of Text (ANSI): the text, then undo is cleared.
    void SetTextA(const AnsiString& text) override;
    void Loaded() override;

    TBorderStyle BorderStyle() const { return EditBorderStyle(); }
    void SetBorderStyle(TBorderStyle style);
    // The editor's own change event, fired with the column's OnChange.
    TNotifyEvent OnEditChange;
    TCanvas* Canvas() { return canvas_.get(); }

protected:
    void Change() override;
    virtual void Paint();
    void WndProc(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void PaintWindow(HDC dc) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    TPopupMenu* GetPopupMenu() override;
    AnsiString GetText() const override { return GetTextA(); }
    void SetTextInternal(const AnsiString& text) override;

    HWND CoreHandle() override { return WindowHandle(); }
    TCanvas* CoreCanvas() override { return canvas_.get(); }
    bool CoreFocused() override { return Focused(); }
    TRect CoreClientRect() override { return ClientRect(); }
    void CoreInvalidate() override { Invalidate(); }
    void CoreTextChanged() override { Perform(CM_TEXTCHANGED, 0, 0); }
    void CoreChange() override { Change(); }
    void CoreSetCursor(TCursor cursor) override { SetCursor(cursor); }
    bool CoreDesigning() override { return IsDesigning(); }
    TPoint CoreCursorPoint() override;

private:
    std::unique_ptr<TControlCanvas> canvas_;
    bool modified_ = false;
};

class TXPDXEdit : public TCustomXPDXEdit {
public:
    using TCustomXPDXEdit::TCustomXPDXEdit;
};

class TXPDXCustomButtonEdit;

// The in-place editor's button: the edit button, painted by its editor.
class TXPDXEditButton : public TXPEditButton {
public:
    using TXPEditButton::TXPEditButton;

protected:
    void Paint() override;
};

// The in-place editor with a button at its right edge: a click on it or
// Ctrl+Enter runs OnButtonClick, or ButtonClick when none is assigned.
// Drawn in the classic look like the rest of the in-place editors.
class TXPDXCustomButtonEdit : public TCustomXPDXEdit {
public:
    explicit TXPDXCustomButtonEdit(TComponent* owner);

    bool ShowButton() const { return showButton_; }
    void SetShowButton(bool v);
    TXPDXEditButton* Button() const { return button_; }
    TRect GetButtonRect() override;
    TRect GetTextRect() override;
    int AutoWidth() override;
    virtual void PaintButton(TXPDXEditButton* button);
    virtual void PaintGlyph(TXPDXEditButton* button, const TRect& rect);
    virtual bool ButtonVisible(TXPDXEditButton* button, bool show);
    virtual void ButtonClick() {}
    virtual void ClickButton();
    virtual void UpdateButton();
    // The ellipsis unless a descendant draws another.
    virtual TBitmap* Glyph(TXPDXEditButton* button);

    // Sender: the button.
    TNotifyEvent OnButtonClick;

protected:
    void Paint() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void WndProc(TMessage& message) override;
    // Gives a button the click action of this editor.
    void WireButton(TXPDXEditButton* button, std::function<void()> action);

private:
    bool showButton_ = true;
    TXPDXEditButton* button_ = nullptr;
};

// The tree list's text editor when its Unicode switch is on.
class TdxInplaceTreeListTextEditW : public TXPDXEdit {
public:
    using TXPDXEdit::TXPDXEdit;
};

// Registers the editors with the tree lists of this module and puts the
// natural order into their node sort (at load, and again when called).
void XPDXEditInitialize();
