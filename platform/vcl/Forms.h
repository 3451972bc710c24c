// Forms, frames, the application and the screen.
//
// A form is a top-level window of the window world. Forms keep their layout
// in code: a form class builds its controls in its constructor; make forms
// with CreateForm<T>(owner, ...) (or call AfterConstruction yourself), which
// then runs Loaded on every component and the module's form-created hooks
// (the framework's text translation and font fixes act there), then OnCreate.
//
// The modal loop: ShowModal first asks the module's before-modal hook (the
// framework's test mode answers there); then, with nobody at a screen, it
// runs the test driver's queued actions for the form when a test gave some,
// else it answers the form's default result: the default button's modal
// result, else mrOk. Between actions it pumps the window world's queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Controls.h"
#include "Graphics.h"
#include "WinMessageBox.h"
#include "WinUser.h"

class TCustomForm;
class TForm;
class TMonitor;

// ---------------------------------------------------------------------------
// Scrolling containers and frames

// A container that may scroll its client area (no scroll bars are shown by
// this stand-in; the range is kept for callers that read it).
class TScrollingWinControl : public TWinControl {
public:
    explicit TScrollingWinControl(TComponent* owner);
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool v) { autoScroll_ = v; }
    void ScrollInView(TControl* control) {}

private:
    bool autoScroll_ = false;
};

// A frame: a reusable group of controls placed on a form or another frame.
class TCustomFrame : public TScrollingWinControl {
public:
    explicit TCustomFrame(TComponent* owner);
    // Runs Loaded on the frame's components when the frame was made on its
    // own (a frame made while its owner form builds itself is loaded with
    // the form).
    void AfterConstruction();

protected:
    void CreateParams(TCreateParams& params) override;
};

class TFrame : public TCustomFrame {
public:
    using TCustomFrame::TCustomFrame;
};

// ---------------------------------------------------------------------------
// Forms

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStateFlag { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateFlag>;
enum TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };

using TModalResult = int;
using TCloseEvent = std::function<void(void* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(void* sender, bool& canClose)>;
using THelpEvent = std::function<bool(uint16_t command, intptr_t data, bool& callHelp)>;

// Before a form runs modally (the framework's test mode answers here: it
// prints and ends the process). Answer true to go on with the modal run,
// false to answer result without running. One per module.
using TBeforeModalHook = bool (*)(TCustomForm* form, TModalResult& result);
extern TBeforeModalHook BeforeModalHook;
// After a form was built (AfterConstruction, before OnCreate): the
// framework's translation of texts and font fixes. One per module.
using TFormCreatedHook = void (*)(TCustomForm* form);
extern TFormCreatedHook FormCreatedHook;
// After a frame made on its own (not while a form builds it) was built.
class TCustomFrame;
using TFrameCreatedHook = void (*)(TCustomFrame* frame);
extern TFrameCreatedHook FrameCreatedHook;
// When a form's showing state changes (the framework centres message
// dialogs there); answer true when the hook did the showing itself.
using TShowingChangedHook = bool (*)(TCustomForm* form, bool showing);
extern TShowingChangedHook ShowingChangedHook;

// The modal run of a form without a screen: the test driver installs a
// runner that plays queued actions; without one the form answers its default
// result. The runner answers false when it had nothing queued for the form.
using TModalRunner = bool (*)(TCustomForm* form);
void SetModalRunner(TModalRunner runner);
TModalRunner ModalRunner();

class TCustomForm : public TScrollingWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    // Runs Loaded on every component built in the constructor, the form-
    // created hook, then OnCreate. Called once (CreateForm does it; Show and
    // ShowModal do it when it was not done yet).
    virtual void AfterConstruction();
    bool Constructed() const { return constructed_; }

    void Show();
    void Hide();
    // Runs the form modally and answers its ModalResult (see the header).
    virtual int ShowModal();
    // Asks CloseQuery, then OnClose; a modal form ends its modal run with
    // mrCancel unless another result is set.
    void Close();
    virtual bool CloseQuery();
    // Frees the form after the messages now queued are handled.
    void Release();

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    TFormState FormState() const { return formState_; }
    bool Modal() const { return formState_.Contains(fsModal); }

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons v);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition v) { position_ = v; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState v);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle v) { formStyle_ = v; }
    TDefaultMonitor DefaultMonitor() const { return defaultMonitor_; }
    void SetDefaultMonitor(TDefaultMonitor v) { defaultMonitor_ = v; }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    bool Scaled() const { return scaled_; }
    void SetScaled(bool v) { scaled_ = v; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int v) { pixelsPerInch_ = v; }
    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool v) { alphaBlend_ = v; }
    uint8_t AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(uint8_t v) { alphaBlendValue_ = v; }
    TIcon* Icon() { return icon_.get(); }
    TCanvas* Canvas() { return canvas_.get(); }
    bool Active() const { return active_; }
    bool HelpFile() const { return false; }

    // The control that has (or gets) the focus inside the form.
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);
    // Moves the focus to the control (its form must be showing).
    void FocusControl(TWinControl* control);
    bool SetFocusedControl(TWinControl* control);
    void DefocusControl(TWinControl* control, bool removing);
    // The default and cancel buttons of the form (Enter and Escape); the
    // buttons register here when their Default / Cancel are set.
    TControl* DefaultButton() const { return defaultButton_; }
    void SetDefaultButton(TControl* button) { defaultButton_ = button; }
    TControl* CancelButton() const { return cancelButton_; }
    void SetCancelButton(TControl* button) { cancelButton_ = button; }
    // The result a modal run answers without anybody: the default button's
    // modal result (a button reports it through CM_DIALOGKEY's ask, see
    // DefaultModalResult in StdCtrls.h), else mrOk.
    virtual TModalResult DefaultResult();
    // The window that owns this form's window (the application's owner
    // window unless set).
    HWND PopupParent() const { return popupParent_; }
    void SetPopupParent(HWND window) { popupParent_ = window; }

    void SetFocus() override;
    bool IsShowing() const override;
    void GetProperties(TPublishedProperties& list) override;
    // Without a window, the client area is the bounds less the frame the
    // window world will give the window (from CreateParams).
    TRect GetClientRect() override;
    TPoint ClientOrigin() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    THelpEvent OnHelp;

protected:
    void WndProc(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void PaintWindow(HDC dc) override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    virtual void Activate();
    virtual void Deactivate();
    virtual void Paint();
    // Visible changed: show or hide the window, placing it by Position first.
    virtual void CMShowingChanged(TMessage& message);
    virtual void CMDialogKey(TMessage& message);
    // The form's place when it is first shown (by Position).
    void PlaceByPosition();
    // Ends a modal run (CloseQuery, OnClose); false when the form refused.
    bool CloseModal();

    // Runs OnDestroy (once) while the form is still whole; Free does this
    // before it deletes the form, the destructor when nobody did.
    virtual void BeforeDestruction();

public:
    void Free();

    // A modal form whose ModalResult was set ends its run (CloseModal once);
    // true once it ended.
    bool CheckModalEnd();

protected:
    void SetActive(bool active);
    void SetWindowFocus();
    void IncludeFormState(TFormStateFlag flag) { formState_.Include(flag); }
    void ExcludeFormState(TFormStateFlag flag) { formState_.Exclude(flag); }

private:
    friend class TApplication;
    void UpdateFrame();
    bool constructed_ = false;
    bool destroyNotified_ = false;
    bool modalClosed_ = false;
    bool closingModal_ = false;
    bool frameValid_ = false;
    TRect frame_;
    TModalResult modalResult_ = mrNone;
    TFormState formState_;
    TBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
    TPosition position_ = poDefaultPosOnly;
    TWindowState windowState_ = wsNormal;
    TFormStyle formStyle_ = fsNormal;
    TDefaultMonitor defaultMonitor_ = dmActiveForm;
    bool keyPreview_ = false;
    bool scaled_ = true;
    int pixelsPerInch_ = 96;
    bool alphaBlend_ = false;
    uint8_t alphaBlendValue_ = 255;
    std::unique_ptr<TIcon> icon_;
    std::unique_ptr<TControlCanvas> canvas_;
    bool active_ = false;
    TWinControl* activeControl_ = nullptr;
    TWinControl* focusedControl_ = nullptr;
    TControl* defaultButton_ = nullptr;
    TControl* cancelButton_ = nullptr;
    HWND popupParent_ = nullptr;
    bool placed_ = false;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
};

// Makes a form of class T and finishes its construction (Loaded, hooks,
// OnCreate): the way to make forms.
template <class T, class... A>
T* CreateForm(A&&... args) {
    T* form = new T(std::forward<A>(args)...);
    form->AfterConstruction();
    return form;
}

// The form that holds the control (walking up the parents), or nullptr.
TCustomForm* GetParentForm(const TControl* control);
// Validates a form to be a parent: its form, else the top parent.
TCustomForm* ValidParentForm(const TControl* control);

// ---------------------------------------------------------------------------
// Hint windows

class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* owner);
    virtual void ActivateHint(const TRect& rect, const AnsiString& hint);
    virtual TRect CalcHintRect(int maxWidth, const AnsiString& hint, void* data);
    void ReleaseHandle();

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
};
using THintWindowClass = THintWindow* (*)(TComponent* owner);

// ---------------------------------------------------------------------------
// Screen

class TMonitor {
public:
    HMONITOR Handle() const { return handle_; }
    int MonitorNum() const { return num_; }
    TRect BoundsRect() const { return bounds_; }
    TRect WorkareaRect() const { return workArea_; }
    bool Primary() const { return primary_; }
    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }

private:
    friend class TScreen;
    HMONITOR handle_ = nullptr;
    int num_ = 0;
    TRect bounds_;
    TRect workArea_;
    bool primary_ = false;
};

enum TMonitorDefaultTo { mdNearest, mdNull, mdPrimary };

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* owner);
    ~TScreen() override;

    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int index) const { return forms_.at(static_cast<size_t>(index)); }
    TCustomForm* ActiveForm() const { return activeForm_; }
    TWinControl* ActiveControl() const { return activeControl_; }
    // The mouse cursor shown over every window (crDefault: each control's own).
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    HCURSOR Cursors(TCursor cursor) const;
    void SetCursors(TCursor cursor, HCURSOR handle);
    int Width() const;
    int Height() const;
    int PixelsPerInch() const;
    TRect DesktopRect() const;
    TRect WorkAreaRect() const;
    int MonitorCount();
    TMonitor* Monitors(int index);
    TMonitor* MonitorFromPoint(const TPoint& point, TMonitorDefaultTo defaultTo = mdNearest);
    TMonitor* MonitorFromWindow(HWND window, TMonitorDefaultTo defaultTo = mdNearest);
    TMonitor* MonitorFromRect(const TRect& rect, TMonitorDefaultTo defaultTo = mdNearest);
    TFont* HintFont() { return hintFont_.get(); }
    TFont* MenuFont() { return menuFont_.get(); }
    TFont* IconFont() { return iconFont_.get(); }

    TNotifyEvent OnActiveControlChange;
    TNotifyEvent OnActiveFormChange;

private:
    friend class TCustomForm;
    friend class TApplication;
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    void SetActiveForm(TCustomForm* form);
    void SetActiveControl(TWinControl* control);
    void RefreshMonitors();
    std::vector<TCustomForm*> forms_;
    TCustomForm* activeForm_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    TCursor cursor_ = crDefault;
    std::vector<std::unique_ptr<TMonitor>> monitors_;
    std::unique_ptr<TFont> hintFont_;
    std::unique_ptr<TFont> menuFont_;
    std::unique_ptr<TFont> iconFont_;
};

// ---------------------------------------------------------------------------
// Application

using TIdleEvent = std::function<void(void* sender, bool& done)>;
using TExceptionEvent = std::function<void(void* sender, const std::exception& e)>;
using TMessageEvent = std::function<void(MSG& msg, bool& handled)>;
struct THintInfo {
    TControl* HintControl = nullptr;
    TPoint CursorPos;
    TRect CursorRect;
    TPoint HintPos;
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    AnsiString HintStr;
    int HideTimeout = 0;
    int ReshowTimeout = 0;
};
using TShowHintEvent = std::function<void(AnsiString& hintStr, bool& canShow, THintInfo& hintInfo)>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    // The owner window of the module's forms (a server module sets it to the
    // host's application window); nullptr: none.
    HWND Handle() const { return handle_; }
    void SetHandle(HWND window) { handle_ = window; }
    // The module's main form, if any (a plug-in has none).
    TCustomForm* MainForm() const { return mainForm_; }
    void SetMainForm(TCustomForm* form) { mainForm_ = form; }
    template <class T>
    void CreateForm(T*& reference) {
        reference = ::CreateForm<T>(this);
        if (!mainForm_) mainForm_ = reference;
    }
    const AnsiString& Title() const;
    void SetTitle(const AnsiString& title);
    const AnsiString& HelpFile() const { return helpFile_; }
    void SetHelpFile(const AnsiString& v) { helpFile_ = v; }
    AnsiString ExeName() const;

    // Handles every message waiting in the window world's queue, then
    // answers. Idle processing runs once the queue is empty.
    void ProcessMessages();
    // Handles one message, waiting for one when none is queued (here: runs
    // idle processing and answers when the queue is empty).
    void HandleMessage();
    // Handles one queued message; false when none was waiting.
    bool ProcessMessage(MSG& msg);
    // Runs the idle handlers (OnIdle, mouse enter/leave tracking, hints).
    void Idle();
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    void HandleException(const std::exception& e);
    void ShowException(const std::exception& e);
    int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags);
    void CancelHint();
    void ActivateHint(const TPoint& cursorPos);
    void HideHint();
    void BringToFront() {}
    void Minimize() {}
    void Restore() {}
    bool HelpCommand(int command, intptr_t data);
    bool HelpContext(int context);
    bool HelpKeyword(const AnsiString& keyword);

    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v) { showHint_ = v; }
    int HintPause() const { return hintPause_; }
    void SetHintPause(int v) { hintPause_ = v; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int v) { hintHidePause_ = v; }
    int HintShortPause() const { return hintShortPause_; }
    void SetHintShortPause(int v) { hintShortPause_ = v; }
    TColor HintColor() const { return hintColor_; }
    void SetHintColor(TColor v) { hintColor_ = v; }
    bool HintShowing() const;
    THintWindow* HintWindow() const { return hintWindow_; }
    // The hint text of a control (the part before "|").
    static AnsiString GetShortHint(const AnsiString& hint);
    static AnsiString GetLongHint(const AnsiString& hint);
    // The class of the module's hint windows (THintWindow unless set).
    THintWindowClass HintWindowClass() const { return hintWindowClass_; }
    void SetHintWindowClass(THintWindowClass cls) { hintWindowClass_ = cls; }
    // The active form of the module (Screen's), and whether any is active.
    bool Active() const;
    HWND ActiveFormHandle() const;
    int ModalLevel() const { return modalLevel_; }

    // Hooks on the application's messages (activation of the application,
    // WM_ACTIVATEAPP, as the module's forms receive it): each answers true
    // when it consumed the message.
    using TWindowHook = std::function<bool(TMessage& message)>;
    // Answers an identifier for UnhookMainWindow.
    int HookMainWindow(TWindowHook hook);
    void UnhookMainWindow(int id);
    // Runs the hooks, newest first; true when one consumed the message.
    bool CallMainWindowHooks(TMessage& message);

    TIdleEvent OnIdle;
    TExceptionEvent OnException;
    TMessageEvent OnMessage;
    TShowHintEvent OnShowHint;
    TNotifyEvent OnHint;
    THelpEvent OnHelp;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

private:
    friend class TCustomForm;
    void DoMouseIdle();
    void HintTimerExpired();
    HWND handle_ = nullptr;
    TCustomForm* mainForm_ = nullptr;
    AnsiString helpFile_;
    bool terminated_ = false;
    bool showHint_ = true;
    int hintPause_ = 500;
    int hintHidePause_ = 2500;
    int hintShortPause_ = 50;
    TColor hintColor_ = clInfoBk;
    THintWindow* hintWindow_ = nullptr;
    TControl* hintControl_ = nullptr;
    THintWindowClass hintWindowClass_ = nullptr;
    int modalLevel_ = 0;
    bool handlingIdle_ = false;
    std::vector<std::pair<int, TWindowHook>> hooks_;
    int nextHook_ = 1;
};

// The module's application and screen: made by InitForms, which the first
// control or form made in the module also runs; freed by DoneForms (module
// unload).
extern TApplication* Application;
extern TScreen* Screen;
// Starts and stops the forms layer of a module (controls first). Safe to
// call again.
void InitForms();
void DoneForms();
