// The in-place edit base and the tree list's own editors.
#include "dxInplace.h"

#include <algorithm>

#include "SysUtils.h"
#include "WinGdi.h"
#include "dxTL.h"

namespace {
// Must have the same value as the constant of this name in dxTL.cpp, whose WndProc receives the
// message.
constexpr UINT QM_EDITOREXIT = CM_BASE + 0x301;
}

// Tests for ASCII ranges, so bytes from 128 up pass unchanged, and the length stays the same.
AnsiString ApplyEditCharCase(const AnsiString& text, TdxEditCharCase charCase) {
    AnsiString out = text;
    for (char& c : out) {
        if (charCase == ecUpper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (charCase == ecLower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Fills the rectangle and draws the text, or with CalcHeight only measures it into view and
// returns false. The font, text colour and background mode it changes in the dc are put back. With
// a null view.Font the dc's current font is used.
bool DrawCellText(HDC dc, const TRect& rect, const WideString& text, TdxEditViewData& view) {
    HGDIOBJ oldFont = view.Font ? SelectObject(dc, view.Font->Handle()) : nullptr;
    UINT format = DT_NOPREFIX;
    format |= view.WordWrap ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    if (view.Alignment == taRightJustify) format |= DT_RIGHT;
    if (view.Alignment == taCenter) format |= DT_CENTER;
    if (view.EndEllipsis) format |= DT_END_ELLIPSIS;
    TRect r{rect.Left + view.LeftIndent, rect.Top + 1, rect.Right - view.RightIndent, rect.Bottom - 1};
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int lineHeight = std::max(1, static_cast<int>(tm.tmHeight));
    bool drawn = false;
    if (view.CalcHeight) {
        TRect calc = r;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &calc, format | DT_CALCRECT);
        // The 2 gives back the one-pixel insets at top and bottom. Text 32 high in a font 16 high
        // gives Height 34 and LineCount 2.
        view.Height = calc.Height() + 2;
        view.LineCount = std::max(1, calc.Height() / lineHeight);
    } else {
        HBRUSH brush = CreateSolidBrush(ColorToRGB(view.BkColor));
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
        int oldMode = SetBkMode(dc, TRANSPARENT);
        COLORREF oldColor = SetTextColor(dc, ColorToRGB(view.TextColor));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
        SetTextColor(dc, oldColor);
        SetBkMode(dc, oldMode);
        drawn = true;
    }
    if (oldFont) SelectObject(dc, oldFont);
    return drawn;
}

// ---------------------------------------------------------------------------
// TdxInplaceEdit

TdxInplaceEdit::TdxInplaceEdit(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

TdxInplaceEdit::~TdxInplaceEdit() = default;

void TdxInplaceEdit::ApplySettings(const TdxInplaceEditSettings& settings) { settings_ = settings; }

bool TdxInplaceEdit::DrawCellValue(HDC dc, const TRect& rect, bool /*selected*/, TdxEditViewData& view) {
    return DrawCellText(dc, rect, GetEditingText(), view);
}

void TdxInplaceEdit::Change() {
    modified_ = true;
    if (OnChange) OnChange(this);
}

bool TdxInplaceEdit::Validate() {
    // With no handler assigned the value counts as accepted.
    bool accept = true;
    if (OnValidate) OnValidate(this, accept);
    return accept;
}

// Asks dialog key handling to leave Enter, Tab, Escape and the arrows to the control, since
// KeyDown acts on them.
LRESULT TdxInplaceEdit::DialogCode() { return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS; }

// Tab posts just as Enter does. The key is zeroed before the list is called, because the call
// hides the editor and leads to its deletion; add nothing after it that touches this object.
void TdxInplaceEdit::KeyDown(WORD& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    if (!treeList_) return;
    if (key == VK_RETURN || key == VK_TAB) {
        key = 0;
        treeList_->CloseEditor();
    } else if (key == VK_ESCAPE) {
        key = 0;
        treeList_->CancelEditor();
    }
}

void TdxInplaceEdit::WndProc(TMessage& m) {
    TWinControl::WndProc(m);
    // A posted message lets the focus change finish before the list closes the editor. The list
    // ignores the message when this editor is no longer its current one.
    if (m.Msg == WM_KILLFOCUS && treeList_ && treeList_->HandleAllocated())
        PostMessage(treeList_->WindowHandle(), QM_EDITOREXIT, 0, reinterpret_cast<LPARAM>(this));
}

// ---------------------------------------------------------------------------
// TdxInplaceTextEdit

TdxInplaceTextEdit::TdxInplaceTextEdit(TComponent* owner) : TdxInplaceEdit(owner) {}

// Does not call Change, so text set by the list does not count as a user's edit. New text also
// ends the select-all state; equal text leaves it.
void TdxInplaceTextEdit::SetEditingText(const WideString& text) {
    AnsiString v = WideToAnsiString(text);
    if (v == value_) return;
    value_ = v;
    selectedAll_ = false;
    Invalidate();
}

void TdxInplaceTextEdit::KeyPress(char& key) {
    TdxInplaceEdit::KeyPress(key);
    if (key == 0 || settings_.ReadOnly) return;
    if (key == '\b') {
        if (selectedAll_)
            value_.clear();
        else if (!value_.empty())
            value_.pop_back();
    } else if (static_cast<unsigned char>(key) >= 32) {
        // Clearing comes before the length test, so a selected value can be replaced even when
        // full: with MaxLength 3 and "abc" selected, typing x gives "x".
        if (selectedAll_) value_.clear();
        if (settings_.MaxLength > 0 && static_cast<int>(value_.size()) >= settings_.MaxLength) return;
        value_ += ApplyEditCharCase(AnsiString(1, key), settings_.CharCase);
    } else {
        return;
    }
    selectedAll_ = false;
    key = 0;
    Invalidate();
    Change();
}

void TdxInplaceTextEdit::PaintWindow(HDC dc) {
    TRect r = ClientRect();
    TdxEditViewData view;
    view.Font = Font();
    view.BkColor = selectedAll_ ? clHighlight : clWindow;
    view.TextColor = selectedAll_ ? clHighlightText : clWindowText;
    AnsiString shown = settings_.PasswordChar ? AnsiString(value_.size(), settings_.PasswordChar) : value_;
    DrawCellText(dc, r, AnsiToWide(shown), view);
}

bool TdxInplaceTextEdit::DrawCellValue(HDC dc, const TRect& rect, bool /*selected*/, TdxEditViewData& view) {
    // Case and password character come from view, since the painters that the list caches are
    // never given ApplySettings.
    AnsiString shown = ApplyEditCharCase(value_, view.CharCase);
    if (view.PasswordChar) shown = AnsiString(shown.size(), view.PasswordChar);
    return DrawCellText(dc, rect, AnsiToWide(shown), view);
}

// ---------------------------------------------------------------------------
// TdxInplacePickEdit

TdxInplacePickEdit::TdxInplacePickEdit(TComponent* owner) : TdxInplaceTextEdit(owner) {}

void TdxInplacePickEdit::ApplySettings(const TdxInplaceEditSettings& settings) {
    TdxInplaceTextEdit::ApplySettings(settings);
    // The flags are set before the items, so that each Add already works under them. The editor
    // keeps its own copy of the items; null Items leaves it empty.
    items_.Clear();
    items_.SetCaseSensitive(settings.CaseSensitive);
    items_.SetSorted(settings.Sorted);
    if (settings.Items)
        for (int i = 0; i < settings.Items->Count(); ++i) items_.Add(settings.Items->Get(i));
}

int TdxInplacePickEdit::ItemIndex() const {
    for (int i = 0; i < items_.Count(); ++i)
        if (items_.Get(i) == value_) return i;
    return -1;
}

void TdxInplacePickEdit::Pick(int index) {
    if (index < 0 || index >= items_.Count() || settings_.ReadOnly) return;
    if (items_.Get(index) == value_) return;
    value_ = items_.Get(index);
    Invalidate();
    Change();
}

void TdxInplacePickEdit::KeyDown(WORD& key, TShiftState shift) {
    if (key == VK_UP || key == VK_DOWN) {
        int i = ItemIndex();
        // A value outside the list has index -1, so either key then picks item 0. In an empty list
        // the result is 0 or -1, and Pick refuses both.
        Pick(key == VK_UP ? std::max(0, i - 1) : std::min(items_.Count() - 1, i + 1));
        key = 0;
        return;
    }
    TdxInplaceTextEdit::KeyDown(key, shift);
}

// A printable character is never added to the text. It picks the first item with that initial,
// ignoring case, so with Red and Rose the letter r gives Red each time. Without a match the value
// stays, but the key is still consumed.
void TdxInplacePickEdit::KeyPress(char& key) {
    if (static_cast<unsigned char>(key) < 32) {
        TdxInplaceTextEdit::KeyPress(key);
        return;
    }
    for (int i = 0; i < items_.Count(); ++i) {
        const AnsiString& item = items_.Get(i);
        if (!item.empty() && AnsiUpperCase(item.substr(0, 1)) == AnsiUpperCase(AnsiString(1, key))) {
            Pick(i);
            break;
        }
    }
    key = 0;
}
