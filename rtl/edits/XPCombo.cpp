// The combo box and its drop-down list.
#include "XPCombo.h"

#include <algorithm>

#include "WinGdi.h"
#include "WinTheme.h"

namespace {

TXPPopupListBox* g_openList = nullptr;
HHOOK g_mouseHook = nullptr;
HHOOK g_appHook = nullptr;

bool Inside(HWND window, const TPoint& screen) {
    TRect r{};
    GetWindowRect(window, &r);
    return screen.X >= r.Left && screen.X < r.Right && screen.Y >= r.Top && screen.Y < r.Bottom;
}

LRESULT DropDownMouseHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_NOREMOVE || code < 0 || !g_openList) return CallNextHookEx(g_mouseHook, code, wParam, lParam);
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    UINT msg = static_cast<UINT>(wParam);
    HWND listWindow = g_openList->WindowHandle();
    bool inList = listWindow && Inside(listWindow, info->pt);
    bool press = msg == WM_LBUTTONDOWN || msg == WM_NCLBUTTONDOWN;
    bool release = msg == WM_LBUTTONUP || msg == WM_NCLBUTTONUP;
    if ((press || release) && !inList) {
        TXPPopupListBox* list = g_openList;
        TXPCustomComboBox* combo = list->Combo();
        list->CloseUp(false);
        combo->ListClosedByClick(combo->HandleAllocated() && Inside(combo->WindowHandle(), info->pt));
    } else if (msg == WM_MOUSEMOVE && !inList) {
        return 0;
    }
    return CallNextHookEx(g_mouseHook, code, wParam, lParam);
}

// The application losing (or gaining) activation closes the open list.
LRESULT AppWindowHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && g_openList) {
        const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (cwp->message == WM_ACTIVATEAPP) g_openList->CloseUp(false);
    }
    return CallNextHookEx(g_appHook, code, wParam, lParam);
}

bool IsListKey(WORD key) {
    switch (key) {
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_UP:
        case VK_DOWN: return true;
        default: return false;
    }
}

}  // namespace

TXPPopupListBox* OpenDropDownList() { return g_openList; }

// ---------------------------------------------------------------------------
// The drop-down list

TXPPopupListBox::TXPPopupListBox(TXPCustomComboBox* combo) : TCustomXPListBox(combo), combo_(combo) {
    controlStyle_.Include(csNoDesignVisible);
    SetVisible(false);
    SetTabStop(false);
}

void TXPPopupListBox::CreateParams(TCreateParams& params) {
    TCustomXPListBox::CreateParams(params);
    // A tool window of its own above every window: no parent window.
    params.Style = WS_POPUP | WS_CLIPCHILDREN | WS_BORDER;
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    params.WndParent = nullptr;
    params.WindowClassStyle |= CS_SAVEBITS;
}

void TXPPopupListBox::FirstItemCurrent() {
    combo_->LockChange();
    combo_->TXPCustomButtonEdit::SetTextA(Items()->Get(ItemIndex()));
    combo_->UnlockChange();
}

void TXPPopupListBox::Click() {
    TCustomXPListBox::Click();
    if (combo_->droppedDown_) combo_->ListPicked();
}

void TXPPopupListBox::CloseUp(bool accept) {
    if (g_openList == this) {
        g_openList = nullptr;
        if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
        if (g_appHook) UnhookWindowsHookEx(g_appHook);
        if (g_mouseHook) UnhookWindowsHookEx(g_mouseHook);
        g_appHook = g_mouseHook = nullptr;
    }
    if (HandleAllocated()) ShowWindow(WindowHandle(), SW_HIDE);
    SetVisible(false);
    if (closing_) return;
    closing_ = true;
    combo_->SetDroppedDown(false);
    closing_ = false;
    if (accept) {
        if (ItemIndex() >= 0) combo_->TXPCustomButtonEdit::SetTextA(Items()->Get(ItemIndex()));
        combo_->ShowCaret();
        if (combo_->Style() == xcsDropDown) combo_->TXPEditCore::SelectAll();
    } else {
        combo_->LockChange();
        LockClick();
        SetItemIndex(Items()->IndexOf(combo_->Text()));
        UnlockClick();
        combo_->UnlockChange();
    }
}

void TXPPopupListBox::KeyDown(WORD& key, TShiftState shift) {
    bool plain = !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
    if ((key == VK_RETURN || key == VK_ESCAPE) && plain) {
        bool accept = key == VK_RETURN;
        key = 0;
        CloseUp(accept);
        return;
    }
    if ((key == VK_UP || key == VK_DOWN) && shift.Contains(ssAlt)) {
        key = 0;
        CloseUp(true);
        return;
    }
    TCustomXPListBox::KeyDown(key, shift);
}

void TXPPopupListBox::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            WORD key = static_cast<WORD>(m.WParam);
            TShiftState shift = KeyDataToShiftState(m.LParam);
            if (GetKeyState(VK_MENU) & 0x8000) shift.Include(ssAlt);
            if (IsListKey(key)) {
                KeyDown(key, shift);
            } else {
                // Other keys are the combo box's own.
                combo_->KeyDown(key, shift);
            }
            m.Result = 0;
            return;
        }
        case WM_CHAR: {
            char c = static_cast<char>(m.WParam);
            if (c != '\r' && c != 27) combo_->KeyPress(c);
            m.Result = 0;
            return;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP: m.Result = 0; return;
        case WM_MOUSEMOVE: {
            TPoint p{MessageX(m), MessageY(m)};
            TCustomXPListBox::WndProc(m);
            if (!(VerticalBar()->Visible() && p.X >= ItemWidth())) {
                int at = ItemAtPos(p, false);
                if (at >= 0 && at != ItemIndex()) {
                    LockClick();
                    SetItemIndex(at);
                    UnlockClick();
                }
            }
            return;
        }
        case WM_LBUTTONUP:
            TCustomXPListBox::WndProc(m);
            if (combo_->droppedDown_) CloseUp(true);
            return;
        case CM_WANTSPECIALKEY:
            m.Result = m.WParam == VK_RETURN || m.WParam == VK_ESCAPE ? 1 : 0;
            return;
        case WM_MOUSEACTIVATE:
            // Clicking the list leaves the combo box active and focused.
            m.Result = MA_NOACTIVATE;
            return;
        default: TCustomXPListBox::WndProc(m);
    }
}

// ---------------------------------------------------------------------------
// The combo box

TXPCustomComboBox::TXPCustomComboBox(TComponent* owner) : TXPCustomButtonEdit(owner) {
    list_ = new TXPPopupListBox(this);
    list_->Items()->SetCaseSensitive(false);
}

TXPCustomComboBox::~TXPCustomComboBox() {
    if (droppedDown_ && list_) list_->CloseUp(false);
}

void TXPCustomComboBox::SetItemIndex(int index) {
    list_->SetItemIndex(index);
    int i = list_->ItemIndex();
    TXPCustomButtonEdit::SetTextA(i >= 0 ? Items()->Get(i) : AnsiString());
}

void TXPCustomComboBox::SetStyle(TXPComboBoxStyle style) {
    if (style == xcsSimple) style = xcsDropDown;
    if (style == style_) return;
    style_ = style;
    list_->SetStyle(style == xcsOwnerDrawFixed ? xlbOwnerDrawFixed : xlbStandard);
    if (IsListStyle()) {
        int i = Items()->IndexOf(Text());
        if (i >= 0)
            list_->SetItemIndex(i);
        else
            TXPCustomButtonEdit::SetTextA("");
    }
    Invalidate();
}

void TXPCustomComboBox::SetTextA(const AnsiString& text) {
    if (style_ == xcsDropDownList) {
        int i = Items()->IndexOf(text);
        SetItemIndex(i);
        return;
    }
    TXPCustomButtonEdit::SetTextA(text);
    SyncListToText();
}

void TXPCustomComboBox::SetTextInternal(const AnsiString& text) {
    if (style_ == xcsDropDownList) {
        int i = Items()->IndexOf(text);
        list_->SetItemIndex(i);
        TCustomXPEdit::SetTextInternal(i >= 0 ? Items()->Get(i) : AnsiString());
        return;
    }
    TCustomXPEdit::SetTextInternal(text);
    SyncListToText();
}

void TXPCustomComboBox::SyncListToText() {
    if (ChangeLock() > 0) return;
    ++setTextDepth_;
    list_->LockClick();
    list_->SetItemIndex(Items()->IndexOf(Text()));
    list_->UnlockClick();
    --setTextDepth_;
}

int TXPCustomComboBox::GetItemWidth(int index) {
    if (index < 0 || index >= Items()->Count() || !HandleAllocated() || Items()->Get(index).empty()) return 0;
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    AnsiString t = Items()->Get(index);
    TRect r{0, 0, 0, 0};
    ::DrawTextA(c->Handle(), t.c_str(), static_cast<int>(t.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return r.Width();
}

void TXPCustomComboBox::Clear() {
    TXPCustomButtonEdit::Clear();
    Items()->Clear();
}

void TXPCustomComboBox::Paste() {
    list_->SetItemIndex(-1);
    TXPCustomButtonEdit::Paste();
}

void TXPCustomComboBox::MoveCaret(int position) {
    TXPCustomButtonEdit::MoveCaret(style_ == xcsDropDownList ? 0 : position);
}

void TXPCustomComboBox::ShowCaret() {
    if (style_ == xcsDropDown) TXPCustomButtonEdit::ShowCaret();
}

void TXPCustomComboBox::HideCaret() {
    if (style_ == xcsDropDown) TXPCustomButtonEdit::HideCaret();
}

void TXPCustomComboBox::SelectAll() {
    if (style_ == xcsDropDown) TXPCustomButtonEdit::SelectAll();
}

TPopupMenu* TXPCustomComboBox::GetPopupMenu() {
    if (IsListStyle()) return PopupMenu();
    return TXPCustomButtonEdit::GetPopupMenu();
}

// Opening and closing --------------------------------------------------------------

void TXPCustomComboBox::ButtonClick() {
    if (IsLoading() || ReadOnly()) return;
    if (closedByOwnerClick_) {
        closedByOwnerClick_ = false;
        ignoreNextDropDown_ = true;
    }
    SetDroppedDown(true);
}

void TXPCustomComboBox::SetDroppedDown(bool open) {
    HotTrackUnderline(false);
    if (ignoreNextDropDown_) {
        ignoreNextDropDown_ = false;
        open = false;
    }
    if (open == droppedDown_) return;
    droppedDown_ = open;
    if (open) {
        if (OnDropDown) OnDropDown(this);
        if (CanFocus() && !Focused()) SetFocus();
        ShowDropDownList();
    } else {
        list_->CloseUp(false);
        if (CanFocus() && !Focused()) SetFocus();
        list_->SetTabStop(false);
    }
    Invalidate();
    if (!droppedDown_ && OnCloseUp) OnCloseUp(this);
}

void TXPCustomComboBox::ShowDropDownList() {
    list_->Font()->Assign(Font());
    if (HotTrack()) {
        TFontStyles s = list_->Font()->Style();
        s.Exclude(fsUnderline);
        list_->Font()->SetStyle(s);
    }
    list_->HandleNeeded();
    list_->UpdateItemHeight();
    uint8_t look = XPLookMode();
    int extra = look == 0 ? 0 : 1;
    int count = Items()->Count();
    int width = Width();
    if (AutoDropWidth) {
        int widest = 0;
        for (int i = 0; i < count; ++i) widest = std::max(widest, GetItemWidth(i));
        if (count > dropDownCount_) widest += XPScrollSize;
        widest += 2 * (GetSystemMetrics(SM_CXBORDER) + 2 + extra);
        width = std::max(std::min(widest, 400), Width());
    }
    int rows = std::max(1, std::min(dropDownCount_, count));
    int height = 2 * (GetSystemMetrics(SM_CYBORDER) + extra) + rows * list_->RowHeight();
    TPoint p = ClientToScreen(TPoint{0, Height()});
    if (HandleAllocated()) {
        p = TPoint{0, 0};
        ::ClientToScreen(WindowHandle(), &p);
        TRect w{};
        GetWindowRect(WindowHandle(), &w);
        p = TPoint{w.Left, w.Bottom};
        if (look == 0) {
            // The list's border meets the edit's sunken edge.
            p.X -= 0;
        }
    }
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfo(MonitorFromPoint(p, 0), &info);
    if (p.X + width > info.rcWork.Right) p.X -= p.X + width - info.rcWork.Right;
    if (p.Y + height > info.rcWork.Bottom) p.Y -= p.Y + height - info.rcWork.Bottom;
    list_->SetBounds(p.X, p.Y, width, height);
    SetWindowPos(list_->WindowHandle(), HWND_TOPMOST, p.X, p.Y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    list_->SetTopIndex(list_->ItemIndex());
    list_->SetVisible(true);
    ++setTextDepth_;
    SendMessage(list_->WindowHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text().c_str()));
    --setTextDepth_;
    g_openList = list_;
    g_mouseHook = SetWindowsHookEx(WH_MOUSE, DropDownMouseHook, nullptr, 0);
    g_appHook = SetWindowsHookEx(WH_CALLWNDPROC, AppWindowHook, nullptr, 0);
}

void TXPCustomComboBox::ListPicked() {
    int i = list_->ItemIndex();
    LockChange();
    TXPCustomButtonEdit::SetTextA(i >= 0 ? Items()->Get(i) : AnsiString());
    UnlockChange();
    Change();
    if (OnSelect) OnSelect(this);
}

void TXPCustomComboBox::Click() {
    TXPCustomButtonEdit::Click();
    if (IsListStyle()) ButtonClick();
}

// Keys, completion and wheel -------------------------------------------------------

void TXPCustomComboBox::Step(int delta) {
    int i = list_->ItemIndex();
    int next = i < 0 ? 0 : std::max(0, i + delta);
    SetItemIndex(std::min(next, Items()->Count() - 1));
    if (style_ == xcsDropDown) TXPEditCore::SelectAll();
}

void TXPCustomComboBox::KeyDown(WORD& key, TShiftState shift) {
    bool alt = shift.Contains(ssAlt);
    if (ReadOnly()) {
        if (style_ == xcsDropDown &&
            (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT || key == VK_INSERT))
            TXPCustomButtonEdit::KeyDown(key, shift);
        else
            key = 0;
        return;
    }
    if (IsListStyle()) {
        TXPCustomControl::KeyDown(key, shift);
        switch (key) {
            case VK_END: SetItemIndex(Items()->Count() - 1); break;
            case VK_HOME: SetItemIndex(0); break;
            case VK_LEFT:
            case VK_UP:
                if (alt) Button()->Click();
                else Step(-1);
                break;
            case VK_RIGHT:
            case VK_DOWN:
                if (alt) Button()->Click();
                else Step(1);
                break;
            default: break;
        }
        return;
    }
    TXPCustomButtonEdit::KeyDown(key, shift);
    if ((key == VK_UP || key == VK_DOWN) && alt) {
        Button()->Click();
    } else if (key == VK_UP || key == VK_DOWN) {
        Step(key == VK_UP ? -1 : 1);
        key = 0;
    }
}

bool TXPCustomComboBox::SelectMatchingItem(const WideString& text) {
    if (text.empty()) {
        list_->SetItemIndex(-1);
        Change();
        return false;
    }
    int start = list_->ItemIndex();
    if (start == 0 && Text() != Items()->Get(0)) start = -1;
    int found = list_->FindPrefix(WideToAnsiString(text), false, start);
    if (found < 0) return false;
    int before = list_->ItemIndex();
    list_->LockClick();
    list_->SetItemIndex(found);
    list_->UnlockClick();
    if (IsListStyle()) {
        search_ = text;
        LockChange();
        TXPCustomButtonEdit::SetTextA(Items()->Get(found));
        UnlockChange();
        Change();
    } else {
        WideString item = AnsiToWide(Items()->Get(found));
        WideString shown = text + item.substr(std::min(text.size(), item.size()));
        LockChange();
        SetEditText(shown);
        UnlockChange();
        Invalidate();
        SetSelStart(static_cast<int>(text.size()));
        SetSelLength(static_cast<int>(shown.size() - text.size()));
        Change();
    }
    if (found != before) Click();
    return true;
}

void TXPCustomComboBox::KeyPress(char& key) {
    if (ReadOnly()) {
        key = 0;
        return;
    }
    if (!AutoComplete) {
        TXPCustomButtonEdit::KeyPress(key);
        return;
    }
    char original = key;
    LockKeys();
    TXPCustomButtonEdit::KeyPress(key);
    UnlockKeys();
    if (key == 0) return;
    key = original;
    if (IsListStyle()) {
        DWORD now = GetTickCount();
        if (now - lastKeyTick_ >= AutoCompleteDelay) search_.clear();
        lastKeyTick_ = now;
    } else {
        search_ = WideText();
    }
    bool selectionToEnd = SelStart() + SelLength() >= static_cast<int>(WideText().size());
    if (style_ != xcsDropDownList && !selectionToEnd) {
        HandleKeyPress(key);
        return;
    }
    if (key == '\b') {
        if (SelLength() > 0) {
            DeleteSelection();
            list_->SetItemIndex(-1);
        } else if (IsListStyle() || WideText().empty()) {
            if (!search_.empty()) search_.pop_back();
        } else if (CaretPos() > 0) {
            list_->SetItemIndex(-1);
            HandleKeyPress(key);
            search_ = WideText();
        } else {
            list_->SetItemIndex(-1);
            Change();
        }
        key = 0;
        return;
    }
    if (key == '\t') {
        if (AutoDropDown && droppedDown_) SetDroppedDown(false);
        return;
    }
    if (key == 27) return;
    if (AutoDropDown && !droppedDown_) ButtonClick();
    WideString ch = AnsiToWide(std::string_view(&key, 1));
    WideString candidate = SelLength() > 0 && !IsListStyle() ? search_.substr(0, static_cast<size_t>(SelStart())) + ch
                                                             : search_ + ch;
    if (SelectMatchingItem(candidate)) {
        key = 0;
    } else if (style_ != xcsDropDownList) {
        HandleKeyPress(key);
    }
}

// Messages ---------------------------------------------------------------------------

void TXPCustomComboBox::WndProc(TMessage& m) {
    if (droppedDown_ && m.Msg >= WM_KEYDOWN && m.Msg <= WM_KEYLAST) {
        // While the list is open, keys go to it.
        list_->WindowProc(m);
        return;
    }
    switch (m.Msg) {
        case WM_KILLFOCUS:
            if (droppedDown_) SetDroppedDown(false);
            TXPCustomButtonEdit::WndProc(m);
            if (IsListStyle()) Invalidate();
            return;
        case WM_SETFOCUS:
            TXPCustomButtonEdit::WndProc(m);
            if (IsListStyle()) Invalidate();
            return;
        case CM_ENABLEDCHANGED:
            TXPCustomButtonEdit::WndProc(m);
            if (droppedDown_) SetDroppedDown(false);
            return;
        case WM_SETTEXT: {
            if (setTextDepth_ > 0) {
                m.Result = 1;
                return;
            }
            AnsiString t = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
            if (IsLoading() || style_ == xcsDropDown || t.empty() || Items()->IndexOf(t) >= 0)
                TXPCustomButtonEdit::SetTextA(t);
            SyncListToText();
            m.Result = 1;
            return;
        }
        case CM_WANTSPECIALKEY:
            TXPCustomButtonEdit::WndProc(m);
            if (droppedDown_ && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE)) m.Result = 1;
            return;
        case WM_MOUSEWHEEL: {
            if (ReadOnly()) break;
            if (droppedDown_) {
                list_->WindowProc(m);
                return;
            }
            int delta = static_cast<int16_t>(HIWORD(m.WParam));
            if (delta != 0) Step(delta > 0 ? -1 : 1);
            m.Result = 1;
            return;
        }
        default: break;
    }
    TXPCustomButtonEdit::WndProc(m);
}

// Painting -----------------------------------------------------------------------------

void TXPCustomComboBox::DrawText(const TRect& textRect, TColor background, TColor frame, TColor selectionText,
                                 TColor selectionBackground, TColor textColor) {
    if (!(IsListStyle() && Focused() && !droppedDown_)) {
        TXPCustomButtonEdit::DrawText(textRect, background, frame, selectionText, selectionBackground, textColor);
        return;
    }
    TRect r = textRect;
    r.Bottom += 2;
    TCanvas* c = Canvas();
    TColor back = Transparent() ? background : XPColorSelection;
    TColor fore = Transparent() ? textColor : XPColorSelectionText;
    if (!Transparent()) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(back);
        c->FillRect(r);
    }
    c->Font()->Assign(Font());
    c->Font()->SetColor(fore);
    c->Brush()->SetStyle(bsClear);
    c->TextOut(r.Left, r.Top, Text());
    TRect f{r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1};
    c->Font()->SetColor(clWhite);
    c->DrawFocusRect(f);
}

void TXPCustomComboBox::PaintButton(TXPEditButton* button) {
    if (XPLookMode() == 2 && button == Button()) {
        bool show = IsDesigning() || !Transparent() || Focused() || Hot() || button->Hot();
        if (!show) return;
        TRect r = button->ClientRect();
        if (HTHEME theme = OpenThemeData(Handle(), u"COMBOBOX")) {
            DrawThemeBackground(theme, button->Canvas()->Handle(), CP_DROPDOWNBUTTON, button->DrawState(), &r,
                                nullptr);
            CloseThemeData(theme);
        }
        return;
    }
    TXPCustomButtonEdit::PaintButton(button);
}

void TXPCustomComboBox::PaintGlyph(TXPEditButton* button, const TRect& rect) {
    if (XPLookMode() == 2 && button == Button()) return;
    TXPCustomButtonEdit::PaintGlyph(button, rect);
}
