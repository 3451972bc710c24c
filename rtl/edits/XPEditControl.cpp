// The dialogs' edit box: window, messages, painting in the three looks, the
// transparent-edit hook and the numeric mode.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "SysUtils.h"
#include "WinGdi.h"
#include "WinTheme.h"
#include "XPEdits2.h"

namespace {

// Transparent edits and the hook that repaints them when what lies behind
// them paints or changes size.
std::vector<TCustomXPEdit*> g_transparent;
HHOOK g_hook = nullptr;

// Sees messages sent to windows before their own procedures do, and invalidates the transparent
// edits lying over a sender that is about to paint, change size or receive a reflected control
// message.
LRESULT TransparentHook(int code, WPARAM wParam, LPARAM lParam) {
    LRESULT r = CallNextHookEx(g_hook, code, wParam, lParam);
    if (code < 0) return r;
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    UINT msg = cwp->message;
    bool interesting = (msg > CN_BASE && msg < CN_BASE + 500) || msg == WM_PAINT || msg == WM_SIZE;
    if (!interesting) return r;
    TWinControl* sender = TWinControl::FindControl(cwp->hwnd);
    if (!sender) return r;
    TRect senderRect{};
    GetWindowRect(cwp->hwnd, &senderRect);
    // Works on a copy, so an edit that registers or leaves during the loop can't upset the
    // iteration.
    std::vector<TCustomXPEdit*> edits = g_transparent;
    for (TCustomXPEdit* e : edits) {
        if (e == sender || !e->HandleAllocated() || !e->Transparent()) continue;
        TRect editRect{};
        GetWindowRect(e->WindowHandle(), &editRect);
        TRect overlap{};
        // Both rectangles are in screen coordinates, so windows with different parents can be
        // compared.
        if (!IntersectRect(&overlap, &senderRect, &editRect)) continue;
        // Counts as background if it is the edit's owner, or a control with the same owner that is
        // not itself one of these edits. Without the second test, overlapping edits could keep
        // invalidating each other.
        bool related = sender == e->Owner() ||
                       (!dynamic_cast<TCustomXPEdit*>(sender) && sender->Owner() == e->Owner());
        if (related) e->Invalidate();
    }
    return r;
}

// Adding an edit twice or removing one that isn't listed does nothing, so the destructor can call
// this whether or not the edit was ever transparent.
void RegisterTransparent(TCustomXPEdit* e, bool on) {
    auto it = std::find(g_transparent.begin(), g_transparent.end(), e);
    if (on && it == g_transparent.end()) {
        if (g_transparent.empty()) g_hook = SetWindowsHookEx(WH_CALLWNDPROC, TransparentHook, nullptr, 0);
        g_transparent.push_back(e);
    } else if (!on && it != g_transparent.end()) {
        g_transparent.erase(it);
        if (g_transparent.empty() && g_hook) {
            UnhookWindowsHookEx(g_hook);
            g_hook = nullptr;
        }
    }
}

}  // namespace

bool TransparentEditHookInstalled() { return g_hook != nullptr; }
int TransparentEditCount() { return static_cast<int>(g_transparent.size()); }

TCustomXPEdit::TCustomXPEdit(TComponent* owner) : TXPCustomControl(owner) {
    SharedEditMenu();
    SetBorderStyleField(bsSingle);
    controlStyle_.Include(csClickEvents).Include(csDoubleClicks).Exclude(csOpaque);
    SetBounds(Left(), Top(), 121, 21);
    SetParentColor(false);
    SetCursor(crDefault);
    SetTabStop(true);
    // The frame follows the look at creation.
    if (XPLookMode() == 0)
        SetFrame(0, 1);
    else
        SetFrame(1, 2);
    ClearUndo();
}

TCustomXPEdit::~TCustomXPEdit() { RegisterTransparent(this, false); }

void TCustomXPEdit::Loaded() {
    TXPCustomControl::Loaded();
    // Text read while loading is the starting state, not something the user can undo.
    ClearUndo();
}

void TCustomXPEdit::Change() {
    // OnChange stays silent while loading and while a change lock is held.
    if (IsLoading() || ChangeLock() > 0) return;
    if (OnChange) OnChange(this);
}

void TCustomXPEdit::SetTextA(const AnsiString& text) { TXPEditCore::SetTextA(text); }

void TCustomXPEdit::SetTextInternal(const AnsiString& text) {
    // TControl::SetText sends the text-changed notice after this.
    SetEditText(AnsiToWide(text));
    Invalidate();
    // Text set by the program starts a new undo history, so Undo can't bring back the text before
    // it.
    ClearUndo();
}

void TCustomXPEdit::SetTransparent(bool v) {
    if (v == Transparent()) return;
    SetTransparentField(v);
    RegisterTransparent(this, v);
    // The transparent style is applied in CreateParams, so an existing window has to be made again
    // to pick it up.
    if (HandleAllocated()) RecreateWnd();
}

void TCustomXPEdit::SetAutoSize(bool v) {
    autoSize_ = v;
    // Turning it on refits the height at once through FontChanged; turning it off leaves the
    // height as it is.
    if (v) Perform(CM_FONTCHANGED, 0, 0);
}

void TCustomXPEdit::SetBorderStyle(TBorderStyle style) {
    if (style == EditBorderStyle()) return;
    SetBorderStyleField(style);
    if (HandleAllocated()) RecreateWnd();
}

// The order sets the priority: a read-only edit that has the focus reports ETS_READONLY, and a
// disabled one reports ETS_DISABLED whatever else holds.
int TCustomXPEdit::GetThemeState() {
    if (!Enabled()) return ETS_DISABLED;
    if (ReadOnly()) return ETS_READONLY;
    if (Focused()) return ETS_FOCUSED;
    if (Hot()) return ETS_HOT;
    return ETS_NORMAL;
}

TRect TCustomXPEdit::GetTextRect() {
    TRect r = TXPEditCore::GetTextRect();
    if (XPLookMode() != 0) r.Bottom -= 2;
    return r;
}

TPoint TCustomXPEdit::CoreCursorPoint() {
    TPoint p{};
    GetCursorPos(&p);
    return ScreenToClient(p);
}

void TCustomXPEdit::CreateParams(TCreateParams& params) {
    TXPCustomControl::CreateParams(params);
    // In look 0 the border belongs to the window itself. The other looks draw theirs inside the
    // client area in Paint, so a window border would double it.
    if (XPLookMode() == 0 && EditBorderStyle() == bsSingle && !Transparent()) {
        if (Ctl3D())
            params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            params.Style |= WS_BORDER;
    }
    if (Transparent()) params.ExStyle |= WS_EX_TRANSPARENT;
}

void TCustomXPEdit::CreateWnd() {
    TXPCustomControl::CreateWnd();
    HandleCreateWnd();
    // FontChanged does no measuring without a window, so this is the first point at which the
    // height can be fitted.
    Perform(CM_FONTCHANGED, 0, 0);
}

void TCustomXPEdit::FontChanged() {
    Canvas()->Font()->Assign(Font());
    if (!HandleAllocated()) return;
    int border = 0;
    // Allows for the border CreateParams asked for: with an edge of 2 pixels the 3-D border takes
    // 4, the flat one 2. The two conditions must stay in step or the height comes out wrong.
    if (XPLookMode() == 0 && !Transparent() && EditBorderStyle() != bsNone)
        border = Ctl3D() ? 2 * GetSystemMetrics(SM_CYEDGE) : 2;
    int needed = HandleFontChanged(border);
    // Without auto-size the edit grows but doesn't shrink. If 21 is needed, a height of 15 becomes
    // 21 in both modes, while 30 becomes 21 with auto-size and stays 30 without.
    if (autoSize_ || Height() < needed) SetHeight(needed);
    Invalidate();
}

void TCustomXPEdit::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CM_FONTCHANGED:
            TXPCustomControl::WndProc(m);
            FontChanged();
            return;
        case CM_CTL3DCHANGED:
            TXPCustomControl::WndProc(m);
            if (HandleAllocated()) RecreateWnd();
            return;
        case CM_ENTER:
            // Tells the core whether the left mouse button is down as focus arrives, so it can
            // tell a click from a move by keyboard.
            HandleEnter((GetKeyState(VK_LBUTTON) & 0x8000) != 0);
            break;
        case WM_ERASEBKGND:
            if (Transparent() && DoubleBuffered() && !IsDesigning()) {
                // The parent's background is drawn into the device context being erased, and the
                // result of 1 reports the erasing as done. Going on to the inherited handler could
                // paint over it.
                PaintParentBackground(this, reinterpret_cast<HDC>(m.WParam));
                m.Result = 1;
                return;
            }
            break;
        default:
            // True means the message is finished, including any inherited handling the core ran
            // through the lambda. On false it falls to the call below, so the inherited handler
            // doesn't run twice.
            if (HandleEditMessage(m, [&] { TXPCustomControl::WndProc(m); })) return;
            break;
    }
    TXPCustomControl::WndProc(m);
}

void TCustomXPEdit::KeyDown(WORD& key, TShiftState shift) {
    TXPCustomControl::KeyDown(key, shift);
    // The inherited call can set the key to zero to swallow it, and then the core must not act on
    // it. KeyPress follows the same rule.
    if (key) HandleKeyDown(key, shift);
}

void TCustomXPEdit::KeyPress(char& key) {
    TXPCustomControl::KeyPress(key);
    if (key) HandleKeyPress(key);
}

void TCustomXPEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TXPCustomControl::MouseDown(button, shift, x, y);
    // Focus is taken before the core handles the press, so the caret and selection are set in an
    // edit that already has it. The right button counts too, as the menu commands act on this
    // edit.
    if ((button == mbLeft || button == mbRight) && !Focused() && CanFocus()) SetFocus();
    HandleMouseDown(button, shift, x, y);
}

void TCustomXPEdit::MouseMove(TShiftState shift, int x, int y) {
    TXPCustomControl::MouseMove(shift, x, y);
    HandleMouseMove(x, y);
}

void TCustomXPEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The core finishes its mouse tracking before the inherited call, so code run from there finds
    // the selection settled.
    HandleMouseUp();
    TXPCustomControl::MouseUp(button, shift, x, y);
}

void TCustomXPEdit::DblClick() {
    TXPCustomControl::DblClick();
    // A double click brings no coordinates, so the point is read from the cursor.
    TPoint p = CoreCursorPoint();
    HandleDblClick(p.X, p.Y);
}

TPopupMenu* TCustomXPEdit::GetPopupMenu() {
    // An assigned menu takes the place of the shared editing menu.
    if (TPopupMenu* own = PopupMenu()) return own;
    return PrepareEditMenu();
}

// ---------------------------------------------------------------------------
// Painting

void TCustomXPEdit::Paint() {
    // Chooses the colours first, then draws frame and background unless the edit is transparent,
    // and leaves the text to PaintText. The area under the button is clipped out of the background
    // work.
    uint8_t look = XPLookMode();
    bool enabled = Enabled();
    bool skinnedReadOnly = ReadOnly() && look != 0;
    bool showSelection = Focused() || !HideSelection();
    TColor background, text, frame, selText, selBack;
    if (enabled) {
        background = skinnedReadOnly ? XPColorDisabled : XPColorWindow;
        text = Font()->Color();
        frame = static_cast<TColor>(RGB(127, 157, 185));
        // Has to come before the selection colours, since a hidden selection borrows the final
        // background and text colours and so looks like ordinary text.
        if (look == 2) GetThemedEditColors(true, skinnedReadOnly, background, text);
        selBack = showSelection ? XPColorSelection : background;
        selText = showSelection ? XPColorSelectionText : text;
    } else {
        text = XPColorBorder;
        background = look == 0 ? XPColorWindow : XPColorDisabled;
        if (look == 2) GetThemedEditColors(false, skinnedReadOnly, background, text);
        frame = text;
        // A disabled edit shows its selection by swapping text and background instead of using the
        // highlight colours.
        selBack = showSelection ? text : background;
        selText = showSelection ? background : text;
    }
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    HDC dc = c->Handle();
    TRect client = ClientRect();
    if (!Transparent()) {
        TRect button = GetButtonRect();
        if (look != 2) {
            TRect r = client;
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(EditBorderStyle() == bsSingle ? frame : background);
            // Each pass draws a one-pixel ring and shrinks the rectangle, so the margin rings
            // below start just inside the frame.
            for (int i = 0; i < FrameWidth(); ++i) {
                c->FrameRect(r);
                r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
            }
            // The exclusion must not outlast the margin drawing, so the clip state is saved here
            // and restored after it.
            int saved = SaveDC(dc);
            if (button.Width() > 0 && button.Height() > 0) ExcludeClipRect(dc, button.Left, button.Top, button.Right, button.Bottom);
            c->Brush()->SetColor(background);
            for (int i = 0; i < MarginWidth(); ++i) {
                c->FrameRect(r);
                r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
            }
            RestoreDC(dc, saved);
            // Fills the two rows above the bottom margin. With a client height of 21, a frame of 1
            // and a margin of 2, bottom is 18 and rows 16 and 17 are filled.
            int bottom = client.Bottom - FrameWidth() - MarginWidth();
            c->FillRect(TRect{FrameWidth(), bottom - 2, client.Right - FrameWidth(), bottom});
        } else {
            // Theme parts can be partly see-through, so the parent's background goes underneath.
            // If no theme opens, that is all that is drawn behind the text.
            PaintParentBackground(this, dc);
            int saved = SaveDC(dc);
            if (button.Width() > 0 && button.Height() > 0) ExcludeClipRect(dc, button.Left, button.Top, button.Right, button.Bottom);
            if (HTHEME theme = OpenThemeData(Handle(), u"EDIT")) {
                DrawThemeBackground(theme, dc, EP_EDITTEXT, GetThemeState(), &client, nullptr);
                CloseThemeData(theme);
            }
            RestoreDC(dc, saved);
        }
    }
    PaintText(background, frame, selText, selBack, text);
}

// ---------------------------------------------------------------------------
// Numbers

double TCustomXPEdit::GetNumberValue() {
    AnsiString t = GetTextA();
    switch (NumberType()) {
        case ntUnsignedInt: {
            static const char digits[] = "0123456789ABCDEF";
            int radix = RadixValue(NumberRadix());
            uint64_t v = 0;
            for (char ch : t) {
                char u = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
                const char* p = std::find(digits, digits + radix, u);
                // A character that is no digit in this radix counts as 0 but still shifts the
                // rest: "1F" gives 31 in radix 16, while "1-2" in radix 10 gives 102. Empty text
                // gives 0.
                int d = p == digits + radix ? 0 : static_cast<int>(p - digits);
                v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
            }
            return static_cast<double>(v);
        }
        case ntSignedInt: {
            int64_t v = 0;
            // Text that doesn't convert, including empty text, reads as 0.
            return TryStrToInt64(t, v) ? static_cast<double>(v) : 0.0;
        }
        case ntFloat: {
            char* end = nullptr;
            double v = std::strtod(t.c_str(), &end);
            // The whole text must be a number: "1.5" gives 1.5, but "1.5x" stops before the end
            // and gives 0.
            return (t.empty() || !end || *end) ? 0.0 : v;
        }
        case ntNone: break;
    }
    return 0.0;
}

void TCustomXPEdit::SetNumberValue(double value) {
    switch (NumberType()) {
        case ntUnsignedInt: {
            static const char digits[] = "0123456789ABCDEF";
            auto v = static_cast<uint64_t>(std::nearbyint(value));
            int radix = RadixValue(NumberRadix());
            AnsiString s;
            // Digits come out lowest first, so each goes in at the front: 31 in radix 16 yields F,
            // then 1, making "1F". The test at the end lets zero still write "0".
            do {
                s.insert(s.begin(), digits[v % static_cast<uint64_t>(radix)]);
                v /= static_cast<uint64_t>(radix);
            } while (v > 0);
            SetTextA(s);
            break;
        }
        case ntSignedInt: SetTextA(IntToStr(static_cast<int64_t>(std::nearbyint(value)))); break;
        case ntFloat: {
            char buffer[64];
            // Writes a fixed number of decimals: 3.14159 with a precision of 2 becomes "3.14".
            std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(precision_), value);
            SetTextA(buffer);
            break;
        }
        case ntNone: break;
    }
}

void TCustomXPEdit::ChangeNumberFormat(const std::function<void()>& change) {
    // While loading, the text may not match the format yet, so it is left untouched.
    if (IsLoading()) {
        change();
        return;
    }
    // The value must be read under the old format and written under the new one. Coming from
    // ntNone it reads as 0, so "abc" becomes "0"; going to ntNone the text stays as it is.
    double v = GetNumberValue();
    change();
    SetNumberValue(v);
}

void TCustomXPEdit::SetNumberPrecision(TPrecision v) {
    // Capped before the comparison, so asking for 20 when the precision is already 15 changes
    // nothing.
    v = std::min<TPrecision>(v, 15);
    if (v == precision_) return;
    ChangeNumberFormat([&] { precision_ = v; });
}

void TCustomXPEdit::SetNumberRadix(TRadix v) {
    if (v == NumberRadix()) return;
    ChangeNumberFormat([&] {
        TNumberTypeEx type = NumberType();
        // Other radixes go with unsigned numbers, so a signed or float edit is switched over:
        // signed "31" set to radix 16 becomes unsigned "1F". An edit with no number type keeps
        // none.
        if (v != rdxDecimal && type != ntNone) type = ntUnsignedInt;
        SetNumberFilter(type, v);
    });
}

void TCustomXPEdit::SetNumberType(TNumberTypeEx v) {
    if (v == NumberType()) return;
    ChangeNumberFormat([&] {
        TRadix radix = NumberRadix();
        // The reverse of the rule in SetNumberRadix: signed and float numbers are decimal, so
        // unsigned "1F" in radix 16 becomes "31" when made signed.
        if (v == ntSignedInt || v == ntFloat) radix = rdxDecimal;
        SetNumberFilter(v, radix);
    });
    // Called once type, radix and text agree again, and during loading as well.
    NumberTypeChanged();
}
