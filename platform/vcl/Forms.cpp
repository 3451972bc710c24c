// Forms and frames: construction, showing, focus inside the form, dialog
// keys, closing and the modal run.
#include "Forms.h"

#include <algorithm>

#include "ControlsInternal.h"
#include "TestDriver.h"

// Carries a form from construction to release, together with frames and hint windows. A form's
// controls are built while it is loading; AfterConstruction ends that state and fires OnCreate,
// and visibility changes then come back as CM_SHOWINGCHANGED, where the form is placed and its
// window shown or hidden. WndProc routes activation, closing and dialog keys to the methods here,
// while activeControl_ remembers where the focus belongs and focusedControl_ how far enter and
// exit notices have gone. A modal run does not wait for a user: it pumps messages, lets a runner
// or driver window act, and otherwise settles on a default result.
constinit TBeforeModalHook BeforeModalHook = nullptr;
constinit TFormCreatedHook FormCreatedHook = nullptr;
constinit TShowingChangedHook ShowingChangedHook = nullptr;
constinit TFrameCreatedHook FrameCreatedHook = nullptr;

namespace {
constinit TModalRunner gModalRunner = nullptr;
}  // namespace

// A runner set here takes precedence over the driver window in ShowModal; nullptr gives the driver
// window its turn again.
void SetModalRunner(TModalRunner runner) { gModalRunner = runner; }
TModalRunner ModalRunner() { return gModalRunner; }

// Climbs to the topmost parent, which may be the control itself. The result is nullptr when that
// top is not a form, as for controls whose parent chain has not been attached to one yet.
TCustomForm* GetParentForm(const TControl* control) {
    if (!control) return nullptr;
    const TControl* c = control;
    while (c->Parent()) c = c->Parent();
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

TCustomForm* ValidParentForm(const TControl* control) {
    TCustomForm* form = GetParentForm(control);
    if (!form) throw EInvalidOperation("Control '" + control->Name() + "' has no parent form");
    return form;
}

// ---------------------------------------------------------------------------
// Scrolling containers and frames

TScrollingWinControl::TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}

TCustomFrame::TCustomFrame(TComponent* owner) : TScrollingWinControl(owner) {
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // A frame builds itself in its constructor like a form.
    SetState(csLoading, true);
    SetBounds(0, 0, 320, 240);
}

// Does nothing while the owner is itself loading, so a frame built inside a form under
// construction is not aligned and finished too early. The IsLoading test also makes the extra call
// from CreateParams harmless once loading is over.
void TCustomFrame::AfterConstruction() {
    if (IsLoading() && !(Owner() && Owner()->IsLoading())) {
        AlignTree();
        EndLoading();
        if (FrameCreatedHook) FrameCreatedHook(this);
    }
}

void TCustomFrame::CreateParams(TCreateParams& params) {
    TScrollingWinControl::CreateParams(params);
    // A frame made on its own is loaded at the latest when it gets a window.
    AfterConstruction();
}

// ---------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* owner)
    : TScrollingWinControl(owner), icon_(std::make_unique<TIcon>()), canvas_(std::make_unique<TControlCanvas>()) {
    InitForms();
    // The constructor of the form's class builds its controls: they are
    // loading until AfterConstruction.
    SetState(csLoading, true);
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    canvas_->SetControl(this);
    // A form starts hidden. ShowModal depends on this, as it refuses a form that is already
    // visible.
    SetVisible(false);
    SetParentColor(false);
    SetColor(clBtnFace);
    SetParentFont(false);
    SetBounds(0, 0, 320, 240);
    if (Screen) Screen->AddForm(this);
}

// BeforeDestruction is repeated here for forms deleted directly; after Free it returns at once.
// The canvas is detached last because it holds a plain pointer back to this form.
TCustomForm::~TCustomForm() {
    BeforeDestruction();
    if (Screen) Screen->RemoveForm(this);
    if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
    canvas_->FreeHandle();
    canvas_->SetControl(nullptr);
}

// Runs once, guarded by destroyNotified_. An exception while hiding is swallowed so that
// destruction goes on, and OnDestroy is fired only for a form that reached AfterConstruction,
// which keeps it paired with OnCreate.
void TCustomForm::BeforeDestruction() {
    if (destroyNotified_) return;
    destroyNotified_ = true;
    Destroying();
    if (Visible() && HandleAllocated()) {
        try {
            Hide();
        } catch (...) {
        }
    }
    if (constructed_) DoDestroy();
}

// Notifies before the delete, while the object still has its full class. Inside ~TCustomForm
// virtual calls such as DoDestroy no longer reach the overrides of derived forms.
void TCustomForm::Free() {
    BeforeDestruction();
    delete this;
}

void TCustomForm::AfterConstruction() {
    if (constructed_) return;
    // Set before OnCreate runs, so a handler that calls Show or ShowModal does not start the
    // construction steps a second time.
    constructed_ = true;
    AlignTree();
    EndLoading();
    if (FormCreatedHook) FormCreatedHook(this);
    DoCreate();
}

void TCustomForm::Loaded() {
    frameValid_ = false;
    TScrollingWinControl::Loaded();
}

void TCustomForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
    if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

void TCustomForm::Activate() {
    if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::Paint() {
    if (OnPaint) OnPaint(this);
}

void TCustomForm::GetProperties(TPublishedProperties& list) { TScrollingWinControl::GetProperties(list); }

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TScrollingWinControl::Notification(component, operation);
    // These are plain pointers that do not own their controls, so each one must be dropped when
    // its component is removed or it would dangle.
    if (operation == opRemove) {
        if (component == activeControl_) activeControl_ = nullptr;
        if (component == focusedControl_) focusedControl_ = nullptr;
        if (component == defaultButton_) defaultButton_ = nullptr;
        if (component == cancelButton_) cancelButton_ = nullptr;
    }
}

// Frame of the window ----------------------------------------------------------

void TCustomForm::CreateParams(TCreateParams& p) {
    TScrollingWinControl::CreateParams(p);
    // A form is a top-level window, so the child styles go. WS_GROUP and WS_TABSTOP share their
    // bits with WS_MINIMIZEBOX and WS_MAXIMIZEBOX, so leaving them set would give the form caption
    // buttons that borderIcons_ did not ask for.
    p.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP | WS_CLIPSIBLINGS);
    p.Style |= WS_CLIPCHILDREN;
    p.ExStyle &= ~WS_EX_CONTROLPARENT;
    // For a window without WS_CHILD this is the owner, not a parent: the form stays above it and
    // is hidden when the owner is minimized.
    p.WndParent = popupParent_ ? popupParent_ : (Application ? Application->Handle() : nullptr);
    bool dialogLike = borderStyle_ == bsDialog || borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin;
    switch (borderStyle_) {
        case bsNone: p.Style |= WS_POPUP; break;
        case bsSingle:
        case bsToolWindow: p.Style |= WS_CAPTION | WS_BORDER; break;
        case bsSizeable:
        case bsSizeToolWin: p.Style |= WS_CAPTION | WS_THICKFRAME; break;
        case bsDialog:
            p.Style |= WS_POPUP | WS_CAPTION;
            p.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
            break;
    }
    if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) p.ExStyle |= WS_EX_TOOLWINDOW;
    if (borderStyle_ != bsNone) {
        if (borderIcons_.Contains(biSystemMenu)) p.Style |= WS_SYSMENU;
        if (!dialogLike) {
            if (borderIcons_.Contains(biMinimize)) p.Style |= WS_MINIMIZEBOX;
            if (borderIcons_.Contains(biMaximize)) p.Style |= WS_MAXIMIZEBOX;
        }
        // Windows does not show the help button next to minimize or maximize boxes, so it is
        // requested only where those are absent: on dialog-like borders, or when neither icon is
        // set.
        if (borderIcons_.Contains(biHelp) && borderIcons_.Contains(biSystemMenu) &&
            (dialogLike || !(borderIcons_.Contains(biMinimize) || borderIcons_.Contains(biMaximize))))
            p.ExStyle |= WS_EX_CONTEXTHELP;
    }
    if (windowState_ == wsMinimized) p.Style |= WS_MINIMIZE;
    if (windowState_ == wsMaximized) p.Style |= WS_MAXIMIZE;
    if (formStyle_ == fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
}

// Adjusting an empty client rectangle leaves just the frame, with negative Left and Top. If it
// came out as {-4, -23, 4, 4}, a 320 by 240 form would have a 312 by 213 client area. The result
// is cached until frameValid_ is cleared, so a change that affects CreateParams' styles must clear
// it.
void TCustomForm::UpdateFrame() {
    if (frameValid_) return;
    TCreateParams p;
    CreateParams(p);
    TRect r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, p.Style, false, p.ExStyle);
    frame_ = r;
    frameValid_ = true;
}

TRect TCustomForm::GetClientRect() {
    if (HandleAllocated()) return TScrollingWinControl::GetClientRect();
    // Without a window: the window's size less the frame the window world
    // would give it.
    UpdateFrame();
    int w = Width() - frame_.Width(), h = Height() - frame_.Height();
    return TRect{0, 0, std::max(w, 0), std::max(h, 0)};
}

TPoint TCustomForm::ClientOrigin() {
    if (HandleAllocated()) return TScrollingWinControl::ClientOrigin();
    UpdateFrame();
    // The frame's Left and Top are zero or negative, so subtracting them moves the origin inwards:
    // with Left 100 and a frame Left of -4, the client area starts at 104.
    return TPoint{Left() - frame_.Left, Top() - frame_.Top};
}

void TCustomForm::SetBorderStyle(TBorderStyle v) {
    if (v == borderStyle_) return;
    borderStyle_ = v;
    frameValid_ = false;
    // The border is part of the creation styles built in CreateParams, so an existing window is
    // made anew to take it on.
    if (HandleAllocated()) RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons v) {
    if (v == borderIcons_) return;
    borderIcons_ = v;
    frameValid_ = false;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomForm::SetWindowState(TWindowState v) {
    if (v == windowState_) return;
    windowState_ = v;
    // While the form is hidden the state is only stored; CreateParams and CMShowingChanged apply
    // it later.
    if (HandleAllocated() && Showing()) {
        // Indexed by the TWindowState value, so the order must follow that enum. CMShowingChanged
        // has the same table.
        static constexpr int commands[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
        ShowWindow(WindowHandle(), commands[v]);
    }
}

void TCustomForm::CreateWnd() {
    frameValid_ = false;
    TScrollingWinControl::CreateWnd();
}

void TCustomForm::DestroyWnd() {
    // A destroyed window cannot be the active one; clearing this lets the next activation or
    // SetFocus start from the right state.
    active_ = false;
    TScrollingWinControl::DestroyWnd();
}

void TCustomForm::PaintWindow(HDC dc) {
    // The canvas borrows the caller's device context for the length of Paint. The handle is taken
    // away and the lock released on the exception path too, or the canvas would go on drawing to a
    // context that is no longer valid.
    canvas_->FreeHandle();
    canvas_->Lock();
    canvas_->SetHandle(dc);
    try {
        Paint();
    } catch (...) {
        canvas_->SetHandle(nullptr);
        canvas_->Unlock();
        throw;
    }
    canvas_->SetHandle(nullptr);
    canvas_->Unlock();
}

// Showing -------------------------------------------------------------------

void TCustomForm::Show() {
    if (!constructed_) AfterConstruction();
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

bool TCustomForm::IsShowing() const { return Showing(); }

// Centres the form on its owner form, the main form or the screen. With the centre form at Left
// 100 and 800 wide, a form 300 wide gets x = 100 + 500 / 2 = 350. If the centre form is missing,
// hidden or this form itself, the screen is used instead.
void TCustomForm::PlaceByPosition() {
    TCustomForm* center = nullptr;
    switch (position_) {
        case poOwnerFormCenter:
            center = dynamic_cast<TCustomForm*>(Owner());
            if (!center && Application) center = Application->MainForm();
            break;
        case poMainFormCenter:
            if (Application) center = Application->MainForm();
            break;
        case poScreenCenter:
        case poDesktopCenter: break;
        default: return;  // designed (and the default positions: nobody arranges windows here)
    }
    int x, y;
    if (center && center != this && center->Visible()) {
        x = center->Left() + (center->Width() - Width()) / 2;
        y = center->Top() + (center->Height() - Height()) / 2;
    } else {
        TRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        x = screen.Left + (screen.Width() - Width()) / 2;
        y = screen.Top + (screen.Height() - Height()) / 2;
    }
    // Keep the caption on the screen.
    if (x < 0) x = 0;
    // Only the left and top edges are clamped; a form larger than the screen runs over at the
    // right or bottom.
    if (y < 0) y = 0;
    SetBounds(x, y, Width(), Height());
}

void TCustomForm::CMShowingChanged(TMessage&) {
    if (Showing()) {
        // Placement happens on the first showing only, so a form that was moved and hidden comes
        // back where it was left.
        if (!placed_) {
            placed_ = true;
            PlaceByPosition();
        }
        // A hook that returns true takes over the showing: OnShow is not fired and ShowWindow is
        // not called, but fsVisible is still recorded.
        if (ShowingChangedHook && ShowingChangedHook(this, true)) {
            formState_.Include(fsVisible);
            return;
        }
        formState_.Include(fsShowing);
        try {
            // OnShow runs before the window appears, so changes made by the handler are in place
            // when it is first seen. If it throws, fsShowing is cleared and the window is not
            // shown by this call.
            DoShow();
        } catch (...) {
            formState_.Exclude(fsShowing);
            throw;
        }
        formState_.Exclude(fsShowing);
        static constexpr int commands[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
        ShowWindow(WindowHandle(), commands[windowState_]);
        formState_.Include(fsVisible);
    } else {
        if (ShowingChangedHook && ShowingChangedHook(this, false)) {
            formState_.Exclude(fsVisible);
            return;
        }
        // An exception from OnHide is dropped so that the window is still hidden and the flags
        // below still match it.
        try {
            DoHide();
        } catch (...) {
        }
        if (HandleAllocated()) ShowWindow(WindowHandle(), SW_HIDE);
        formState_.Exclude(fsVisible);
        active_ = false;
    }
}

// Focus inside the form ---------------------------------------------------------

void TCustomForm::SetActive(bool active) {
    active_ = active;
    if (active) {
        // On activation without a remembered control, the search starts from the beginning. The
        // control must be chosen before SetWindowFocus, which would otherwise give the focus to
        // the form's own window.
        if (!activeControl_ && !IsDesigning()) activeControl_ = FindNextControl(nullptr, true, true, false);
        if (Screen) Screen->SetActiveForm(this);
        SetWindowFocus();
        Activate();
    } else {
        Deactivate();
    }
}

void TCustomForm::SetWindowFocus() {
    if (!HandleAllocated() || !Showing()) return;
    // An active control that cannot take the focus now stays remembered, and the form's window
    // stands in for it.
    HWND target = (activeControl_ && activeControl_->CanFocus()) ? activeControl_->Handle() : WindowHandle();
    if (GetFocus() != target) ::SetFocus(target);
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    if (control == activeControl_) return;
    // The control must be on this form and not be the form itself. While loading, CanFocus is not
    // asked for, because the controls are not shown yet.
    if (control && (control == this || control->GetParentForm() != this || !(IsLoading() || control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = control;
    // On an inactive form the choice is only stored; SetActive moves the real focus when the form
    // is activated.
    if (!IsLoading() && active_) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* control) {
    // Read before SetActiveControl, which already moves the focus on an active form. An inactive
    // form needs the SetFocus call as well.
    bool wasActive = active_;
    SetActiveControl(control);
    if (!wasActive) SetFocus();
}

void TCustomForm::SetFocus() {
    if (!active_) {
        if (!(Visible() && Enabled())) throw EInvalidOperation("Cannot focus a disabled or invisible window");
        if (HandleAllocated() && Showing()) {
            HWND target = (activeControl_ && activeControl_->CanFocus()) ? activeControl_->Handle() : WindowHandle();
            ::SetFocus(target);
        }
    } else {
        SetWindowFocus();
    }
}

// Moves focusedControl_ step by step and sends the notices on the way. Going from edit a in panel
// A to edit b in panel B sends CM_EXIT to a and A, then CM_ENTER to B and b, and finally
// CM_FOCUSCHANGED to the form. The form itself gets no enter or exit. Returns false for nullptr or
// when the control is already being focused.
bool TCustomForm::SetFocusedControl(TWinControl* control) {
    if (!control) return false;
    if (control != this) activeControl_ = control;
    if (Screen) {
        Screen->SetActiveControl(control);
        Screen->SetActiveForm(this);
    }
    if (control->ControlState().Contains(csFocusing)) return false;
    // Marks the control while handlers run, so a nested call for the same control stops above. The
    // mark must come off on every way out, or the control could not be focused again.
    control->SetControlState(control->ControlState() + TControlState{csFocusing});
    try {
        if (!focusedControl_) focusedControl_ = this;
        if (focusedControl_ != control) {
            // Leave the controls that do not hold the new one, innermost first.
            while (focusedControl_ && !focusedControl_->ContainsControl(control)) {
                TWinControl* leaving = focusedControl_;
                if (leaving != this) leaving->Perform(CM_EXIT, 0, 0);
                // The exit handler may have moved the focus itself; the climb to the parent is
                // made only if focusedControl_ is still the control just left.
                if (focusedControl_ == leaving) focusedControl_ = leaving->Parent();
            }
            // Enter the controls down to the new one, outermost first.
            while (focusedControl_ && focusedControl_ != control) {
                TWinControl* step = control;
                while (step->Parent() && step->Parent() != focusedControl_) step = step->Parent();
                focusedControl_ = step;
                if (step != this) step->Perform(CM_ENTER, 0, 0);
            }
            Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
        }
    } catch (...) {
        control->SetControlState(control->ControlState() - TControlState{csFocusing});
        throw;
    }
    control->SetControlState(control->ControlState() - TControlState{csFocusing});
    return true;
}

// Called with removing set when the control is going away, and without it when it merely stops
// being focusable. Only the first case moves focusedControl_ up to the parent; only the second
// gives the window focus a new place at once.
void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
    if (!control) return;
    if (removing && focusedControl_ && control->ContainsControl(focusedControl_)) focusedControl_ = control->Parent();
    // The screen must not keep a control that is going away as its active one.
    if (removing && Screen && Screen->activeControl_ && control->ContainsControl(Screen->activeControl_))
        Screen->SetActiveControl(nullptr);
    if (activeControl_ && control->ContainsControl(activeControl_)) {
        activeControl_ = nullptr;
        // The focus may not stay in a control that is going away or hidden.
        if (!removing && active_) SetWindowFocus();
    }
}

// Keys ------------------------------------------------------------------------

void TCustomForm::CMDialogKey(TMessage& m) {
    // A non-negative GetKeyState means the key is up. With Alt held, every key skips the
    // navigation and is broadcast to the controls.
    if (GetKeyState(VK_MENU) >= 0) {
        switch (m.WParam) {
            case VK_TAB:
                if (GetKeyState(VK_CONTROL) >= 0) {
                    // Tab goes forward and Shift+Tab backward through the form. Ctrl+Tab is left
                    // to the broadcast, so a control can use it.
                    SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
                    m.Result = 1;
                    return;
                }
                break;
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
                // Arrows move among the children of the active control's parent, with right and
                // down going forward. Without an active control the key is not handled, and it is
                // not broadcast either.
                if (activeControl_ && activeControl_->Parent()) {
                    activeControl_->Parent()->SelectNext(activeControl_, m.WParam == VK_RIGHT || m.WParam == VK_DOWN,
                                                         false);
                    m.Result = 1;
                }
                return;
            default: break;
        }
    }
    Broadcast(m);
}

// Closing and modal runs ----------------------------------------------------------

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    // A modal form is not closed here. The result is only set, and a later CheckModalEnd asks
    // CloseQuery and fires OnClose.
    if (Modal()) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = (Application && Application->MainForm() == this) ? caFree : caHide;
    DoClose(action);
    if (action == caNone) return;
    // For the main form, any action other than caNone ends the application, even if the handler
    // chose caHide or caMinimize.
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
        case caHide: Hide(); break;
        case caMinimize: SetWindowState(wsMinimized); break;
        case caFree: Release(); break;
        default: break;
    }
}

void TCustomForm::Release() {
    // Posting lets the handlers now running on this form return before it is deleted. Without a
    // window the form is freed at once, so callers must not touch it after Release.
    if (HandleAllocated())
        PostMessage(WindowHandle(), CM_RELEASE, 0, 0);
    else
        Free();
}

bool TCustomForm::CloseModal() {
    // Starts as caNone so that a refusal by CloseQuery is treated like caNone from OnClose: the
    // result goes back to mrNone and the modal run continues.
    TCloseAction action = caNone;
    try {
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
    } catch (const std::exception& e) {
        modalResult_ = mrNone;
        if (Application) Application->HandleException(e);
        return false;
    }
    if (action == caNone) modalResult_ = mrNone;
    bool ended = modalResult_ != mrNone;
    // The form is freed once its modal run is over (the run still uses it).
    if (action == caFree && HandleAllocated()) PostMessage(WindowHandle(), CM_RELEASE, 0, 0);
    return ended;
}

// Ends the run once a result has been set and the form agrees to close. closingModal_ stops
// messages sent by the close handlers from asking a second time, and modalClosed_ keeps an
// accepted close from being repeated.
bool TCustomForm::CheckModalEnd() {
    if (!Modal() || modalResult_ == mrNone || modalClosed_ || closingModal_) return modalClosed_;
    closingModal_ = true;
    bool closed = false;
    try {
        closed = CloseModal();
    } catch (...) {
        closingModal_ = false;
        throw;
    }
    closingModal_ = false;
    modalClosed_ = closed;
    return modalClosed_;
}

TModalResult TCustomForm::DefaultResult() {
    TMessage m{QM_GETDEFAULTRESULT, 0, 0, 0};
    Broadcast(m);
    // The answer travels as result plus one, so that 0 can mean nobody replied: 3 stands for
    // result 2, and 0 ends up as mrOk.
    int result = m.Result > 0 ? static_cast<int>(m.Result - 1) : mrNone;
    return result != mrNone ? result : mrOk;
}

int TCustomForm::ShowModal() {
    if (!constructed_) AfterConstruction();
    if (Visible() || !Enabled() || Modal()) throw EInvalidOperation("Cannot make a visible window modal");
    modalResult_ = mrNone;
    TModalResult answer = mrNone;
    // A hook that returns false answers in place of the form, which is then never shown and fires
    // no close events.
    if (BeforeModalHook && !BeforeModalHook(this, answer)) return answer;
    // Ends a drag or other mouse capture in progress, which would keep mouse input away from the
    // modal form.
    if (GetCapture()) SendMessage(GetCapture(), WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    HWND activeBefore = GetActiveWindow();
    formState_.Include(fsModal);
    modalClosed_ = false;
    if (Application) ++Application->modalLevel_;
    // Undoes the modal state on both the normal and the exception path, so modalLevel_ stays
    // balanced. The earlier window is checked first because it may have been destroyed during the
    // run.
    auto finish = [&] {
        formState_.Exclude(fsModal);
        if (Application) --Application->modalLevel_;
        if (activeBefore && IsWindow(activeBefore)) SetActiveWindow(activeBefore);
    };
    bool scripted = false;
    try {
        Show();
        if (Application) Application->ProcessMessages();
        if (modalResult_ == mrNone || !modalClosed_) CheckModalEnd();
        if (!modalClosed_) {
            // Somebody may play the user: the module's runner, else the test
            // driver of the process.
            if (gModalRunner) {
                scripted = gModalRunner(this);
            } else if (HWND driver = FindDriverWindow()) {
                TModalRunRequest request{ClassName(), Caption(), 0};
                scripted = SendMessage(driver, QM_RUNMODAL, reinterpret_cast<WPARAM>(Handle()),
                                       reinterpret_cast<LPARAM>(&request)) != 0;
            }
            if (Application) Application->ProcessMessages();
            CheckModalEnd();
        }
        if (!modalClosed_) {
            // Nobody answered: the form's default result, as if the user had
            // accepted the dialog as it stands.
            modalResult_ = DefaultResult();
            if (!CloseModal()) {
                // The form refuses what nobody can change: it is cancelled.
                modalResult_ = mrCancel;
                // CloseModal resets the result to mrNone on a refusal, so mrCancel is put back
                // after a second one. The run ends here whatever the form says.
                if (!CloseModal()) modalResult_ = mrCancel;
            }
            modalClosed_ = true;
        }
        if (Visible()) Hide();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (HWND driver = FindDriverWindow()) {
        TModalRunRequest done{ClassName(), Caption(), modalResult_};
        // Reports the final result to the driver after the modal state is undone, and tells it
        // whether the run was scripted.
        SendMessage(driver, QM_MODALDONE, scripted ? 1 : 0, reinterpret_cast<LPARAM>(&done));
    }
    return modalResult_;
}

// Messages ------------------------------------------------------------------

void TCustomForm::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_ACTIVATE:
            TScrollingWinControl::WndProc(m);
            // The base class handles the message first, so the form's focus change and OnActivate
            // come after the default processing.
            SetActive(LOWORD(m.WParam) != WA_INACTIVE);
            return;
        case WM_CLOSE:
            Close();
            m.Result = 0;
            return;
        case WM_ACTIVATEAPP:
            if (Application && Application->CallMainWindowHooks(m)) return;
            break;
        // Free deletes this object, so nothing of the form may be used afterwards.
        case CM_RELEASE: Free(); return;
        case CM_SHOWINGCHANGED: CMShowingChanged(m); return;
        case CM_DIALOGKEY: CMDialogKey(m); return;
        case CM_ACTIVATE: Activate(); return;
        case CM_DEACTIVATE: Deactivate(); return;
        case WM_SETFOCUS:
            // The form itself has the focus: nothing of it is active.
            TScrollingWinControl::WndProc(m);
            return;
        default: break;
    }
    TScrollingWinControl::WndProc(m);
    // This is how a handler that sets the modal result ends the run: the check follows each
    // message that gets this far. The destroy messages are excluded because the close events must
    // not start while the window is being torn down.
    if (Modal() && m.Msg != WM_DESTROY && m.Msg != WM_NCDESTROY) CheckModalEnd();
}

// ---------------------------------------------------------------------------
// Hint windows

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
    SetColor(clInfoBk);
    Font()->SetColor(clInfoText);
    SetVisible(false);
}

void THintWindow::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // Both styles are assigned, not added to, so the child styles of the base class are gone and
    // the hint is a separate popup.
    params.Style = WS_POPUP | WS_BORDER;
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    params.WndParent = Application ? Application->Handle() : nullptr;
    params.WindowClassStyle |= CS_SAVEBITS | CS_DROPSHADOW;
}

// Measures the text wrapped at maxWidth on a memory device context, so the hint needs no window
// yet. Text of 100 by 13 gives a rectangle of 106 by 15; the extra room takes the inset used in
// Paint. The old font is selected back before the context is deleted.
TRect THintWindow::CalcHintRect(int maxWidth, const AnsiString& hint, void*) {
    TRect r{0, 0, maxWidth, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    DrawTextA(dc, hint.c_str(), static_cast<int>(hint.size()), &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    r.Right += 6;
    r.Bottom += 2;
    return r;
}

void THintWindow::ActivateHint(const TRect& rect, const AnsiString& hint) {
    SetCaption(hint);
    SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    HandleNeeded();
    // Shown without activation, so the focus stays with the window the user is working in.
    SetWindowPos(Handle(), HWND_TOPMOST, rect.Left, rect.Top, rect.Width(), rect.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

void THintWindow::ReleaseHandle() { DestroyHandle(); }

void THintWindow::Paint() {
    TRect r = ClientRect();
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(r);
    r.Left += 2;
    r.Top += 2;
    Canvas()->Font()->Assign(Font());
    AnsiString text = Caption();
    // With a clear brush the text is drawn over the background just filled, without boxes of its
    // own.
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->TextRect(r, text, TTextFormat{tfLeft, tfWordBreak, tfNoPrefix});
}
