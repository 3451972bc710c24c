// Controls: the visual components and the messages between them.
//
// TControl is anything with bounds inside a parent; TWinControl is a control
// with a window of the window world (made on demand) that can hold children
// and take the focus; TCustomControl is a windowed control that paints itself
// on its Canvas; TGraphicControl has no window and paints on its parent's.
//
// Messages: every control answers Perform(msg, wParam, lParam) through its
// WindowProc (replaceable; the default is the virtual WndProc). A derived
// class handles a message by overriding WndProc, handling what it wants and
// calling the inherited WndProc for the rest ("the platform's handling").
// What nothing handles goes to DefaultHandler, which for a windowed control
// is the window's default procedure. Window messages of a windowed control
// arrive from the window world through the module's window procedure.
//
// The class library's own notices (CM_*) tell controls about property
// changes, focus, dialog keys and the mouse entering and leaving; the
// reflected notifications (CN_* = CN_BASE + WM_*) carry key and command
// messages to the control they are for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Classes.h"
#include "Components.h"
#include "Graphics.h"
#include "WinUser.h"

// ---------------------------------------------------------------------------
// Messages of the class library

constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
// wParam: the key (VK_*), lParam: the key data; a handler sets Result 1.
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
// wParam: the character; a handler that takes a mnemonic sets Result 1.
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
// lParam: the control that got the focus (to the form).
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
// lParam: the point (client coordinates, packed); Result non-zero: inside.
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
// lParam: 0 for the control itself; a parent is told with lParam = the child.
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_WININICHANGE = CM_BASE + 37;
constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_GETDATALINK = CM_BASE + 45;
// wParam: the key, lParam: the control that has the focus; Result 1: handled.
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_DRAG = CM_BASE + 47;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
// wParam: the control, lParam: 1 inserted, 0 removed.
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_CHANGED = CM_BASE + 55;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr UINT CM_PARENTBACKGROUNDCHANGED = CM_BASE + 60;
constexpr UINT CM_DOUBLEBUFFEREDCHANGED = CM_BASE + 61;
constexpr UINT CM_PARENTDOUBLEBUFFEREDCHANGED = CM_BASE + 62;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 63;
constexpr UINT CM_SETACTIVECONTROL = CM_BASE + 64;

// The stand-in's own notices.
// Sent to every control of a form (Broadcast) to find its default button: a
// control that is the form's default button answers its modal result + 1.
constexpr UINT QM_GETDEFAULTRESULT = CM_BASE + 0x100;

// Reflected notifications: CN_BASE + the window message.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;

// One message as a control sees it.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};
using TWndMethod = std::function<void(TMessage& message)>;

// Mouse coordinates packed in lParam, and the key data of key messages.
inline int16_t MessageX(const TMessage& m) { return static_cast<int16_t>(m.LParam & 0xFFFF); }
inline int16_t MessageY(const TMessage& m) { return static_cast<int16_t>((m.LParam >> 16) & 0xFFFF); }
inline LPARAM PointToLParam(int x, int y) {
    return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}

// ---------------------------------------------------------------------------
// Enumerations and sets

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
inline constexpr TAnchors AnchorsDefault{akLeft, akTop};
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TLeftRight { lrLeft = 0, lrRight = 1 };

enum TControlStyleFlag {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage,
    csReflector,
    csActionClient,
    csMenuEvents,
    csNeedsBorderPaint,
    csParentBackground,
    csPannable,
    csAlignWithMargins,
    csGestures,
    csPaintBlackOpaqueOnGlass,
    csOverrideStylePaint
};
using TControlStyle = TSet<TControlStyleFlag>;

enum TControlStateFlag {
    csLButtonDown,
    csClicked,
    csPalette,
    csReadingState,
    csAlignmentNeeded,
    csFocusing,
    csCreating,
    csPaintCopy,
    csCustomPaint,
    csDestroyingHandle,
    csDocking,
    csDesignerHide,
    csPanning,
    csRecreating,
    csAligning,
    csGlassPaint,
    csPrintClient
};
using TControlState = TSet<TControlStateFlag>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;
// The shift state of a key or mouse message (from the key state of the world).
TShiftState KeysToShiftState(WPARAM keys);
TShiftState KeyDataToShiftState(LPARAM keyData);
TShiftState KeyboardStateToShiftState();

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TFormBorderStyle = TBorderStyle;
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelEdge { beLeft, beTop, beRight, beBottom };
using TBevelEdges = TSet<TBevelEdge>;
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
using TBevelWidth = int;
using TBorderWidth = int;

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

enum TDragMode { dmManual, dmAutomatic };
enum TDragKind { dkDrag, dkDock };
enum THelpType { htKeyword, htContext };
enum TImeMode { imDisable, imClose, imOpen, imDontCare };

// ---------------------------------------------------------------------------
// Events

class TControl;
class TWinControl;
class TPopupMenu;
class TCustomForm;
struct TDriverCommand;

using TMouseEvent = std::function<void(void* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(void* sender, TShiftState shift, int x, int y)>;
using TMouseWheelEvent =
    std::function<void(void* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled)>;
using TKeyEvent = std::function<void(void* sender, WORD& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(void* sender, char& key)>;
using TContextPopupEvent = std::function<void(void* sender, TPoint mousePos, bool& handled)>;
using TCanResizeEvent = std::function<void(void* sender, int& newWidth, int& newHeight, bool& resize)>;
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
// source: the control being dragged.
using TDragOverEvent = std::function<void(void* sender, void* source, int x, int y, TDragState state, bool& accept)>;
using TDragDropEvent = std::function<void(void* sender, void* source, int x, int y)>;
using TStartDragEvent = std::function<void(void* sender)>;
// target: the control dropped on, or nullptr when the drag was cancelled.
using TEndDragEvent = std::function<void(void* sender, void* target, int x, int y)>;
using TConstrainedResizeEvent =
    std::function<void(void* sender, int& minWidth, int& minHeight, int& maxWidth, int& maxHeight)>;

// Size limits of a control (0: no limit).
class TSizeConstraints : public TPersistent {
public:
    explicit TSizeConstraints(TControl* control) : control_(control) {}
    void Assign(const TPersistent* source) override;
    int MaxHeight() const { return maxHeight_; }
    int MaxWidth() const { return maxWidth_; }
    int MinHeight() const { return minHeight_; }
    int MinWidth() const { return minWidth_; }
    void SetMaxHeight(int v);
    void SetMaxWidth(int v);
    void SetMinHeight(int v);
    void SetMinWidth(int v);
    TNotifyEvent OnChange;

private:
    void Changed();
    TControl* control_;
    int maxHeight_ = 0, maxWidth_ = 0, minHeight_ = 0, minWidth_ = 0;
};

// Inner spacing of a container for aligned children.
class TPadding : public TPersistent {
public:
    explicit TPadding(TControl* control) : control_(control) {}
    void Assign(const TPersistent* source) override;
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Right() const { return right_; }
    int Bottom() const { return bottom_; }
    void SetLeft(int v) { Set(left_, v); }
    void SetTop(int v) { Set(top_, v); }
    void SetRight(int v) { Set(right_, v); }
    void SetBottom(int v) { Set(bottom_, v); }
    TNotifyEvent OnChange;

private:
    void Set(int& field, int v);
    TControl* control_;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

namespace qvcl_controls {
bool DragMessage(TControl* control, TMessage& message);
}

// Called after a control was inserted into a windowed control (the
// framework's host-font handling); one per module, nullptr for none.
using TInsertControlHook = void (*)(TWinControl* parent, TControl* inserted);
extern TInsertControlHook InsertControlHook;

// ---------------------------------------------------------------------------
// TControl

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // Sends a message to this control now (through WindowProc).
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // The message entry of the control; replace it to see every message
    // first (keep the old one and call it for the rest).
    TWndMethod WindowProc;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    // The form the control sits on (walking up the parents), or nullptr.
    TCustomForm* GetParentForm() const;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return TRect{left_, top_, left_ + width_, top_ + height_}; }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    // The client area in client coordinates (0, 0, width, height for a
    // control without a frame).
    virtual TRect GetClientRect();
    TRect ClientRect() { return GetClientRect(); }
    int ClientWidth() { return GetClientRect().Right; }
    int ClientHeight() { return GetClientRect().Bottom; }
    void SetClientWidth(int v);
    void SetClientHeight(int v);
    void SetClientSize(int width, int height);
    // The screen position of the client area's top-left corner.
    virtual TPoint ClientOrigin();
    TPoint ClientToScreen(const TPoint& p);
    TPoint ScreenToClient(const TPoint& p);
    TPoint ClientToParent(const TPoint& p, TWinControl* parent = nullptr);

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);
    TSizeConstraints* Constraints() { return constraints_.get(); }
    bool AutoSize() const { return autoSize_; }
    virtual void SetAutoSize(bool autoSize);
    // Asks the control to take its natural size (when AutoSize is set).
    virtual void AdjustSize();

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void Show();
    void Hide();
    // Visible, and every parent showing (a form's window shown).
    virtual bool IsShowing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    // The text of the control (its window text for windowed controls).
    AnsiString Caption() const { return GetText(); }
    void SetCaption(const AnsiString& text) { SetText(text); }
    AnsiString Text() const { return GetText(); }
    void SetText(const AnsiString& text);
    int GetTextLen() const { return static_cast<int>(GetText().size()); }

    TFont* Font() const { return font_.get(); }
    void SetFont(const TFont* font) { font_->Assign(font); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor);
    bool DesktopFont() const { return desktopFont_; }
    void SetDesktopFont(bool v) { desktopFont_ = v; }

    const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& hint) { hint_ = hint; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int v) { helpContext_ = v; }
    const AnsiString& HelpKeyword() const { return helpKeyword_; }
    void SetHelpKeyword(const AnsiString& v) { helpKeyword_ = v; }
    THelpType HelpType() const { return helpType_; }
    void SetHelpType(THelpType v) { helpType_ = v; }
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode v) { dragMode_ = v; }
    TDragKind DragKind() const { return dragKind_; }
    void SetDragKind(TDragKind v) { dragKind_ = v; }
    TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor v) { dragCursor_ = v; }

    // Drag and drop between the module's controls: the control follows the
    // mouse from BeginDrag (at once, or once the mouse moved threshold
    // pixels; -1: the system's drag distance) until the button is released
    // over a control that accepts it (DragOver) or the drag is cancelled.
    void BeginDrag(bool immediate, int threshold = -1);
    void EndDrag(bool drop);
    bool Dragging() const;

    TControlStyle ControlStyle() const { return controlStyle_; }
    void SetControlStyle(TControlStyle style) { controlStyle_ = style; }
    TControlState ControlState() const { return controlState_; }
    void SetControlState(TControlState state) { controlState_ = state; }

    bool MouseCapture() const;
    void SetMouseCapture(bool capture);

    // Painting: Invalidate marks the control for repainting; Update paints
    // what is marked now; Repaint does both; Refresh is Repaint.
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront();
    void SendToBack();
    virtual bool HasParent() const { return true; }

    virtual void Click();
    virtual void DblClick();
    // Carries out a test driver command on this control (TestDriver.h);
    // controls with items or check states add their verbs. Answers false
    // for a verb the control does not know.
    virtual bool DriverCommand(TDriverCommand& command);

    void GetProperties(TPublishedProperties& list) override;
    void Loaded() override;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnResize;
    TContextPopupEvent OnContextPopup;
    TCanResizeEvent OnCanResize;
    TConstrainedResizeEvent OnConstrainedResize;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;

protected:
    friend class TWinControl;
    friend class TSizeConstraints;
    friend class TPadding;
    friend bool qvcl_controls::DragMessage(TControl* control, TMessage& message);
    // Asks the target whether it takes the dragged control (DragOver).
    static bool DragAccepts(TControl* target, TControl* source, const TPoint& screen, TDragState state);

    // Every message reaches this (through WindowProc). The base handles the
    // mouse (events, capture, click), the property notices and paint
    // requests of graphic controls, then Dispatch.
    virtual void WndProc(TMessage& message);
    // The class library's message handlers; the rest to DefaultHandler.
    virtual void Dispatch(TMessage& message);
    // Messages nobody handled (a windowed control: the window's default
    // procedure; others: WM_GETTEXT / WM_SETTEXT on the stored text).
    virtual void DefaultHandler(TMessage& message);

    virtual AnsiString GetText() const;
    virtual void SetTextInternal(const AnsiString& text);
    virtual void SetParentComponent(TComponent* value);
    virtual void Changed();
    virtual void Resize();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual void DoContextPopup(TPoint mousePos, bool& handled);
    virtual bool CanResize(int& newWidth, int& newHeight);
    virtual bool CanAutoSize(int& newWidth, int& newHeight);
    virtual void ConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);
    void DoConstrainedResize(int& newWidth, int& newHeight);
    virtual void VisibleChanging() {}
    virtual void RequestAlign();
    virtual void ConstraintsChanged();
    virtual void UpdateBoundsRect(const TRect& r);
    virtual void DragOver(TControl* source, int x, int y, TDragState state, bool& accept);
    virtual void DragDrop(TControl* source, int x, int y);
    virtual void DoStartDrag();
    virtual void DoEndDrag(TControl* target, int x, int y);
    // The popup menu a right click opens (the control's own by default).
    virtual TPopupMenu* GetPopupMenu() { return popupMenu_; }
    // Fires OnMouseEnter / OnMouseLeave (CM_MOUSEENTER / CM_MOUSELEAVE with
    // lParam 0) and tells the parent.
    virtual void MouseEnter();
    virtual void MouseLeave();
    // The palette notice of the original; nothing here.
    virtual HPALETTE GetPalette() { return nullptr; }
    bool IsControlMouseCaptured() const;
    void InvalidateControl(bool isVisible, bool isOpaque);
    void SendCancelMode(TControl* sender);
    // Colour and font follow the parent when ParentColor / ParentFont.
    void ParentColorChanged();
    void ParentFontChanged();
    void FontChanged();

    TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState controlState_;
    AnsiString text_;
    bool mouseInControl_ = false;

private:
    void DoMouseDown(TMessage& message, TMouseButton button, TShiftState shift);
    void DoMouseUp(TMessage& message, TMouseButton button);

    TWinControl* parent_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TAlign align_ = alNone;
    TAnchors anchors_ = AnchorsDefault;
    // The distances kept for right and bottom anchors (original parent size).
    TPoint anchorRules_;
    TPoint originalParentSize_;
    bool anchorMove_ = false;
    std::unique_ptr<TSizeConstraints> constraints_;
    bool autoSize_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    TColor color_ = clWindow;
    bool parentColor_ = true;
    bool desktopFont_ = false;
    AnsiString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TCursor cursor_ = crDefault;
    TPopupMenu* popupMenu_ = nullptr;
    int helpContext_ = 0;
    AnsiString helpKeyword_;
    THelpType helpType_ = htContext;
    TDragMode dragMode_ = dmManual;
    TDragKind dragKind_ = dkDrag;
    TCursor dragCursor_ = crDrag;
    friend void UpdateAnchorRules(TControl* control);
};

// ---------------------------------------------------------------------------
// TWinControl

// What CreateParams fills before the window is made.
struct TCreateParams {
    AnsiString Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    void* Param = nullptr;
    // The window class: its name (the module's own class for controls when
    // empty) and class style.
    AnsiString WinClassName;
    UINT WindowClassStyle = 0;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // The window; made (with the parents' windows) on first use.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    // The window if it exists (nullptr otherwise; never makes it).
    HWND WindowHandle() const { return handle_; }
    void HandleNeeded();
    // The parent window for a control without a parent control (an embedded
    // control, or a form owned by another window).
    HWND ParentWindow() const { return parentWindow_; }
    void SetParentWindow(HWND window);
    // Destroys the window; it is made again on next use.
    void RecreateWnd();
    // The control whose window this is, or nullptr (this module's controls).
    static TWinControl* FindControl(HWND window);

    int ControlCount() const { return static_cast<int>(controls_.size() + winControls_.size()); }
    TControl* Controls(int index) const;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(const TControl* control) const;
    // The child (visible and enabled unless allowDisabled) under the client
    // point; graphic controls before windowed ones, last inserted first.
    TControl* ControlAtPos(const TPoint& pos, bool allowDisabled, bool allowWinControls = false);
    // A child control (recursive) by name (case-insensitive), or nullptr.
    TControl* FindChildControl(const AnsiString& name) const;

    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop);
    // The windowed children in tab order, recursively (as the original lists
    // them for SelectNext).
    void GetTabOrderList(std::vector<TWinControl*>& list);
    // The next (or previous) control after current among this control's
    // tab-order list that can take the focus (and has a tab stop when
    // checkTabStop); nullptr when none.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    virtual bool CanFocus();
    virtual bool Focused();
    virtual void SetFocus();
    bool Showing() const { return showing_; }

    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool v);
    bool ParentDoubleBuffered() const { return parentDoubleBuffered_; }
    void SetParentDoubleBuffered(bool v) { parentDoubleBuffered_ = v; }
    // Whether the control shows its parent's background (csParentBackground).
    bool ParentBackground() const { return controlStyle_.Contains(csParentBackground); }
    virtual void SetParentBackground(bool v);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool v);
    bool ParentCtl3D() const { return parentCtl3D_; }
    void SetParentCtl3D(bool v);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TBevelEdges BevelEdges() const { return bevelEdges_; }
    void SetBevelEdges(TBevelEdges v) { bevelEdges_ = v; }
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut v) { bevelInner_ = v; }
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut v) { bevelOuter_ = v; }
    TBevelKind BevelKind() const { return bevelKind_; }
    void SetBevelKind(TBevelKind v) { bevelKind_ = v; }
    TPadding* Padding() { return padding_.get(); }
    TBrush* Brush() { return brush_.get(); }
    TImeMode ImeMode() const { return imeMode_; }
    void SetImeMode(TImeMode v) { imeMode_ = v; }
    const AnsiString& ImeName() const { return imeName_; }
    void SetImeName(const AnsiString& v) { imeName_ = v; }
    bool UseDockManager() const { return useDockManager_; }
    void SetUseDockManager(bool v) { useDockManager_ = v; }
    bool DockSite() const { return dockSite_; }
    void SetDockSite(bool v) { dockSite_ = v; }

    void SetBounds(int left, int top, int width, int height) override;
    TRect GetClientRect() override;
    TPoint ClientOrigin() override;
    bool IsShowing() const override;
    void Loaded() override;
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    void SetParent(TWinControl* parent) override;

    // Lays out the aligned and anchored children again.
    void Realign();
    // Lays out the aligned children of this control and, in turn, of its
    // windowed children, also while they are being built (a form does this
    // before its components are loaded, so that anchored controls keep their
    // distances to the sides of their laid-out parents).
    void AlignTree();
    void DisableAlign();
    void EnableAlign();
    bool AlignDisabled() const { return alignLevel_ > 0; }
    // Paints the graphic children over the device context (from first on).
    void PaintControls(HDC dc, TControl* first);
    void PaintTo(HDC dc, int x, int y);
    // Sends the message to every child control (stops at the first that
    // sets a result).
    void Broadcast(TMessage& message);
    // Sends the message to every child control.
    void NotifyControls(UINT msg);
    // Moves a child to the top (or bottom) of its siblings.
    void SetChildZOrder(TControl* child, bool topMost);
    void ScaleBy(int m, int d);

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

protected:
    friend class TControl;
    void WndProc(TMessage& message) override;
    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& params);
    virtual void DestroyWnd();
    virtual void DestroyWindowHandle();
    void CreateHandle();
    void DestroyHandle();

    AnsiString GetText() const override;
    void SetTextInternal(const AnsiString& text) override;

    // Layout of aligned children inside rect (the client area after
    // AdjustClientRect).
    virtual void AlignControls(TControl* control, TRect& rect);
    virtual void AdjustClientRect(TRect& rect);
    virtual bool CustomAlignInsertBefore(TControl* c1, TControl* c2) { return false; }
    virtual void CustomAlignPosition(TControl* control, int& newLeft, int& newTop, int& newWidth, int& newHeight,
                                     TRect& alignRect) {}
    virtual void ControlsAligned() {}
    virtual void AlignControl(TControl* control);

    // WM_PAINT: begins the paint, PaintWindow and the graphic children (into
    // an off-screen bitmap first when double-buffered), ends it.
    void PaintHandler(TMessage& message);
    virtual void PaintWindow(HDC dc);
    // The background under the control: WM_ERASEBKGND fills it with Brush
    // (with visual styles, a control with csParentBackground shows its
    // parent's background instead).
    virtual void EraseBackground(HDC dc);
    // Paints what the parent shows under this control into dc (the
    // control's client coordinates).
    void DrawParentBackground(HDC dc);

    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void KeyPress(char& key);
    // The key handling: KeyPreview of the form first, then the control's
    // own; true when the key was taken (zeroed).
    bool DoKeyDown(TMessage& message);
    bool DoKeyUp(TMessage& message);
    bool DoKeyPress(TMessage& message);
    // The window-level answer to WM_GETDLGCODE (DLGC_* flags): which keys the
    // control wants for itself rather than for dialog navigation.
    virtual LRESULT DialogCode() { return 0; }
    virtual void SetZOrder(bool topMost);
    virtual void ShowControl(TControl* control);
    virtual void ControlChange(bool inserting, TControl* child) {}
    // The control's children that paint on it (graphic ones).
    void InvalidateChildrenArea(const TRect& rect);

    // Graphic children (painted in this order, later on top), windowed
    // children (later ones above earlier ones), and the tab order.
    std::vector<TControl*> controls_;
    std::vector<TWinControl*> winControls_;
    std::vector<TWinControl*> tabList_;

private:
    friend LRESULT ControlWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    void Insert(TControl* control);
    void Remove(TControl* control);
    void UpdateShowing();
    void UpdateBounds();
    void UpdateControlState();
    void DoAnchors();
    void KeyNotification(TMessage& message);
    void FocusMessage(TMessage& message);

    HWND handle_ = nullptr;
    HWND parentWindow_ = nullptr;
    bool showing_ = false;
    bool tabStop_ = false;
    bool doubleBuffered_ = false;
    bool parentDoubleBuffered_ = true;
    bool ctl3D_ = true;
    bool parentCtl3D_ = true;
    int borderWidth_ = 0;
    TBevelEdges bevelEdges_{beLeft, beTop, beRight, beBottom};
    TBevelCut bevelInner_ = bvRaised;
    TBevelCut bevelOuter_ = bvLowered;
    TBevelKind bevelKind_ = bkNone;
    std::unique_ptr<TPadding> padding_;
    std::unique_ptr<TBrush> brush_;
    TImeMode imeMode_ = imDontCare;
    AnsiString imeName_;
    bool useDockManager_ = false;
    bool dockSite_ = false;
    int alignLevel_ = 0;
    int tabOrderWanted_ = -1;
};

// ---------------------------------------------------------------------------
// Canvas of a control, TCustomControl, TGraphicControl

// A canvas that draws on a control: the paint handler gives it the paint
// device context; outside painting it takes one from the control's window
// (or the parent's, for a graphic control) and gives it back on FreeHandle.
class TControlCanvas : public TCanvas {
public:
    TControlCanvas() = default;
    ~TControlCanvas() override;
    TControl* Control() const { return control_; }
    void SetControl(TControl* control);
    void FreeHandle();
    void UpdateTextFlags() {}

protected:
    void CreateHandle() override;

private:
    TControl* control_ = nullptr;
    HDC ownDC_ = nullptr;
    HWND ownWindow_ = nullptr;
};

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* Canvas() { return canvas_.get(); }

protected:
    // Draws the control on Canvas; the default does nothing.
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;

private:
    std::unique_ptr<TControlCanvas> canvas_;
};

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas* Canvas() { return canvas_.get(); }

protected:
    friend class TWinControl;
    void WndProc(TMessage& message) override;
    virtual void Paint() {}

private:
    std::unique_ptr<TControlCanvas> canvas_;
};

// ---------------------------------------------------------------------------
// Module-wide control services

// The control under the mouse (for CM_MOUSEENTER / CM_MOUSELEAVE), or nullptr.
TControl* MouseControl();
// The windowed control of this module whose window is the handle or holds it
// (walking up the parent windows).
TWinControl* FindVCLWindow(HWND window);
// The control (windowed or graphic) at a screen point, or nullptr.
TControl* FindDragTarget(const TPoint& pos, bool allowDisabled);
// Starts and stops the control layer of a module: registers the window class
// of its controls. Idempotent.
void InitControls();
void DoneControls();
// The window class name of this module's controls.
const char* ControlWindowClassName();
