// The module's application and screen objects.
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "ControlsInternal.h"
#include "Dialogs.h"
#include "Forms.h"

// Null until InitForms has run and again once DoneForms is through. InitForms and DoneForms take a
// null here as the sign that nothing is set up, and constinit makes sure the pointer starts out
// null before any constructor of a global object can look at it.
constinit TApplication* Application = nullptr;
constinit TScreen* Screen = nullptr;

// A second call while Application exists does nothing. The controls are set up before the two
// objects are made. Neither object gets an owner, so DoneForms has to delete both.
void InitForms() {
    if (Application) return;
    InitControls();
    Application = new TApplication(nullptr);
    Screen = new TScreen(nullptr);
}

// Takes things down in the reverse order of InitForms: forms, Screen, Application, then picture
// formats and controls. The pointers are set back to null, so InitForms can build everything again
// later.
void DoneForms() {
    if (!Application) return;
    // Forms still open go first (they leave Screen's list as they go).
    while (Screen && Screen->FormCount() > 0) delete Screen->Forms(Screen->FormCount() - 1);
    delete Screen;
    // Screen is already null while Application is being deleted. That destructor also deletes the
    // hint window, so code reached from there must test Screen before using it.
    Screen = nullptr;
    delete Application;
    Application = nullptr;
    TPicture::FinalizeFormats();
    DoneControls();
}

// ---------------------------------------------------------------------------
// TScreen

TScreen::TScreen(TComponent* owner)
    : TComponent(owner),
      hintFont_(std::make_unique<TFont>()),
      menuFont_(std::make_unique<TFont>()),
      iconFont_(std::make_unique<TFont>()) {}

TScreen::~TScreen() = default;

// Adding a form twice keeps one entry, so FormCount counts each form once and the list stays in
// the order of first adding.
void TScreen::AddForm(TCustomForm* form) {
    if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) forms_.push_back(form);
}

// The form leaves the list before OnActiveFormChange can fire, so a handler that walks the forms
// no longer finds it. The active control is asked for its form, so it must still exist at this
// point; it is then cleared without an OnActiveControlChange.
void TScreen::RemoveForm(TCustomForm* form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    if (activeForm_ == form) SetActiveForm(nullptr);
    if (activeControl_ && activeControl_->GetParentForm() == form) activeControl_ = nullptr;
}

// Setting the form that is already active fires no event. The field is stored first, so the
// handler reads the new form from Screen.
void TScreen::SetActiveForm(TCustomForm* form) {
    if (form == activeForm_) return;
    activeForm_ = form;
    if (OnActiveFormChange) OnActiveFormChange(this);
}

// Follows the same rule as SetActiveForm: no event without a change, and the new value is in place
// before the handler runs.
void TScreen::SetActiveControl(TWinControl* control) {
    if (control == activeControl_) return;
    activeControl_ = control;
    if (OnActiveControlChange) OnActiveControlChange(this);
}

namespace {
// Several cursor values share one system shape, such as crHSplit and crSizeWE. Values without a
// case of their own end up as the arrow.
uintptr_t CursorIdentifier(TCursor cursor) {
    switch (cursor) {
        case crIBeam: return IDC_IBEAM;
        case crHourGlass:
        case crSQLWait: return IDC_WAIT;
        case crCross: return IDC_CROSS;
        case crUpArrow: return IDC_UPARROW;
        case crSizeNWSE: return IDC_SIZENWSE;
        case crSizeNESW: return IDC_SIZENESW;
        case crSizeWE:
        case crHSplit: return IDC_SIZEWE;
        case crSizeNS:
        case crVSplit: return IDC_SIZENS;
        case crSizeAll: return IDC_SIZEALL;
        case crNo:
        case crNoDrop: return IDC_NO;
        case crHandPoint: return IDC_HAND;
        case crAppStart: return IDC_APPSTARTING;
        case crHelp: return IDC_HELP;
        default: return IDC_ARROW;
    }
}
}  // namespace

// With a null instance LoadCursor returns a shared system cursor, which the caller must not
// destroy.
HCURSOR TScreen::Cursors(TCursor cursor) const {
    return LoadCursor(nullptr, MAKEINTRESOURCE(CursorIdentifier(cursor)));
}

void TScreen::SetCursors(TCursor, HCURSOR) {}

// cursor_ keeps crDefault as it was given; only the shape put on screen is turned into the arrow.
void TScreen::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    ::SetCursor(Cursors(cursor == crDefault ? crArrow : cursor));
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }
int TScreen::PixelsPerInch() const { return ScreenPixelsPerInch(); }

// The virtual screen can start at negative coordinates when a monitor lies left of or above the
// primary one, so right and bottom are origin plus size. With an origin of -1920 and a width of
// 3840, Right is 1920.
TRect TScreen::DesktopRect() const {
    return TRect{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                 GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

TRect TScreen::WorkAreaRect() const {
    TRect r;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

namespace {
// The list holds pointers to separately allocated monitors, so a result stays valid when the
// vector grows.
TMonitor* MonitorOf(std::vector<std::unique_ptr<TMonitor>>& monitors, HMONITOR handle) {
    for (auto& m : monitors)
        if (m->Handle() == handle) return m.get();
    return nullptr;
}
}  // namespace

// Asks for the monitor at the origin, falling back to the primary one, and updates its entry in
// place, so TMonitor pointers given out earlier stay good and show the new bounds. If the system
// gives no answer, the list stays as it was.
void TScreen::RefreshMonitors() {
    HMONITOR h = ::MonitorFromPoint(TPoint{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    // GetMonitorInfo fails unless the size is filled in beforehand.
    info.cbSize = sizeof info;
    if (!h || !GetMonitorInfo(h, &info)) return;
    TMonitor* m = MonitorOf(monitors_, h);
    if (!m) {
        monitors_.push_back(std::make_unique<TMonitor>());
        m = monitors_.back().get();
        // Numbered after the push, so the first monitor gets 0 and the number equals its index in
        // Monitors.
        m->num_ = static_cast<int>(monitors_.size()) - 1;
    }
    m->handle_ = h;
    m->bounds_ = info.rcMonitor;
    m->workArea_ = info.rcWork;
    m->primary_ = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
}

int TScreen::MonitorCount() {
    RefreshMonitors();
    return static_cast<int>(monitors_.size());
}

// An index out of range gives nullptr. The monitor returned still belongs to Screen and must not
// be deleted.
TMonitor* TScreen::Monitors(int index) {
    RefreshMonitors();
    if (index < 0 || index >= static_cast<int>(monitors_.size())) return nullptr;
    return monitors_[static_cast<size_t>(index)].get();
}

namespace {
// With mdNull the system may answer that no monitor matches; the other two settings make it fall
// back to the primary or the nearest one.
DWORD MonitorFlag(TMonitorDefaultTo d) {
    return d == mdNull ? MONITOR_DEFAULTTONULL : d == mdPrimary ? MONITOR_DEFAULTTOPRIMARY : MONITOR_DEFAULTTONEAREST;
}
}  // namespace

// Returns nullptr when the system finds no monitor, and also when the handle it gives is not in
// monitors_. Callers have to check even with mdPrimary or mdNearest. The window and rectangle
// lookups below work alike.
TMonitor* TScreen::MonitorFromPoint(const TPoint& point, TMonitorDefaultTo defaultTo) {
    RefreshMonitors();
    HMONITOR h = ::MonitorFromPoint(point, MonitorFlag(defaultTo));
    return h ? MonitorOf(monitors_, h) : nullptr;
}

TMonitor* TScreen::MonitorFromWindow(HWND window, TMonitorDefaultTo defaultTo) {
    RefreshMonitors();
    HMONITOR h = ::MonitorFromWindow(window, MonitorFlag(defaultTo));
    return h ? MonitorOf(monitors_, h) : nullptr;
}

TMonitor* TScreen::MonitorFromRect(const TRect& rect, TMonitorDefaultTo defaultTo) {
    RefreshMonitors();
    HMONITOR h = ::MonitorFromRect(&rect, MonitorFlag(defaultTo));
    return h ? MonitorOf(monitors_, h) : nullptr;
}

// ---------------------------------------------------------------------------
// TApplication

namespace {
// The default maker of hint windows. ActivateHint calls it through hintWindowClass_ with a null
// owner, which is why the destructor of TApplication deletes the window itself.
THintWindow* MakeHintWindow(TComponent* owner) { return new THintWindow(owner); }
}  // namespace

TApplication::TApplication(TComponent* owner) : TComponent(owner), hintWindowClass_(MakeHintWindow) {}

TApplication::~TApplication() {
    delete hintWindow_;
    hintWindow_ = nullptr;
}

// The reference points to one static string that each call fills anew, so a caller that wants to
// keep a title across calls must copy it.
const AnsiString& TApplication::Title() const {
    static AnsiString title;
    title = ApplicationTitle();
    return title;
}

void TApplication::SetTitle(const AnsiString& title) { SetApplicationTitle(title); }

// readlink adds no terminating zero, so the string is built from the count it returns. If the link
// cannot be read, the name the program was started with is used instead.
AnsiString TApplication::ExeName() const {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return AnsiString(program_invocation_name ? program_invocation_name : "");
    return AnsiString(buffer, static_cast<size_t>(n));
}

// Returns true when a message was taken from the queue, whether or not it was dispatched, and
// false when the queue was empty. WM_QUIT only sets terminated_, which ends the loop in Run.
bool TApplication::ProcessMessage(MSG& msg) {
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
    bool handled = false;
    // A handler that sets handled keeps the message from being translated and dispatched.
    if (OnMessage) OnMessage(msg, handled);
    if (!handled) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

void TApplication::ProcessMessages() {
    MSG msg;
    // Bounded, so that a window that keeps posting to itself cannot hang.
    for (int i = 0; i < 100000 && ProcessMessage(msg); ++i) {
    }
}

// Handles one message, or makes one idle pass if none is waiting. It does not block.
void TApplication::HandleMessage() {
    MSG msg;
    if (!ProcessMessage(msg)) Idle();
}

void TApplication::Idle() {
    // An OnIdle handler may pump messages through HandleMessage and so get back here; the flag
    // stops that from nesting.
    if (handlingIdle_) return;
    handlingIdle_ = true;
    try {
        DoMouseIdle();
        bool done = true;
        if (OnIdle) OnIdle(this, done);
    } catch (const std::exception& e) {
        // The flag is cleared before the exception is reported, since reporting can run a handler
        // or a message box, and idle work must be possible again by then.
        handlingIdle_ = false;
        HandleException(e);
        return;
    }
    handlingIdle_ = false;
    FreeDeviceContexts();
}

// Looks up the control under the cursor afresh on each idle pass and hands it on as the mouse
// control. If the position cannot be read, the previous one stays.
void TApplication::DoMouseIdle() {
    TPoint p;
    if (!GetCursorPos(&p)) return;
    TControl* target = FindDragTarget(p, true);
    qvcl_controls::SetMouseControl(target);
}

// GetMessage blocks until something arrives and returns 0 for WM_QUIT, which ends the loop. A
// handler that sets terminated_ ends it too, after the current message.
void TApplication::Run() {
    MSG msg;
    while (!terminated_) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            terminated_ = true;
            break;
        }
        bool handled = false;
        if (OnMessage) OnMessage(msg, handled);
        if (!handled) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

// The flag alone would not wake a Run that is waiting in GetMessage; the posted quit message does.
void TApplication::Terminate() {
    terminated_ = true;
    PostQuitMessage(0);
}

// EAbort is the silent exception and is dropped here. An OnException handler replaces the message
// box altogether.
void TApplication::HandleException(const std::exception& e) {
    if (dynamic_cast<const EAbort*>(&e)) return;
    if (OnException)
        OnException(this, e);
    else
        ShowException(e);
}

void TApplication::ShowException(const std::exception& e) {
    AnsiString text = e.what();
    // Adds a full stop only when the last character sorts after '.', as letters and digits do.
    // "File not found" gets one, while texts ending in '.' or '!' stay as they are.
    if (!text.empty() && text.back() > '.') text += '.';
    MessageBoxRequest request;
    request.caption = Title();
    request.text = text;
    request.type = mtError;
    request.buttons = mbOKOnly;
    ShowMessageBox(request);
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) {
    // The platform's MB_* button sets: 0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No.
    MessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    // The low four bits choose the buttons and the next four the kind of box. With flags 0x24 the
    // first switch sees 4 and gives Yes/No, and the second sees 0x20 and gives a confirmation.
    switch (flags & 0x0F) {
        case 1: request.buttons = mbOKCancel; break;
        case 2: request.buttons = mbAbortRetryIgnore; break;
        case 3: request.buttons = mbYesNoCancel; break;
        case 4: request.buttons = mbYesNo; break;
        case 5: request.buttons = MsgDlgButton(mbRetry) | MsgDlgButton(mbCancel); break;
        default: request.buttons = mbOKOnly; break;
    }
    switch (flags & 0xF0) {
        case 0x10: request.type = mtError; break;
        case 0x20: request.type = mtConfirmation; break;
        case 0x30: request.type = mtWarning; break;
        case 0x40: request.type = mtInformation; break;
        default: request.type = mtCustom; break;
    }
    return ShowMessageBox(request);
}

void TApplication::CancelHint() {
    HideHint();
    hintControl_ = nullptr;
}

// The window is only hidden, not destroyed, so the next ActivateHint can use it again.
void TApplication::HideHint() {
    if (hintWindow_ && hintWindow_->HandleAllocated()) ShowWindow(hintWindow_->Handle(), SW_HIDE);
}

bool TApplication::HintShowing() const {
    return hintWindow_ && hintWindow_->HandleAllocated() && IsWindowVisible(hintWindow_->WindowHandle());
}

// Starts at the control under the cursor and climbs to the nearest ancestor that shows hints, so a
// child without its own ShowHint can show its parent's hint.
void TApplication::ActivateHint(const TPoint& cursorPos) {
    TControl* control = FindDragTarget(cursorPos, true);
    while (control && !control->ShowHint()) control = control->Parent();
    if (!control || !showHint_) {
        CancelHint();
        return;
    }
    THintInfo info;
    info.HintControl = control;
    info.CursorPos = control->ScreenToClient(cursorPos);
    info.HintPos = TPoint{cursorPos.X, cursorPos.Y + 20};
    info.HintMaxWidth = GetSystemMetrics(SM_CXSCREEN);
    info.HintColor = hintColor_;
    info.HintStr = GetShortHint(control->Hint());
    bool canShow = !info.HintStr.empty();
    // The handler may change text, place, width and colour or refuse the hint, so info is used
    // only after this call. canShow starts as false for an empty text, but a handler can still
    // supply one and allow it.
    if (OnShowHint) OnShowHint(info.HintStr, canShow, info);
    if (!canShow) {
        CancelHint();
        return;
    }
    if (!hintWindow_) hintWindow_ = hintWindowClass_(nullptr);
    TRect r = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr, nullptr);
    // Only the size of the calculated rectangle counts; it is moved to HintPos. A 60 by 18 hint at
    // (100, 70) becomes 100, 70, 160, 88.
    r = TRect{info.HintPos.X, info.HintPos.Y, info.HintPos.X + r.Width(), info.HintPos.Y + r.Height()};
    hintWindow_->SetColor(info.HintColor);
    hintWindow_->ActivateHint(r, info.HintStr);
    hintControl_ = control;
}

void TApplication::HintTimerExpired() {}

// The returned id is what UnhookMainWindow needs. Ids count upwards, so removing a hook does not
// shift the others.
int TApplication::HookMainWindow(TWindowHook hook) {
    int id = nextHook_++;
    hooks_.emplace_back(id, std::move(hook));
    return id;
}

void TApplication::UnhookMainWindow(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const auto& h) { return h.first == id; }),
                 hooks_.end());
}

bool TApplication::CallMainWindowHooks(TMessage& message) {
    // A copy: a hook may unhook itself.
    auto hooks = hooks_;
    // The newest hook runs first, and the first to return true ends the search. Because of the
    // copy, a hook removed by another during this pass is still called in it.
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        if (it->second && it->second(message)) return true;
    return false;
}

// A hint can hold two texts divided by '|'. From "Save|Save the file" this takes "Save" and
// GetLongHint takes "Save the file"; without a bar both return the whole hint.
AnsiString TApplication::GetShortHint(const AnsiString& hint) {
    size_t bar = hint.find('|');
    return bar == AnsiString::npos ? hint : hint.substr(0, bar);
}

AnsiString TApplication::GetLongHint(const AnsiString& hint) {
    size_t bar = hint.find('|');
    return bar == AnsiString::npos ? hint : hint.substr(bar + 1);
}

bool TApplication::Active() const { return Screen && Screen->ActiveForm() && Screen->ActiveForm()->Active(); }

// Falls back to the system's active window when no form is active or the active form has no window
// yet.
HWND TApplication::ActiveFormHandle() const {
    if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
        return Screen->ActiveForm()->WindowHandle();
    return GetActiveWindow();
}

// The OnHelp handler alone decides the result; without one the request counts as not handled.
bool TApplication::HelpCommand(int command, intptr_t data) {
    bool callHelp = true;
    if (OnHelp) return OnHelp(static_cast<uint16_t>(command), data, callHelp);
    return false;
}

bool TApplication::HelpContext(int context) { return HelpCommand(1, context); }

bool TApplication::HelpKeyword(const AnsiString&) { return HelpCommand(0x101, 0); }
