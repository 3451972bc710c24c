// The single-line edit's own editing engine: the text, caret, selection,
// horizontal scrolling, keyboard and mouse editing, clipboard, a single
// level of undo, the shared context menu, password masking, letter case,
// OEM conversion and the number filter; and the painting of the visible
// text in runs.
//
// TXPEditCore holds no window: the control it is mixed into gives it the
// window, canvas, focus and client area (the Core* hooks), forwards its
// messages to the Handle* operations, and carries the change notification.
// The dialogs' edit and the tree lists' in-place editors both stand on it,
// so a cell edits exactly as an edit box does.
#pragma once

#include <functional>
#include <string>

#include "Controls.h"
#include "Menus.h"
#include "WinStrings.h"
#include "XPTypes.h"

class TXPEditCore {
public:
    TXPEditCore();
    virtual ~TXPEditCore();

    // --- the text
    // The text through the internal text setter (OEM conversion, undo
    // capture); no repaint, no notification.
    void SetEditText(const WideString& text);
    const WideString& WideText() const { return text_; }
    const WideString& DisplayText() const { return display_; }
    // The ANSI text (through the OEM code page and back when OEMConvert).
    AnsiString GetTextA() const;
    // The writer of Text: the text, then (when it changed) the text-changed
    // notification and a repaint; undo is cleared in every case.
    virtual void SetTextA(const AnsiString& text);

    // --- positions
    int CaretPos() const { return caret_; }
    int FirstVisible() const { return firstVisible_; }
    int VisibleCount() const { return visibleCount_; }
    int WholeVisibleCount() const { return wholeVisibleCount_; }
    int SelStart() const { return anchor_ < selEnd_ ? anchor_ : selEnd_; }
    int SelLength() const { return anchor_ < selEnd_ ? selEnd_ - anchor_ : anchor_ - selEnd_; }
    WideString SelText() const;
    void SetSelStart(int position);
    void SetSelLength(int length);
    void SetCaretPos(int position);
    void ScrollTo(int first);
    void ScrollCaretIntoView();
    void UpdateCaret();

    // --- editing commands
    void Copy();
    void Cut();
    void DeleteSelection();
    void DeleteBackward(int count);
    void DeleteForward(int count);
    void Undo();
    bool CanUndo() const { return canUndo_ && !readOnly_; }
    void ClearUndo();
    // Selects the word around a position (double click).
    void SelectWordAt(int index);
    int PreviousWordStart() const;
    int NextWordStart() const;
    // The caret position nearest to x (from the left of the text rectangle).
    int CharAtX(int x);

    // --- virtual operations, in the engine's order
    virtual void MoveCaret(int position);
    virtual void ShowCaret();
    virtual void HideCaret();
    virtual void HotTrackUnderline(bool inside);
    virtual TRect GetButtonRect() { return TRect{0, 0, 0, 0}; }
    virtual void InsertText(const WideString& text);
    virtual void EndMouseSelect() { mouseSelecting_ = false; }
    virtual TRect GetTextRect();
    virtual void DrawText(const TRect& textRect, TColor background, TColor frame, TColor selectionText,
                          TColor selectionBackground, TColor textColor);
    virtual void UpdateCursor(int x, int y);
    virtual int GetTextHeight();
    virtual void Clear() { SetEditText(WideString()); }
    virtual void Paste();
    virtual void SelectAll();
    virtual int AutoWidth();

    // --- properties
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    bool OEMConvert() const { return oemConvert_; }
    void SetOEMConvert(bool v) { oemConvert_ = v; }
    char16_t PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char16_t c);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v) { maxLength_ = v; }
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    TEditCharCase CharCase() const { return charCase_; }
    // Re-cases the whole text (ASCII letters), without notification.
    void SetCharCase(TEditCharCase v);
    bool Transparent() const { return transparent_; }
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool v);
    bool Hot() const { return hot_; }
    int FrameWidth() const { return frameWidth_; }
    int MarginWidth() const { return marginWidth_; }
    TBorderStyle EditBorderStyle() const { return borderStyle_; }
    int TextHeight() const { return textHeight_; }
    bool MouseSelecting() const { return mouseSelecting_; }
    const WideString& SavedText() const { return savedText_; }
    void SaveText() { savedText_ = text_; }
    // The number filter (numeric mode); ntNone takes any text.
    TNumberTypeEx NumberType() const { return numberType_; }
    TRadix NumberRadix() const { return numberRadix_; }
    void SetNumberFilter(TNumberTypeEx type, TRadix radix) {
        numberType_ = type;
        numberRadix_ = radix;
    }
    void LockChange() { ++changeLock_; }
    void UnlockChange() { --changeLock_; }
    int ChangeLock() const { return changeLock_; }
    void LockKeys() { ++keyLock_; }
    void UnlockKeys() { --keyLock_; }

    // The edit menu shared by every edit of this module ("&Undo", "-",
    // "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All"), pointed at
    // this edit and enabled for its state.
    TPopupMenu* PrepareEditMenu();
    static TPopupMenu* SharedEditMenu();

protected:
    // --- what the control gives the engine
    virtual HWND CoreHandle() = 0;         // nullptr while there is no window
    virtual TCanvas* CoreCanvas() = 0;     // the control canvas (its font)
    virtual bool CoreFocused() = 0;
    virtual TRect CoreClientRect() = 0;
    virtual void CoreInvalidate() = 0;
    virtual void CoreTextChanged() = 0;    // send the platform's text-changed notice
    virtual void CoreChange() = 0;         // the change notification
    virtual void CoreSetCursor(TCursor cursor) = 0;
    virtual bool CoreDesigning() { return false; }
    // The mouse position in the control's client coordinates.
    virtual TPoint CoreCursorPoint() = 0;

    // --- message handling the control forwards
    // The messages every edit handles alike (text, enabled, mouse enter and
    // leave, focus, cancel mode, cursor, window text, size); inherited runs
    // the platform's handling. False for other messages.
    bool HandleEditMessage(TMessage& message, const std::function<void()>& inherited);
    void HandleKeyDown(WORD& key, TShiftState shift);
    void HandleKeyPress(char& key);
    // Left button down inside the text rectangle: caret there, selecting.
    void HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void HandleMouseMove(int x, int y);
    void HandleMouseUp();
    void HandleDblClick(int x, int y);
    void HandleSetFocus();
    void HandleKillFocus();
    // The control became the active one.
    void HandleEnter(bool leftButtonDown);
    void HandleTextChanged();
    void HandleCreateWnd();
    // Text height from the font; answers the height the control needs.
    int HandleFontChanged(int systemBorder);
    void HandleMouseEnter();
    void HandleMouseLeave();
    // The visible counts after a change of the text or the scroll position.
    void Recount();

    // Measuring (the display text, the canvas font, chunks of 32).
    int TextWidth(int from, int count);
    int AvailableWidth(bool wholeOnly);
    int CountFitting(int first, bool partial);
    int FirstVisibleFor(int position);

    // Painting colours, filled by the control's paint.
    void PaintText(TColor background, TColor frame, TColor selectionText, TColor selectionBackground,
                   TColor textColor) {
        DrawText(GetTextRect(), background, frame, selectionText, selectionBackground, textColor);
    }

    void SetFrame(int frame, int margin) {
        frameWidth_ = frame;
        marginWidth_ = margin;
    }
    void SetBorderStyleField(TBorderStyle style) { borderStyle_ = style; }
    void SetTransparentField(bool v) { transparent_ = v; }
    bool internalChange_ = false;

private:
    void RebuildDisplay();
    WideString FilterInserted(const WideString& text) const;

    bool autoSize_ = true;
    int caret_ = 0;
    int visibleCount_ = 0;
    int wholeVisibleCount_ = 0;
    int firstVisible_ = 0;
    int textHeight_ = 0;
    bool mouseSelecting_ = false;
    int anchor_ = 0;
    int selEnd_ = 0;
    bool readOnly_ = false;
    bool oemConvert_ = false;
    char16_t passwordChar_ = 0;
    WideString display_;
    int maxLength_ = 0;
    bool autoSelect_ = true;
    bool hideSelection_ = true;
    TEditCharCase charCase_ = ecNormal;
    WideString text_;
    bool canUndo_ = false;
    bool transparent_ = false;
    bool hotTrack_ = false;
    int frameWidth_ = 0;
    int marginWidth_ = 1;
    WideString savedText_;
    TBorderStyle borderStyle_ = bsSingle;
    bool undoCapture_ = true;
    TNumberTypeEx numberType_ = ntNone;
    TRadix numberRadix_ = rdxDecimal;
    WideString undoText_;
    bool hot_ = false;
    int changeLock_ = 0;
    int keyLock_ = 0;
    // An input method's result: its bytes still to come as characters (two
    // per character), the text itself, and a lead byte waiting for its trail.
    int imeResultLength_ = 0;
    WideString imeResultText_;
    bool imeLeadByte_ = false;
};

// ANSI text through the OEM code page and back: characters the OEM set
// lacks come back as "?".
AnsiString AnsiThroughOem(const AnsiString& text);

// ---------------------------------------------------------------------------
// The dialogs' edit box: the engine on the control base, painted in the
// three looks, with the numeric mode.

#include "XPControls.h"

class TCustomXPEdit : public TXPCustomControl, public TXPEditCore {
public:
    explicit TCustomXPEdit(TComponent* owner);
    ~TCustomXPEdit() override;

    void SetTextA(const AnsiString& text) override;
    // Two pixels lower in the skinned and themed looks.
    TRect GetTextRect() override;
    virtual void SetTransparent(bool v);
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v) override;
    TBorderStyle BorderStyle() const { return EditBorderStyle(); }
    void SetBorderStyle(TBorderStyle style);
    // The element state of the themed edit.
    virtual int GetThemeState();
    // Numbers: the text read and written in the radix and precision.
    double GetNumberValue();
    void SetNumberValue(double value);
    TPrecision NumberPrecision() const { return precision_; }
    void SetNumberPrecision(TPrecision v);
    void SetNumberRadix(TRadix v);
    void SetNumberType(TNumberTypeEx v);
    bool IsModified() override { return WideText() != SavedText(); }
    void ClearModified() override { SaveText(); }
    void Loaded() override;
    TNotifyEvent OnChange;

protected:
    virtual void Change();
    virtual void NumberTypeChanged() {}
    void Paint() override;
    void WndProc(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    TPopupMenu* GetPopupMenu() override;
    LRESULT DialogCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    AnsiString GetText() const override { return GetTextA(); }
    void SetTextInternal(const AnsiString& text) override;

    HWND CoreHandle() override { return WindowHandle(); }
    TCanvas* CoreCanvas() override { return Canvas(); }
    bool CoreFocused() override { return Focused(); }
    TRect CoreClientRect() override { return ClientRect(); }
    void CoreInvalidate() override { Invalidate(); }
    void CoreTextChanged() override { Perform(CM_TEXTCHANGED, 0, 0); }
    void CoreChange() override { Change(); }
    void CoreSetCursor(TCursor cursor) override { SetCursor(cursor); }
    bool CoreDesigning() override { return IsDesigning(); }
    TPoint CoreCursorPoint() override;

private:
    void FontChanged();
    void ChangeNumberFormat(const std::function<void()>& change);
    bool autoSize_ = true;
    TPrecision precision_ = 3;
};

class TXPEdit : public TCustomXPEdit {
public:
    using TCustomXPEdit::TCustomXPEdit;
};

// Whether the hook of the transparent edits is installed, and how many
// transparent edits it serves.
bool TransparentEditHookInstalled();
int TransparentEditCount();

// ---------------------------------------------------------------------------
// Edit buttons and button edits: an edit with a small button at its right
// edge inside the frame; a click on it or Ctrl+Enter runs the descendant's
// action or OnButtonClick.

#include "Buttons.h"

class TXPCustomButtonEdit;

class TXPEditButton : public TSpeedButton {
public:
    explicit TXPEditButton(TComponent* owner);
    bool Hot() const { return hot_; }
    // 1 normal, 2 hot, 3 pressed, 4 disabled.
    int DrawState() const;

protected:
    void Paint() override;
    void WndProc(TMessage& message) override;

private:
    bool hot_ = false;
};

class TXPCustomButtonEdit : public TCustomXPEdit {
public:
    explicit TXPCustomButtonEdit(TComponent* owner);

    bool ShowButton() const { return showButton_; }
    void SetShowButton(bool v);
    void SetTransparent(bool v) override;
    TXPEditButton* Button() const { return button_; }
    TRect GetButtonRect() override;
    TRect GetTextRect() override;
    int AutoWidth() override;
    // Draws a button's face and then its glyph.
    virtual void PaintButton(TXPEditButton* button);
    virtual void PaintGlyph(TXPEditButton* button, const TRect& rect);
    virtual bool ButtonVisible(TXPEditButton* button, bool show);
    // The button's action when OnButtonClick is not assigned.
    virtual void ButtonClick() {}
    // Clicks the button (when ShowButton), as the mouse would.
    virtual void ClickButton();
    // The glyph bitmap of a button (two halves: enabled, disabled).
    virtual TBitmap* Glyph(TXPEditButton* button) = 0;
    virtual void UpdateButton();

    // Sender: the button.
    TNotifyEvent OnButtonClick;

protected:
    void AdjustClientRect(TRect& rect) override;
    void Paint() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void WndProc(TMessage& message) override;

private:
    bool showButton_ = true;
    TXPEditButton* button_ = nullptr;
};

// The glyph bitmaps of the button edits, made once per module: the combo
// arrow (skinned and themed looks, and classic), the ellipsis, the folder,
// the file, and the skinned button face ("XPCOMBOBUTTON", four state cells
// of 15 x 16). The key colour is each bitmap's bottom-left pixel.
TBitmap* EditGlyph(const char* name);
TBitmap* ComboArrowGlyph();
// Whether an edit button is to be shown; a hidden one is also hidden at
// design time. Answers visible.
bool MarkEditButtonShown(TXPEditButton* button, bool visible);
// The classic push-button face of an edit button; r shrinks to its inside.
void PaintClassicButtonFace(TXPEditButton* button, TRect& r);
// A glyph's enabled or disabled half centred in r (pressed classic buttons
// one pixel right and down).
void PaintEditGlyph(TXPEditButton* button, const TRect& r, TBitmap* bitmap, bool enabled, bool classic);
