// Menus: items in a tree, and the popup menu.
//
// With nobody at a screen a popup menu that opens asks the module's popup
// runner (the test driver) which item to choose; without a runner, or when
// it chooses none, the menu closes without a choice.
#pragma once

#include <functional>
#include <vector>

#include "Components.h"
#include "Controls.h"
#include "ImgList.h"

using TShortCut = uint16_t;
// Key | scShift / scCtrl / scAlt.
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;
TShortCut ShortCut(WORD key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift);
// "Ctrl+S", "Shift+F1", "Del" ...
AnsiString ShortCutToText(TShortCut shortCut);

class TMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& v) { caption_ = v; }
    const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& v) { hint_ = v; }
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool Default() const { return default_; }
    void SetDefault(bool v) { default_ = v; }
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool v) { radioItem_ = v; }
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    uint8_t GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(uint8_t v) { groupIndex_ = v; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut v) { shortCut_ = v; }
    // A caption of "-" makes a separator line.
    bool IsLine() const { return caption_ == "-"; }

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* operator[](int index) const { return Items(index); }
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const;
    void SetMenuIndex(int index);
    // Adds an item (taking it over: the parent item frees its items).
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Delete(int index);
    void Remove(TMenuItem* item);
    void Clear();
    int IndexOf(const TMenuItem* item) const;
    // The child whose caption (without "&") equals the text, no case.
    TMenuItem* Find(const AnsiString& caption) const;
    // The menu that holds this item tree, or nullptr.
    TMenu* GetParentMenu() const;

    // AutoCheck toggles Checked; then OnClick.
    virtual void Click();
    void GetProperties(TPublishedProperties& list) override;

    TNotifyEvent OnClick;

private:
    friend class TMenu;
    AnsiString caption_;
    AnsiString hint_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    bool default_ = false;
    bool radioItem_ = false;
    bool autoCheck_ = false;
    uint8_t groupIndex_ = 0;
    int imageIndex_ = -1;
    TShortCut shortCut_ = 0;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;
    std::vector<TMenuItem*> items_;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    TMenuItem* Items() const { return items_; }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    // The item (any depth) whose shortcut this is, or nullptr.
    TMenuItem* FindItemByShortCut(TShortCut shortCut) const;
    // Runs the item of the shortcut; true when one ran.
    bool IsShortCut(WORD key, TShiftState shift);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TMenuItem* items_;
    TCustomImageList* images_ = nullptr;
};

enum TPopupAlignment { paLeft, paRight, paCenter };
enum TTrackButton { tbRightButton, tbLeftButton };

class TPopupMenu;
// Chooses the item to run for an opened popup (nullptr: none). One per module.
using TPopupRunner = TMenuItem* (*)(TPopupMenu* menu, int x, int y);
void SetPopupRunner(TPopupRunner runner);
TPopupRunner PopupRunner();

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    // Opens the menu at the screen point: OnPopup, then the chosen item's
    // Click (see the header).
    virtual void Popup(int x, int y);
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* c) { popupComponent_ = c; }
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment v) { alignment_ = v; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    TTrackButton TrackButton() const { return trackButton_; }
    void SetTrackButton(TTrackButton v) { trackButton_ = v; }
    // Where it opened last (screen coordinates) and how often.
    TPoint PopupPoint() const { return popupPoint_; }
    int PopupCount() const { return popupCount_; }

    TNotifyEvent OnPopup;
    TNotifyEvent OnClose;

private:
    TComponent* popupComponent_ = nullptr;
    TPopupAlignment alignment_ = paLeft;
    bool autoPopup_ = true;
    TTrackButton trackButton_ = tbRightButton;
    TPoint popupPoint_;
    int popupCount_ = 0;
};

// Removes "&" prefixes ("&&" becomes "&").
AnsiString StripHotkey(const AnsiString& text);
// The mnemonic of a caption (the character after a single "&"), 0 when none.
char GetHotkey(const AnsiString& text);
// True when the character is the caption's mnemonic (no case).
bool IsAccel(WORD character, const AnsiString& caption);
