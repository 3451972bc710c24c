// The in-place text editor on the edit engine.
#include "xpdxEdit.h"

#include "NaturalSort.h"
#include "XPDXCombo.h"
#include "dxTL.h"

namespace {

TdxInplaceEdit* MakeTextEditor(TdxTreeList* owner) { return new TdxInplaceTreeListTextEditW(owner); }
TdxInplaceEdit* MakePickEditor(TdxTreeList* owner) { return new TdxInplaceTreeListPickEditW(owner); }
TdxInplaceEdit* MakeDropDownEditor(TdxTreeList* owner) { return new TdxInplaceTreeListDropDownEditW(owner); }

// The constructor of this file-scope object runs during static initialization, so the editors are
// registered without anyone calling XPDXEditInitialize.
struct UnitStart {
    UnitStart() { XPDXEditInitialize(); }
} g_unitStart;

}  // namespace

void XPDXEditInitialize() {
    RegisterUnicodeInplaceEditor(ekText, MakeTextEditor);
    RegisterUnicodeInplaceEditor(ekPickList, MakePickEditor);
    RegisterUnicodeInplaceEditor(ekDropDown, MakeDropDownEditor);
    SetTreeListSortCompare(NaturalCompare);
}

TCustomXPDXEdit::TCustomXPDXEdit(TComponent* owner)
    : TdxInplaceEdit(owner), canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
    SharedEditMenu();
    controlStyle_.Include(csClickEvents).Include(csDoubleClicks).Exclude(csOpaque);
    SetBounds(Left(), Top(), 121, 21);
    SetCursor(crDefault);
    // The in-place look is always the classic one.
    SetFrame(0, 1);
    SetBorderStyleField(bsNone);
    ClearUndo();
}

TCustomXPDXEdit::~TCustomXPDXEdit() = default;

// Setting the properties while loading counts as neither a user edit nor an undo step, so both
// records are cleared once loading ends.
void TCustomXPDXEdit::Loaded() {
    TdxInplaceEdit::Loaded();
    ClearUndo();
    SetModified(false);
}

// The border is a window style that CreateParams reads, so a window that already exists has to be
// recreated to show the change.
void TCustomXPDXEdit::SetBorderStyle(TBorderStyle style) {
    if (style == EditBorderStyle()) return;
    SetBorderStyleField(style);
    if (HandleAllocated()) RecreateWnd();
}

// Compares the text read back after the write, not the argument, so the notification goes out only
// when the stored text really differs. Undo is kept here, unlike in SetTextA.
void TCustomXPDXEdit::SetEditingText(const WideString& text) {
    WideString before = WideText();
    SetEditText(text);
    if (WideText() != before) {
        Perform(CM_TEXTCHANGED, 0, 0);
        Invalidate();
    }
}

void TCustomXPDXEdit::SetTextA(const AnsiString& text) {
    SetEditingText(AnsiToWide(text));
    ClearUndo();
}

// Repaints even when the text is the same and sends no CM_TEXTCHANGED of its own.
void TCustomXPDXEdit::SetTextInternal(const AnsiString& text) {
    SetEditText(AnsiToWide(text));
    Invalidate();
    ClearUndo();
}

void TCustomXPDXEdit::SelectAll() { TXPEditCore::SelectAll(); }

void TCustomXPDXEdit::ApplySettings(const TdxInplaceEditSettings& settings) {
    TdxInplaceEdit::ApplySettings(settings);
    SetReadOnly(settings.ReadOnly);
    SetMaxLength(settings.MaxLength);
    SetOEMConvert(settings.OEMConvert);
    SetCharCase(settings.CharCase == ecUpper ? ecUpperCase
                                             : (settings.CharCase == ecLower ? ecLowerCase : ecNormal));
    if (HandleAllocated()) ClearUndo();
}

// Works on a copy so that switching the ellipsis off does not leak into the caller's view data;
// only the measured height and line count are handed back.
bool TCustomXPDXEdit::DrawCellValue(HDC dc, const TRect& rect, bool /*selected*/, TdxEditViewData& view) {
    TdxEditViewData plain = view;
    plain.EndEllipsis = false;
    bool drawn = DrawCellText(dc, rect, WideText(), plain);
    view.Height = plain.Height;
    view.LineCount = plain.LineCount;
    return drawn;
}

// Silent while loading or while changes are locked. The modified flag is set before the handlers
// run, so a handler that asks GetModified sees true, and one that clears the flag has the last
// word.
void TCustomXPDXEdit::Change() {
    if (IsLoading() || ChangeLock() > 0) return;
    SetModified(true);
    if (OnEditChange) OnEditChange(this);
    if (OnChange) OnChange(this);
}

void TCustomXPDXEdit::CreateParams(TCreateParams& params) {
    TdxInplaceEdit::CreateParams(params);
    if (EditBorderStyle() == bsSingle && !Transparent()) {
        params.Style |= WS_BORDER;
        if (Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
    }
    if (Transparent()) params.ExStyle |= WS_EX_TRANSPARENT;
}

// The font message is sent again because its height step is skipped while there is no window
// handle.
void TCustomXPDXEdit::CreateWnd() {
    TdxInplaceEdit::CreateWnd();
    HandleCreateWnd();
    Perform(CM_FONTCHANGED, 0, 0);
}

// A case that returns has already run the inherited handling or replaces it; a case that breaks
// gets it from the call at the end. The edit engine receives the inherited call as a function, so
// when it answers true that call must not be made a second time.
void TCustomXPDXEdit::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CM_FONTCHANGED: {
            TdxInplaceEdit::WndProc(m);
            canvas_->Font()->Assign(Font());
            if (HandleAllocated()) {
                // The height only grows: with 21 needed, 17 becomes 21 and 30 stays 30.
                int needed = HandleFontChanged(0);
                if (Height() < needed) SetHeight(needed);
            }
            Invalidate();
            return;
        }
        case CM_CTL3DCHANGED:
            TdxInplaceEdit::WndProc(m);
            if (HandleAllocated()) RecreateWnd();
            return;
        case CM_ENTER:
            // Tells the engine whether focus came with the left button down, judged by the control
            // state or by the high bit of the key state.
            HandleEnter(ControlState().Contains(csLButtonDown) || (GetKeyState(VK_LBUTTON) & 0x8000));
            break;
        // Reports the background as erased, since Paint fills it itself; erasing first would only
        // add flicker.
        case WM_ERASEBKGND: m.Result = 1; return;
        default:
            if (HandleEditMessage(m, [&] { TdxInplaceEdit::WndProc(m); })) return;
            break;
    }
    TdxInplaceEdit::WndProc(m);
}

// The device context is borrowed for this one paint. The handle is taken back before unlocking, so
// the canvas never keeps a context that is no longer valid.
void TCustomXPDXEdit::PaintWindow(HDC dc) {
    canvas_->Lock();
    canvas_->SetHandle(dc);
    canvas_->UpdateTextFlags();
    Paint();
    canvas_->SetHandle(nullptr);
    canvas_->Unlock();
}

void TCustomXPDXEdit::Paint() {
    // Classic look colours.
    bool enabled = Enabled();
    TColor background = clWindow;
    TColor text = enabled ? Font()->Color() : clGrayText;
    // The selection starts with the normal colours, so an unfocused editor that hides its
    // selection draws it like the other text. A disabled editor swaps text and background colours
    // instead of using the highlight.
    TColor selText = text, selBack = background;
    if (Focused() || !HideSelection()) {
        selText = enabled ? clHighlightText : background;
        selBack = enabled ? clHighlight : text;
    }
    canvas_->Font()->Assign(Font());
    if (!Transparent()) {
        TRect r = ClientRect();
        canvas_->Brush()->SetStyle(bsSolid);
        canvas_->Brush()->SetColor(background);
        // The margin ring and the strip above the bottom margin.
        for (int i = 0; i < MarginWidth(); ++i) {
            canvas_->FrameRect(r);
            r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
        }
        // By now r has lost the margin on each side: with a client height of 21 and a margin of 1,
        // its bottom is 20 and the strip covers pixel rows 18 and 19.
        canvas_->FillRect(TRect{FrameWidth(), r.Bottom - 2, ClientWidth() - FrameWidth(), r.Bottom});
    }
    PaintText(background, text, selText, selBack, text);
}

// The inherited handler goes first and may set the key to zero, which keeps it from the edit
// engine; KeyPress follows the same rule.
void TCustomXPDXEdit::KeyDown(WORD& key, TShiftState shift) {
    TdxInplaceEdit::KeyDown(key, shift);
    if (key) HandleKeyDown(key, shift);
}

void TCustomXPDXEdit::KeyPress(char& key) {
    TdxInplaceEdit::KeyPress(key);
    if (key) HandleKeyPress(key);
}

// Focus is requested before the engine gets the press, so the click is handled by an editor that
// has already been entered.
void TCustomXPDXEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TdxInplaceEdit::MouseDown(button, shift, x, y);
    if ((button == mbLeft || button == mbRight) && !Focused() && CanFocus()) SetFocus();
    HandleMouseDown(button, shift, x, y);
}

void TCustomXPDXEdit::MouseMove(TShiftState shift, int x, int y) {
    TdxInplaceEdit::MouseMove(shift, x, y);
    HandleMouseMove(x, y);
}

void TCustomXPDXEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    HandleMouseUp();
    TdxInplaceEdit::MouseUp(button, shift, x, y);
}

TPoint TCustomXPDXEdit::CoreCursorPoint() {
    TPoint p{};
    GetCursorPos(&p);
    return ScreenToClient(p);
}

// The event carries no coordinates, so the mouse position is read from the screen and converted to
// client coordinates.
void TCustomXPDXEdit::DblClick() {
    TdxInplaceEdit::DblClick();
    TPoint p = CoreCursorPoint();
    HandleDblClick(p.X, p.Y);
}

// A menu assigned to the editor wins over the edit menu.
TPopupMenu* TCustomXPDXEdit::GetPopupMenu() {
    if (TPopupMenu* own = PopupMenu()) return own;
    return PrepareEditMenu();
}
