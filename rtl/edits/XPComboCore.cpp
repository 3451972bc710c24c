// The drop-down list and the combo logic shared by the combo boxes and the
// in-place combo editors.
#include <algorithm>

#include "WinGdi.h"
#include "XPCombo.h"

namespace {

// The right and bottom edges are outside, as usual for Windows rectangles: a window from 10 to 110
// holds X 109 but not 110. If GetWindowRect fails, the zeroed rectangle holds no point and the
// answer is false.
bool Inside(HWND window, const TPoint& screen) {
    TRect r{};
    GetWindowRect(window, &r);
    return screen.X >= r.Left && screen.X < r.Right && screen.Y >= r.Top && screen.Y < r.Bottom;
}

// Every open list, whichever family it belongs to, is served by the same
// hook procedures; each family keeps its own state.
TXPDropDownState* g_hooked[2] = {nullptr, nullptr};

// The callback may close the list, which makes Unhook clear the slot during the loop. The loop
// goes on undisturbed, because the array keeps its size and s is a copy of the slot's pointer.
template <typename F>
void ForEachOpen(F f) {
    for (TXPDropDownState* s : g_hooked)
        if (s && s->List) f(*s);
}

HHOOK AnyMouseHook() {
    for (TXPDropDownState* s : g_hooked)
        if (s && s->MouseHook) return s->MouseHook;
    return nullptr;
}

HHOOK AnyAppHook() {
    for (TXPDropDownState* s : g_hooked)
        if (s && s->AppHook) return s->AppHook;
    return nullptr;
}

LRESULT DropDownMouseHook(int code, WPARAM wParam, LPARAM lParam) {
    HHOOK next = AnyMouseHook();
    // HC_NOREMOVE means the message was only peeked at and will come again; acting on it now would
    // handle one click twice.
    if (code == HC_NOREMOVE || code < 0) return CallNextHookEx(next, code, wParam, lParam);
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    UINT msg = static_cast<UINT>(wParam);
    bool press = msg == WM_LBUTTONDOWN || msg == WM_NCLBUTTONDOWN;
    bool release = msg == WM_LBUTTONUP || msg == WM_NCLBUTTONUP;
    bool swallow = false;
    ForEachOpen([&](TXPDropDownState& s) {
        TXPPopupListBox* list = s.List;
        HWND listWindow = list->WindowHandle();
        bool inList = listWindow && Inside(listWindow, info->pt);
        if ((press || release) && !inList) {
            TXPComboCore* combo = list->Combo();
            // The order matters: CloseUp runs SetDroppedDown, which uses up a pending
            // ignoreNextDropDown_, and only then does ListClosedByClick record whether the click
            // fell on the combo box. ComboButtonClick reads that record if the same click goes on
            // to press the button, and leaves the list closed.
            list->CloseUp(false);
            TWinControl* c = combo->ComboControl();
            combo->ListClosedByClick(c->HandleAllocated() && Inside(c->WindowHandle(), info->pt));
        } else if (msg == WM_MOUSEMOVE && !inList) {
            swallow = true;
        }
    });
    if (swallow) return 0;
    return CallNextHookEx(next, code, wParam, lParam);
}

// The application losing (or gaining) activation closes the open list.
LRESULT AppWindowHook(int code, WPARAM wParam, LPARAM lParam) {
    HHOOK next = AnyAppHook();
    if (code >= 0) {
        const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (cwp->message == WM_ACTIVATEAPP) ForEachOpen([](TXPDropDownState& s) { s.List->CloseUp(false); });
    }
    return CallNextHookEx(next, code, wParam, lParam);
}

void Unhook(TXPDropDownState& s) {
    if (s.AppHook) UnhookWindowsHookEx(s.AppHook);
    if (s.MouseHook) UnhookWindowsHookEx(s.MouseHook);
    s.AppHook = s.MouseHook = nullptr;
    s.List = nullptr;
    for (TXPDropDownState*& slot : g_hooked)
        if (slot == &s) slot = nullptr;
}

void Hook(TXPDropDownState& s, TXPPopupListBox* list) {
    s.List = list;
    s.MouseHook = SetWindowsHookEx(WH_MOUSE, DropDownMouseHook, nullptr, 0);
    s.AppHook = SetWindowsHookEx(WH_CALLWNDPROC, AppWindowHook, nullptr, 0);
    for (TXPDropDownState*& slot : g_hooked)
        if (!slot || slot == &s) {
            slot = &s;
            break;
        }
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

// ---------------------------------------------------------------------------
// The drop-down list

TXPPopupListBox::TXPPopupListBox(TXPComboCore* combo, TComponent* owner) : TCustomXPListBox(owner), combo_(combo) {
    controlStyle_.Include(csNoDesignVisible);
    SetVisible(false);
    SetTabStop(false);
}

// The base call comes first, since the style words it sets are replaced whole here, while the
// class style is only added to.
void TXPPopupListBox::CreateParams(TCreateParams& params) {
    TCustomXPListBox::CreateParams(params);
    // A tool window of its own above every window: no parent window.
    params.Style = WS_POPUP | WS_CLIPCHILDREN | WS_BORDER;
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    params.WndParent = nullptr;
    params.WindowClassStyle |= CS_SAVEBITS;
}

// The change lock makes SyncListToText return at once if the write leads there, so the list's
// index is not set again from inside its own update.
void TXPPopupListBox::FirstItemCurrent() {
    TXPEditCore& edit = combo_->ComboEngine();
    edit.LockChange();
    combo_->ComboSetText(Items()->Get(ItemIndex()));
    edit.UnlockChange();
}

void TXPPopupListBox::Click() {
    TCustomXPListBox::Click();
    if (combo_->droppedDown_) combo_->ListPicked();
}

// Closing can start here or in SetDroppedDown, and each calls the other. Starting here, closing_
// stops the inner CloseUp once it has hidden the window; starting there, droppedDown_ is already
// false and the inner SetDroppedDown returns. Accepting then writes the current item's text, after
// OnCloseUp has run. Otherwise the index goes back to the item matching the edit's text, undoing
// what hovering changed.
void TXPPopupListBox::CloseUp(bool accept) {
    TXPDropDownState& state = combo_->ComboDropState();
    if (state.List == this) {
        if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
        Unhook(state);
    }
    if (HandleAllocated()) ShowWindow(WindowHandle(), SW_HIDE);
    SetVisible(false);
    if (closing_) return;
    closing_ = true;
    combo_->SetDroppedDown(false);
    closing_ = false;
    TXPEditCore& edit = combo_->ComboEngine();
    if (accept) {
        if (ItemIndex() >= 0) combo_->ComboSetText(Items()->Get(ItemIndex()));
        edit.ShowCaret();
        if (combo_->Style() == xcsDropDown) edit.TXPEditCore::SelectAll();
    } else {
        edit.LockChange();
        LockClick();
        SetItemIndex(Items()->IndexOf(edit.GetTextA()));
        UnlockClick();
        edit.UnlockChange();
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
                combo_->ComboKeyDownFromList(key, shift);
            }
            m.Result = 0;
            return;
        }
        case WM_CHAR: {
            char c = static_cast<char>(m.WParam);
            // Return and Escape are dealt with as key-down messages; their characters must not
            // reach the search text.
            if (c != '\r' && c != 27) combo_->ComboKeyPressFromList(c);
            m.Result = 0;
            return;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP: m.Result = 0; return;
        case WM_MOUSEMOVE: {
            TPoint p{MessageX(m), MessageY(m)};
            TCustomXPListBox::WndProc(m);
            // The row under the mouse becomes current, but with clicks locked, so that hovering is
            // not taken for a pick and the edit keeps its text until the button is released. Moves
            // over the scroll bar strip do not count.
            if (!(VerticalBar()->Visible() && p.X >= ItemsWidth())) {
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
// The combo logic

void TXPComboCore::CreateDropDownList(TXPPopupListBox* list) {
    list_ = list;
    list_->Items()->SetCaseSensitive(false);
}

void TXPComboCore::CloseDropDownList() {
    if (droppedDown_ && list_) list_->CloseUp(false);
}

// Reads the index back instead of relying on the argument, so the text written matches what the
// list accepted. With nothing current the text becomes empty.
void TXPComboCore::SetItemIndex(int index) {
    list_->SetItemIndex(index);
    int i = list_->ItemIndex();
    ComboSetText(i >= 0 ? Items()->Get(i) : AnsiString());
}

void TXPComboCore::SetStyle(TXPComboBoxStyle style) {
    if (style == xcsSimple) style = xcsDropDown;
    if (style == style_) return;
    style_ = style;
    list_->SetStyle(style == xcsOwnerDrawFixed ? xlbOwnerDrawFixed : xlbStandard);
    // On entering a list style the text must be one of the items: if it is found its row becomes
    // current, otherwise the text is cleared. xcsSimple does not get this far, as it has been
    // turned into xcsDropDown.
    if (IsListStyle()) {
        int i = Items()->IndexOf(ComboEngine().GetTextA());
        if (i >= 0)
            list_->SetItemIndex(i);
        else
            ComboSetText("");
    }
    ComboControl()->Invalidate();
}

// In xcsDropDownList an unknown text leaves no current item and so an empty text. The other
// styles, xcsOwnerDrawFixed included, pass the text on as given and then look for a matching row.
void TXPComboCore::ComboSetTextA(const AnsiString& text) {
    if (style_ == xcsDropDownList) {
        SetItemIndex(Items()->IndexOf(text));
        return;
    }
    ComboSetText(text);
    SyncListToText();
}

void TXPComboCore::ComboSetTextInternal(const AnsiString& text,
                                        const std::function<void(const AnsiString&)>& inherited) {
    if (style_ == xcsDropDownList) {
        int i = Items()->IndexOf(text);
        list_->SetItemIndex(i);
        inherited(i >= 0 ? Items()->Get(i) : AnsiString());
        return;
    }
    inherited(text);
    SyncListToText();
}

// Makes the row that equals the text current, or none. Clicks are locked so that this is not taken
// for a pick, and the raised depth makes ComboWndProc ignore a WM_SETTEXT arriving meanwhile.
void TXPComboCore::SyncListToText() {
    if (ComboEngine().ChangeLock() > 0) return;
    ++setTextDepth_;
    list_->LockClick();
    list_->SetItemIndex(Items()->IndexOf(ComboEngine().GetTextA()));
    list_->UnlockClick();
    --setTextDepth_;
}

int TXPComboCore::WidestItem(TCanvas* canvas) {
    int widest = 0;
    for (int i = 0; i < Items()->Count(); ++i) {
        const AnsiString& t = Items()->Get(i);
        if (t.empty()) continue;
        TRect r{0, 0, 0, 0};
        ::DrawTextA(canvas->Handle(), t.c_str(), static_cast<int>(t.size()), &r,
                    DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        widest = std::max(widest, r.Width());
    }
    return widest;
}

void TXPComboCore::ComboClear() {
    // The qualified call passes by the Clear override, which would lead straight back here.
    ComboEngine().TXPEditCore::Clear();
    Items()->Clear();
}

void TXPComboCore::ComboPaste() {
    list_->SetItemIndex(-1);
    ComboEngine().TXPEditCore::Paste();
}

// A focused pick-only combo box shows its text on the selection colour
// (the background's when transparent) inside a focus rectangle.
void TXPComboCore::PaintFocusedListText(TCanvas* c, const TRect& textRect, TColor background, TColor textColor,
                                        TColor selection, TColor selectionText) {
    TXPEditCore& edit = ComboEngine();
    TRect r = textRect;
    r.Bottom += 2;
    TColor back = edit.Transparent() ? background : selection;
    TColor fore = edit.Transparent() ? textColor : selectionText;
    if (!edit.Transparent()) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(back);
        c->FillRect(r);
    }
    c->Font()->Assign(ComboControl()->Font());
    c->Font()->SetColor(fore);
    c->Brush()->SetStyle(bsClear);
    c->TextOut(r.Left, r.Top, edit.GetTextA());
    TRect f{r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1};
    c->Font()->SetColor(clWhite);
    c->DrawFocusRect(f);
}

// Opening and closing --------------------------------------------------------------

void TXPComboCore::ComboButtonClick() {
    if (ComboLoading() || ComboEngine().ReadOnly()) return;
    // The click that closed the open list now arrives at the button. Marking the next drop-down as
    // ignored turns the request below into a close, which changes nothing, so a second click on
    // the box closes the list instead of reopening it.
    if (closedByOwnerClick_) {
        closedByOwnerClick_ = false;
        ignoreNextDropDown_ = true;
    }
    SetDroppedDown(true);
}

void TXPComboCore::SetDroppedDown(bool open) {
    ComboEngine().HotTrackUnderline(false);
    if (ignoreNextDropDown_) {
        ignoreNextDropDown_ = false;
        open = false;
    }
    if (open == droppedDown_) return;
    // Set before the events and focus changes below, so a nested call for the same state returns
    // at once. OnDropDown comes before ShowDropDownList, so items its handler adds are still
    // measured.
    droppedDown_ = open;
    TWinControl* c = ComboControl();
    if (open) {
        if (OnDropDown) OnDropDown(c);
        if (c->CanFocus() && !c->Focused()) c->SetFocus();
        ShowDropDownList();
    } else {
        list_->CloseUp(false);
        if (c->CanFocus() && !c->Focused()) c->SetFocus();
        list_->SetTabStop(false);
    }
    c->Invalidate();
    if (!droppedDown_ && OnCloseUp) OnCloseUp(c);
}

void TXPComboCore::ShowDropDownList() {
    list_->Font()->Assign(ComboControl()->Font());
    if (ComboEngine().HotTrack()) {
        TFontStyles s = list_->Font()->Style();
        s.Exclude(fsUnderline);
        list_->Font()->SetStyle(s);
    }
    // Window, font and row height must be ready before DropSize, which multiplies the row height
    // by the number of rows.
    list_->HandleNeeded();
    list_->UpdateItemHeight();
    TSize size = DropSize();
    TPoint p = DropPoint();
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfo(MonitorFromPoint(p, 0), &info);
    // Shifts the list back by what sticks out: at 1800 with a width of 200 and a work area ending
    // at 1920, it moves by 80 to 1720. The bottom edge is treated alike, so the list may then
    // cover the combo box.
    if (p.X + size.cx > info.rcWork.Right) p.X -= p.X + size.cx - info.rcWork.Right;
    if (p.Y + size.cy > info.rcWork.Bottom) p.Y -= p.Y + size.cy - info.rcWork.Bottom;
    list_->SetBounds(p.X, p.Y, size.cx, size.cy);
    SetWindowPos(list_->WindowHandle(), HWND_TOPMOST, p.X, p.Y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    list_->SetTopIndex(list_->ItemIndex());
    list_->SetVisible(true);
    ++setTextDepth_;
    AnsiString text = ComboEngine().GetTextA();
    SendMessage(list_->WindowHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    --setTextDepth_;
    Hook(ComboDropState(), list_);
}

// Writes the text under the change lock and then sends ComboChange itself, so the notification
// comes when the text and the list agree, and before OnSelect.
void TXPComboCore::ListPicked() {
    int i = list_->ItemIndex();
    TXPEditCore& edit = ComboEngine();
    edit.LockChange();
    ComboSetText(i >= 0 ? Items()->Get(i) : AnsiString());
    edit.UnlockChange();
    ComboChange();
    if (OnSelect) OnSelect(ComboControl());
}

// Keys, completion and wheel -------------------------------------------------------

void TXPComboCore::Step(int delta) {
    int i = list_->ItemIndex();
    int next = i < 0 ? 0 : std::max(0, i + delta);
    SetItemIndex(std::min(next, Items()->Count() - 1));
    if (style_ == xcsDropDown) ComboEngine().TXPEditCore::SelectAll();
}

void TXPComboCore::ComboKeyDown(WORD& key, TShiftState shift) {
    bool alt = shift.Contains(ssAlt);
    if (ComboEngine().ReadOnly()) {
        if (style_ == xcsDropDown &&
            (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT || key == VK_INSERT))
            ComboInheritedKeyDown(key, shift);
        else
            key = 0;
        return;
    }
    if (IsListStyle()) {
        ComboPlainKeyDown(key, shift);
        switch (key) {
            case VK_END: SetItemIndex(Items()->Count() - 1); break;
            case VK_HOME: SetItemIndex(0); break;
            case VK_LEFT:
            case VK_UP:
                if (alt) ComboClickButton();
                else Step(-1);
                break;
            case VK_RIGHT:
            case VK_DOWN:
                if (alt) ComboClickButton();
                else Step(1);
                break;
            default: break;
        }
        return;
    }
    // Decided before the edit sees the key, so Alt with an arrow still clicks the button if the
    // edit clears the key. Plain arrows are tested afterwards and step only if the key survives.
    bool altArrow = (key == VK_UP || key == VK_DOWN) && alt;
    if (!altArrow || AltArrowsReachEdit()) ComboInheritedKeyDown(key, shift);
    if (altArrow) {
        ComboClickButton();
    } else if (key == VK_UP || key == VK_DOWN) {
        Step(key == VK_UP ? -1 : 1);
        key = 0;
    }
}

// Finds an item beginning with the text and makes it current. In the editable style, Ap matching
// the item Apple shows Ap plus ple and selects 3 characters from position 2, so the next key
// replaces them; what was typed is kept as typed. The list styles show the item itself and
// remember the text as the search. An empty text drops the current item and counts as no match.
bool TXPComboCore::SelectMatchingItem(const WideString& text) {
    TXPEditCore& edit = ComboEngine();
    if (text.empty()) {
        list_->SetItemIndex(-1);
        ComboChange();
        return false;
    }
    int start = list_->ItemIndex();
    if (start == 0 && edit.GetTextA() != Items()->Get(0)) start = -1;
    int found = list_->FindPrefix(WideToAnsiString(text), false, start);
    if (found < 0) return false;
    int before = list_->ItemIndex();
    list_->LockClick();
    list_->SetItemIndex(found);
    list_->UnlockClick();
    if (IsListStyle()) {
        search_ = text;
        edit.LockChange();
        ComboSetText(Items()->Get(found));
        edit.UnlockChange();
        ComboChange();
    } else {
        WideString item = AnsiToWide(Items()->Get(found));
        WideString shown = text + item.substr(std::min(text.size(), item.size()));
        edit.LockChange();
        edit.SetEditText(shown);
        edit.UnlockChange();
        ComboControl()->Invalidate();
        edit.SetSelStart(static_cast<int>(text.size()));
        edit.SetSelLength(static_cast<int>(shown.size() - text.size()));
        ComboChange();
    }
    if (found != before) ComboClick();
    return true;
}

void TXPComboCore::ComboKeyPress(char& key) {
    TXPEditCore& edit = ComboEngine();
    if (edit.ReadOnly()) {
        key = 0;
        return;
    }
    if (!AutoComplete) {
        ComboInheritedKeyPress(key);
        return;
    }
    char original = key;
    edit.LockKeys();
    // The edit's key handling runs first under the key lock and can refuse the key by clearing it;
    // any other change it makes to the key is undone below.
    ComboInheritedKeyPress(key);
    edit.UnlockKeys();
    if (key == 0) return;
    key = original;
    if (IsListStyle()) {
        DWORD now = GetTickCount();
        // Unsigned subtraction stays right when the tick counter wraps. With a delay of 500, keys
        // at 1000 and 1600 start a new search, while keys at 1000 and 1400 build on one.
        if (now - lastKeyTick_ >= SearchDelay()) search_.clear();
        lastKeyTick_ = now;
    } else {
        search_ = edit.WideText();
    }
    bool selectionToEnd = edit.SelStart() + edit.SelLength() >= static_cast<int>(edit.WideText().size());
    // Completion adds to the end of the text, so a key typed further inside it goes to the edit as
    // it is.
    if (style_ != xcsDropDownList && !selectionToEnd) {
        ComboType(key);
        return;
    }
    if (key == '\b') {
        if (edit.SelLength() > 0) {
            edit.DeleteSelection();
            list_->SetItemIndex(-1);
        } else if (IsListStyle() || edit.WideText().empty()) {
            if (!search_.empty()) search_.pop_back();
        } else if (edit.CaretPos() > 0) {
            list_->SetItemIndex(-1);
            ComboType(key);
            search_ = edit.WideText();
        } else {
            list_->SetItemIndex(-1);
            ComboChange();
        }
        key = 0;
        return;
    }
    if (key == '\t') {
        if (AutoDropDown && droppedDown_) SetDroppedDown(false);
        return;
    }
    if (key == 27) return;
    if (AutoDropDown && !droppedDown_) ComboButtonClick();
    WideString ch = AnsiToWide(std::string_view(&key, 1));
    // The selected tail is left out: with Apple shown and the selection starting at 2, typing r
    // asks for Apr, which can find April.
    WideString candidate = edit.SelLength() > 0 && !IsListStyle()
                               ? search_.substr(0, static_cast<size_t>(edit.SelStart())) + ch
                               : search_ + ch;
    if (SelectMatchingItem(candidate)) {
        key = 0;
    } else if (style_ != xcsDropDownList) {
        ComboType(key);
    }
}

// Messages ---------------------------------------------------------------------------

bool TXPComboCore::ComboWndProc(TMessage& m, const std::function<void()>& inherited) {
    // The list gives back keys that are not its own by calling the FromList methods, not by
    // sending a message here, so they do not meet this test again.
    if (droppedDown_ && m.Msg >= WM_KEYDOWN && m.Msg <= WM_KEYLAST) {
        // While the list is open, keys go to it.
        list_->WindowProc(m);
        return true;
    }
    TWinControl* c = ComboControl();
    switch (m.Msg) {
        case WM_KILLFOCUS:
            if (droppedDown_) SetDroppedDown(false);
            inherited();
            if (IsListStyle()) c->Invalidate();
            return true;
        case WM_SETFOCUS:
            inherited();
            if (IsListStyle()) c->Invalidate();
            return true;
        case CM_ENABLEDCHANGED:
            inherited();
            if (droppedDown_) SetDroppedDown(false);
            return true;
        case WM_SETTEXT: {
            if (setTextDepth_ > 0) {
                m.Result = 1;
                return true;
            }
            AnsiString t = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
            // A list style takes only an empty text or one of its items, except while loading. A
            // refused text leaves the old one in place, and the result still reports success.
            if (ComboLoading() || style_ == xcsDropDown || t.empty() || Items()->IndexOf(t) >= 0) ComboSetText(t);
            SyncListToText();
            m.Result = 1;
            return true;
        }
        case CM_WANTSPECIALKEY:
            inherited();
            // With the list open, claims Return and Escape so that the dialog does not use them
            // for its default and cancel buttons.
            if (droppedDown_ && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE)) m.Result = 1;
            return true;
        case WM_MOUSEWHEEL: {
            if (ComboEngine().ReadOnly()) return false;
            if (droppedDown_) {
                list_->WindowProc(m);
                return true;
            }
            // The high word is signed: a turn away from the user is positive and steps up one row.
            // Only the sign counts, so 240 moves one row just as 120 does.
            int delta = static_cast<int16_t>(HIWORD(m.WParam));
            if (delta != 0) Step(delta > 0 ? -1 : 1);
            m.Result = 1;
            return true;
        }
        default: return false;
    }
}
