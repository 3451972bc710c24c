// The control set's combo box: the button edit with a drop-down list (a
// list box floating as a tool window below it while open), completion of
// typed text, and stepping through the items by keys and wheel. An open
// list closes on a pick, Escape, a click outside it, the application
// losing activation, or the combo box losing the focus.
#pragma once

#include "XPEdits2.h"
#include "XPLists.h"

class TXPCustomComboBox;

enum TXPComboBoxStyle : uint8_t { xcsDropDown, xcsSimple, xcsDropDownList, xcsOwnerDrawFixed };

class TXPPopupListBox : public TCustomXPListBox {
public:
    explicit TXPPopupListBox(TXPCustomComboBox* combo);
    TXPCustomComboBox* Combo() const { return combo_; }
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
    TXPCustomComboBox* combo_;
    bool closing_ = false;
};

class TXPCustomComboBox : public TXPCustomButtonEdit {
public:
    explicit TXPCustomComboBox(TComponent* owner);
    ~TXPCustomComboBox() override;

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
    uint32_t AutoCompleteDelay = 500;
    bool AutoDropDown = false;
    bool CaseSensitive() const { return list_->Items()->CaseSensitive(); }
    void SetCaseSensitive(bool v) { list_->Items()->SetCaseSensitive(v); }
    void SetSorted(bool v) { list_->SetSorted(v); }
    TXPPopupListBox* DropDownList() const { return list_; }
    const WideString& SearchText() const { return search_; }
    // The text writer: in the pick-only style only a text of the items.
    void SetTextA(const AnsiString& text) override;
    int GetItemWidth(int index);
    TBitmap* Glyph(TXPEditButton*) override { return ComboArrowGlyph(); }
    void ButtonClick() override;
    void Clear() override;
    void Paste() override;
    void MoveCaret(int position) override;
    void ShowCaret() override;
    void HideCaret() override;
    void SelectAll() override;
    void PaintGlyph(TXPEditButton* button, const TRect& rect) override;
    void PaintButton(TXPEditButton* button) override;
    bool IsListStyle() const { return style_ == xcsDropDownList || style_ == xcsOwnerDrawFixed; }
    // A click outside the open list closed it (onOwner: on the combo box).
    void ListClosedByClick(bool onOwner) {
        closedByOwnerClick_ = onOwner;
        ignoreNextDropDown_ = false;
    }

    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TNotifyEvent OnSelect;

protected:
    friend class TXPPopupListBox;
    void DrawText(const TRect& textRect, TColor background, TColor frame, TColor selectionText,
                  TColor selectionBackground, TColor textColor) override;
    void WndProc(TMessage& message) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void Click() override;
    TPopupMenu* GetPopupMenu() override;
    void SetTextInternal(const AnsiString& text) override;
    bool SelectMatchingItem(const WideString& text);
    void ListPicked();

private:
    void ShowDropDownList();
    void Step(int delta);
    void SyncListToText();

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

class TXPComboBox : public TXPCustomComboBox {
public:
    using TXPCustomComboBox::TXPCustomComboBox;
};

// The open drop-down list of this module, or nullptr.
TXPPopupListBox* OpenDropDownList();
