// The in-place combo editors of the tree lists: the combo logic of the
// dialogs' combo box (XPCombo.h) on the in-place button edit, so that a
// drop-down or pick cell drops the control set's own list and completes
// typed text. Drawn in the classic look with plain arrow buttons; a second
// button can be shown left of the first.
#pragma once

#include "XPCombo.h"
#include "xpdxEdit.h"

class TXPDXPopupListBox : public TXPPopupListBox {
public:
    using TXPPopupListBox::TXPPopupListBox;
};

class TXPDXCustomComboBox : public TXPDXCustomButtonEdit, public TXPComboCore {
public:
    explicit TXPDXCustomComboBox(TComponent* owner);
    ~TXPDXCustomComboBox() override;

    // The column's items, sorting and case sensitivity, and its rows.
    void ApplySettings(const TdxInplaceEditSettings& settings) override;
    void SetEditingText(const WideString& text) override;
    void SetTextA(const AnsiString& text) override { ComboSetTextA(text); }
    void ButtonClick() override { ComboButtonClick(); }
    virtual void Button2Click() {}
    // Ctrl+Enter: the second button, whether it is shown or not.
    void ClickButton() override { button2_->Click(); }
    void Clear() override { ComboClear(); }
    void Paste() override { ComboPaste(); }
    void MoveCaret(int position) override;
    void ShowCaret() override;
    void HideCaret() override;
    void SelectAll() override;
    void PaintButton(TXPDXEditButton* button) override;
    TBitmap* Glyph(TXPDXEditButton*) override { return nullptr; }
    TRect GetTextRect() override;
    bool ShowButton2() const { return showButton2_; }
    void SetShowButton2(bool v);
    TXPDXEditButton* Button2() const { return button2_; }
    TNotifyEvent OnButton2Click;

    TWinControl* ComboControl() override { return this; }
    TXPEditCore& ComboEngine() override { return *this; }
    void ComboSetText(const AnsiString& text) override { TXPDXCustomButtonEdit::SetTextA(text); }
    void ComboChange() override { Change(); }
    void ComboClickButton() override { Button()->Click(); }
    void ComboClick() override { Click(); }
    void ComboInheritedKeyDown(WORD& key, TShiftState shift) override { TXPDXCustomButtonEdit::KeyDown(key, shift); }
    void ComboInheritedKeyPress(char& key) override { TXPDXCustomButtonEdit::KeyPress(key); }
    void ComboPlainKeyDown(WORD& key, TShiftState shift) override { TdxInplaceEdit::KeyDown(key, shift); }
    void ComboType(char& key) override { HandleKeyPress(key); }
    void ComboKeyDownFromList(WORD& key, TShiftState shift) override { KeyDown(key, shift); }
    void ComboKeyPressFromList(char& key) override { KeyPress(key); }
    bool ComboLoading() override { return IsLoading(); }
    TXPDropDownState& ComboDropState() override;
    TPoint DropPoint() override;
    TSize DropSize() override;
    DWORD SearchDelay() override { return 500; }
    bool AltArrowsReachEdit() override { return false; }

protected:
    void DrawText(const TRect& textRect, TColor background, TColor frame, TColor selectionText,
                  TColor selectionBackground, TColor textColor) override;
    void CreateWnd() override;
    void WndProc(TMessage& message) override;
    void KeyDown(WORD& key, TShiftState shift) override { ComboKeyDown(key, shift); }
    void KeyPress(char& key) override { ComboKeyPress(key); }
    void Click() override;
    TPopupMenu* GetPopupMenu() override;
    void SetTextInternal(const AnsiString& text) override;

private:
    bool showButton2_ = false;
    TXPDXEditButton* button2_ = nullptr;
};

class TXPDXCombobox : public TXPDXCustomComboBox {
public:
    using TXPDXCustomComboBox::TXPDXCustomComboBox;
};

// The tree list's drop-down and pick editors when its Unicode switch is on.
class TdxInplaceTreeListDropDownEditW : public TXPDXCombobox {
public:
    using TXPDXCombobox::TXPDXCombobox;
};

class TdxInplaceTreeListPickEditW : public TXPDXCombobox {
public:
    using TXPDXCombobox::TXPDXCombobox;
};

// The open list of the in-place combo editors, or nullptr.
TXPPopupListBox* OpenInplaceDropDownList();
