// The tree list's in-place editors: the base every cell editor stands on,
// and the list's own text and pick-list editors.
//
// A tree list edits a cell by creating an editor (owner and parent: the tree
// list), applying its column's settings, giving it the cell's value as wide
// text, placing it over the cell and focusing it. Enter posts the value back,
// Escape cancels, and losing the focus posts. Editors that another module
// supplies derive from TdxInplaceEdit and override what they need.
#pragma once

#include <functional>

#include "Classes.h"
#include "Controls.h"
#include "StdCtrls.h"
#include "WinStrings.h"

class TdxTreeList;
class TdxTreeListNode;
class TdxTreeListColumn;

// Letter case of an editor's text.
enum TdxEditCharCase { ecNormalCase, ecUpper, ecLower };

// What a column hands to an editor before it shows.
struct TdxInplaceEditSettings {
    bool ReadOnly = false;
    TdxEditCharCase CharCase = ecNormalCase;
    int MaxLength = 0;
    bool OEMConvert = false;
    char PasswordChar = 0;
    // Pick-list columns only.
    const TStrings* Items = nullptr;
    bool Sorted = false;
    bool CaseSensitive = false;
    int DropDownRows = 8;
};

// How a cell value is drawn when not being edited (the view data).
struct TdxEditViewData {
    TFont* Font = nullptr;
    TColor BkColor = clWindow;
    TColor TextColor = clWindowText;
    TAlignment Alignment = taLeftJustify;
    bool WordWrap = false;
    int LeftIndent = 2;
    int RightIndent = 2;
    // The column's password character and letter case, which the list's own
    // editors apply to the displayed value.
    char PasswordChar = 0;
    TdxEditCharCase CharCase = ecNormalCase;
    bool EndEllipsis = false;
    // Measuring only: nothing is drawn, Height and LineCount are filled.
    bool CalcHeight = false;
    int Height = 0;
    int LineCount = 0;
};

using TdxValidateEvent = std::function<void(void* sender, bool& accept)>;

class TdxInplaceEdit : public TWinControl {
public:
    explicit TdxInplaceEdit(TComponent* owner);
    ~TdxInplaceEdit() override;

    // The value as wide text; the tree list moves values through these.
    virtual WideString GetEditingText() = 0;
    virtual void SetEditingText(const WideString& text) = 0;
    virtual bool GetModified() { return modified_; }
    virtual void SetModified(bool value) { modified_ = value; }
    virtual bool IsTextEditor() { return false; }
    virtual void SelectAll() {}
    // The column settings (ReadOnly, case, length...). The base keeps them.
    virtual void ApplySettings(const TdxInplaceEditSettings& settings);
    // Draws (or measures, see TdxEditViewData::CalcHeight) a cell value in
    // display mode; answers whether it drew.
    virtual bool DrawCellValue(HDC dc, const TRect& rect, bool selected, TdxEditViewData& view);

    bool ReadOnly() const { return settings_.ReadOnly; }
    const TdxInplaceEditSettings& Settings() const { return settings_; }
    TdxTreeList* TreeList() const { return treeList_; }
    void SetTreeList(TdxTreeList* list) { treeList_ = list; }

    // The editor's events that the tree list's columns assign.
    TNotifyEvent OnChange;
    TdxValidateEvent OnValidate;
    // Fires OnValidate; false when the value is refused.
    bool Validate();

protected:
    // The vendor's change notification: marks the value modified and fires
    // OnChange.
    virtual void Change();
    LRESULT DialogCode() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void WndProc(TMessage& message) override;

    TdxInplaceEditSettings settings_;

private:
    TdxTreeList* treeList_ = nullptr;
    bool modified_ = false;
};

// The list's own text editor: ANSI text, typing at the end, Backspace.
class TdxInplaceTextEdit : public TdxInplaceEdit {
public:
    explicit TdxInplaceTextEdit(TComponent* owner);
    WideString GetEditingText() override { return AnsiToWide(value_); }
    void SetEditingText(const WideString& text) override;
    bool IsTextEditor() override { return true; }
    void SelectAll() override { selectedAll_ = true; }
    bool DrawCellValue(HDC dc, const TRect& rect, bool selected, TdxEditViewData& view) override;

protected:
    void KeyPress(char& key) override;
    void PaintWindow(HDC dc) override;
    AnsiString value_;
    bool selectedAll_ = false;
};

// The list's own pick-list editor: the text is one of the column's items;
// Up and Down (or Alt+Down, F4) step through them, typing picks the first
// item that begins with the typed letter.
class TdxInplacePickEdit : public TdxInplaceTextEdit {
public:
    explicit TdxInplacePickEdit(TComponent* owner);
    void ApplySettings(const TdxInplaceEditSettings& settings) override;
    int ItemIndex() const;
    const TStringList& Items() const { return items_; }

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;

private:
    void Pick(int index);
    TStringList items_;
};

// Draws a text in a cell as the list's own editors do (insets, alignment,
// word wrap, view colours); used by the editors' DrawCellValue.
bool DrawCellText(HDC dc, const TRect& rect, const WideString& text, TdxEditViewData& view);
// Converts a text to the given letter case (ASCII letters only).
AnsiString ApplyEditCharCase(const AnsiString& text, TdxEditCharCase charCase);
