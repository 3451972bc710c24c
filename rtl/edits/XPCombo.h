// The control set's combo box: the button edit with a drop-down list (a
// list box floating as a tool window below it while open), completion of
// typed text, and stepping through the items by keys and wheel. An open
// list closes on a pick, Escape, a click outside it, the application
// losing activation, or the combo box losing the focus.
#pragma once

#include <functional>

#include "XPEdits2.h"
#include "XPLists.h"

class TXPComboCore;
class TXPCustomComboBox;

enum TXPComboBoxStyle : uint8_t { xcsDropDown, xcsSimple, xcsDropDownList, xcsOwnerDrawFixed };

// The open list of one family of combo boxes and the hooks that serve it:
// the dialogs' combo boxes and the in-place combo editors keep one each.
struct TXPDropDownState {
    class TXPPopupListBox* List = nullptr;
    HHOOK MouseHook = nullptr;
    HHOOK AppHook = nullptr;
};

class TXPPopupListBox : public TCustomXPListBox {
public:
    TXPPopupListBox(TXPComboCore* combo, TComponent* owner);
    // The list of a dialog's combo box, owned by it.
    explicit TXPPopupListBox(TXPCustomComboBox* combo);
    TXPComboCore* Combo() const { return combo_; }
    // Closes the list; accepting takes the picked row's text.
    void CloseUp(bool accept);
    void Click() override;
    // The focus stays with the combo box while the list is used.
    bool CanFocus() override { return false; }

protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    // The combo box shows the first item added.
    void FirstItemCurrent() override;

private:
    TXPComboCore* combo_;
    bool closing_ = false;
};

// What every combo box does with its drop-down list, whatever edit it is
// built on: the items and the current one, the styles, opening, placing
// and closing the list, completion of typed text, and stepping through the
// items by keys and wheel. The edit it is mixed into supplies the engine,
// the window and the few steps that differ (the Combo* hooks).
class TXPComboCore {
public:
    TXPComboCore() = default;
    virtual ~TXPComboCore() = default;
    TXPComboCore(const TXPComboCore&) = delete;
    TXPComboCore& operator=(const TXPComboCore&) = delete;

    TXPListBoxStrings* Items() const { return list_->Items(); }
    int ItemIndex() const { return list_->ItemIndex(); }
    void SetItemIndex(int index);
    TXPComboBoxStyle Style() const { return style_; }
    void SetStyle(TXPComboBoxStyle style);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int v) { dropDownCount_ = v < 1 ? 1 : v; }
    bool DroppedDown() const { return droppedDown_; }
    void SetDroppedDown(bool open);
    bool AutoDropWidth = true;
    bool AutoComplete = true;
    bool AutoDropDown = false;
    bool CaseSensitive() const { return list_->Items()->CaseSensitive(); }
    void SetCaseSensitive(bool v) { list_->Items()->SetCaseSensitive(v); }
    void SetSorted(bool v) { list_->SetSorted(v); }
    TXPPopupListBox* DropDownList() const { return list_; }
    const WideString& SearchText() const { return search_; }
    bool IsListStyle() const { return style_ == xcsDropDownList || style_ == xcsOwnerDrawFixed; }
    // A click outside the open list closed it (onOwner: on the combo box).
    void ListClosedByClick(bool onOwner) {
        closedByOwnerClick_ = onOwner;
        ignoreNextDropDown_ = false;
    }

    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TNotifyEvent OnSelect;

    // --- what the edit gives the combo logic
    virtual TWinControl* ComboControl() = 0;
    virtual TXPEditCore& ComboEngine() = 0;
    // The button edit's own text writer (no item matching).
    virtual void ComboSetText(const AnsiString& text) = 0;
    // The change notification of the edit.
    virtual void ComboChange() = 0;
    virtual void ComboClickButton() = 0;
    virtual void ComboClick() = 0;
    // The edit's key handling, below the combo's.
    virtual void ComboInheritedKeyDown(WORD& key, TShiftState shift) = 0;
    virtual void ComboInheritedKeyPress(char& key) = 0;
    // The control's key handling without the edit's (the list styles).
    virtual void ComboPlainKeyDown(WORD& key, TShiftState shift) = 0;
    // A character typed into the engine as the edit types it.
    virtual void ComboType(char& key) = 0;
    // Keys the open list passes on to the combo box.
    virtual void ComboKeyDownFromList(WORD& key, TShiftState shift) = 0;
    virtual void ComboKeyPressFromList(char& key) = 0;
    virtual bool ComboLoading() = 0;
    virtual TXPDropDownState& ComboDropState() = 0;
    // The list's screen position before it is kept on the monitor.
    virtual TPoint DropPoint() = 0;
    // The list's size for the items (the list's fonts and rows are set).
    virtual TSize DropSize() = 0;
    // Milliseconds after which typing starts a new search in the list styles.
    virtual DWORD SearchDelay() = 0;
    // Whether Alt+Up and Alt+Down pass through the edit's key handling
    // before they click the button (in the editable style).
    virtual bool AltArrowsReachEdit() { return true; }

protected:
    friend class TXPPopupListBox;
    // Makes the list; the edit's constructor calls it.
    void CreateDropDownList(TXPPopupListBox* list);
    void CloseDropDownList();
    void ComboButtonClick();
    void ComboClear();
    void ComboPaste();
    void ComboSetTextA(const AnsiString& text);
    void ComboSetTextInternal(const AnsiString& text, const std::function<void(const AnsiString&)>& inherited);
    void ComboKeyDown(WORD& key, TShiftState shift);
    void ComboKeyPress(char& key);
    // The combo box's messages; false when the edit handles the message.
    bool ComboWndProc(TMessage& message, const std::function<void()>& inherited);
    bool SelectMatchingItem(const WideString& text);
    void ListPicked();
    void SyncListToText();
    // The widest item text in a canvas, the list's lines counted.
    int WidestItem(TCanvas* canvas);
    int SetTextDepth() const { return setTextDepth_; }
    void PaintFocusedListText(TCanvas* canvas, const TRect& textRect, TColor background, TColor textColor,
                              TColor selection, TColor selectionText);

private:
    void ShowDropDownList();
    void Step(int delta);

    int setTextDepth_ = 0;
    TXPPopupListBox* list_ = nullptr;
    TXPComboBoxStyle style_ = xcsDropDown;
    int dropDownCount_ = 8;
    bool droppedDown_ = false;
    bool closedByOwnerClick_ = false;
    bool ignoreNextDropDown_ = false;
    WideString search_;
    DWORD lastKeyTick_ = 0;
};

class TXPCustomComboBox : public TXPCustomButtonEdit, public TXPComboCore {
public:
    explicit TXPCustomComboBox(TComponent* owner);
    ~TXPCustomComboBox() override;

    uint32_t AutoCompleteDelay = 500;
    // The text writer: in the pick-only style only a text of the items.
    void SetTextA(const AnsiString& text) override { ComboSetTextA(text); }
    int GetItemWidth(int index);
    // The arrow on the main button, the ellipsis on the second.
    TBitmap* Glyph(TXPEditButton* button) override;
    void ButtonClick() override { ComboButtonClick(); }
    // The second button's action when OnButton2Click is not assigned.
    virtual void Button2Click() {}
    // Ctrl+Enter: the second button, whether it is shown or not.
    void ClickButton() override { button2_->Click(); }
    void UpdateButton() override;
    TRect GetButtonRect() override;
    TRect GetTextRect() override;
    int AutoWidth() override;
    bool ShowButton2() const { return showButton2_; }
    void SetShowButton2(bool v);
    TXPEditButton* Button2() const { return button2_; }
    // Sender: the second button.
    TNotifyEvent OnButton2Click;
    void Clear() override { ComboClear(); }
    void Paste() override { ComboPaste(); }
    void MoveCaret(int position) override;
    void ShowCaret() override;
    void HideCaret() override;
    void SelectAll() override;
    void PaintGlyph(TXPEditButton* button, const TRect& rect) override;
    void PaintButton(TXPEditButton* button) override;

    TWinControl* ComboControl() override { return this; }
    TXPEditCore& ComboEngine() override { return *this; }
    void ComboSetText(const AnsiString& text) override { TXPCustomButtonEdit::SetTextA(text); }
    void ComboChange() override { Change(); }
    void ComboClickButton() override { Button()->Click(); }
    void ComboClick() override { Click(); }
    void ComboInheritedKeyDown(WORD& key, TShiftState shift) override { TXPCustomButtonEdit::KeyDown(key, shift); }
    void ComboInheritedKeyPress(char& key) override { TXPCustomButtonEdit::KeyPress(key); }
    void ComboPlainKeyDown(WORD& key, TShiftState shift) override { TXPCustomControl::KeyDown(key, shift); }
    void ComboType(char& key) override { HandleKeyPress(key); }
    void ComboKeyDownFromList(WORD& key, TShiftState shift) override { KeyDown(key, shift); }
    void ComboKeyPressFromList(char& key) override { KeyPress(key); }
    bool ComboLoading() override { return IsLoading(); }
    TXPDropDownState& ComboDropState() override;
    TPoint DropPoint() override;
    TSize DropSize() override;
    DWORD SearchDelay() override { return AutoCompleteDelay; }

protected:
    void DrawText(const TRect& textRect, TColor background, TColor frame, TColor selectionText,
                  TColor selectionBackground, TColor textColor) override;
    void WndProc(TMessage& message) override;
    void KeyDown(WORD& key, TShiftState shift) override { ComboKeyDown(key, shift); }
    void KeyPress(char& key) override { ComboKeyPress(key); }
    void Click() override;
    TPopupMenu* GetPopupMenu() override;
    void SetTextInternal(const AnsiString& text) override;
    void CreateWnd() override;

private:
    bool showButton2_ = false;
    TXPEditButton* button2_ = nullptr;
};

class TXPComboBox : public TXPCustomComboBox {
public:
    using TXPCustomComboBox::TXPCustomComboBox;
};

// The open drop-down list of this module, or nullptr.
TXPPopupListBox* OpenDropDownList();
