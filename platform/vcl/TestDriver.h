// The test driver: drives forms by control name, plays queued actions in
// modal runs, answers file and folder dialogs and popup menus, and saves any
// form or control as a PNG.
//
// Every module carries its own class library, so a form of a plug-in is an
// object of the plug-in's copy. The driver therefore talks to forms only
// through the window world, which is one per process: it owns a hidden
// window of the class "QuorinTestDriver"; a module's ShowModal, file
// dialogs, folder browser and popup menus look for that window and ask it
// (driver messages below), and the driver acts on a form by sending driver
// commands to the form's window, which the form's own module carries out on
// its controls. A test may thus drive forms of any module the same way.
//
// Names: a target is a component name found among the form's components and
// child controls at any depth ("Edit_Project"), or a path of names separated
// by "." to pick one inside a frame ("Frame_Options.Edit_Name"); an empty
// target is the form itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommonDialogs.h"
#include "Controls.h"
#include "Forms.h"

// ---------------------------------------------------------------------------
// Driver commands: what a form's module carries out for the driver.

// Verbs every control answers (controls may add their own, see
// TControl::DriverCommand):
//   "exists"    Answer "1" when the target is found (never an error)
//   "click"     a left click in the middle of the control (mouse down and up
//               through the window world), or Click when it has no place on
//               a window; the control must be visible and enabled
//   "settext"   Text := Argument (CM_TEXTCHANGED follows)
//   "type"      focuses the control and types Argument, one WM_CHAR each
//   "key"       presses the key Argument ("Tab", "Shift+Tab", "Enter",
//               "Escape", "Space", "F1", "A", "Ctrl+A", "Alt+N", a number
//               for a virtual key) at the focused control of the form
//   "focus"     SetFocus
//   "text"      Answer := Text
//   "enabled", "visible", "focused", "showing"   Answer "1" or "0"
//   "bounds"    Answer "left,top,width,height" (parent client coordinates)
//   "class"     Answer := the class name
//   "focusedname"  Answer := the name of the control that has the focus
//   "png"       saves the control as a PNG file named by Argument
//   "modalresult"  (form) ModalResult := Argument as an integer
//   "close"     (form) Close
//   "choose"    controls with items choose the item whose text is Argument
//   "check"     controls with a check state take Argument ("1", "0", "2")
struct TDriverCommand {
    AnsiString Verb;
    AnsiString Target;
    AnsiString Argument;
    // Filled by the form's module:
    bool Found = false;
    bool Done = false;
    AnsiString Answer;
    AnsiString Error;
};

// Messages between modules and the driver window (wParam / lParam below).
// To a form's window: lParam = TDriverCommand*; Result 1 when handled.
constexpr UINT QM_DRIVERCOMMAND = CM_BASE + 0x200;
// To the driver: a form starts its modal run. wParam = the form's window,
// lParam = TModalRunRequest*; Result 1 when a queued script ran.
constexpr UINT QM_RUNMODAL = CM_BASE + 0x201;
// To the driver: a modal run ended. lParam = TModalRunRequest* (Result set).
constexpr UINT QM_MODALDONE = CM_BASE + 0x202;
// To the driver: a file dialog. lParam = TFileDialogExchange*; Result 1
// when an answer was queued.
constexpr UINT QM_FILEDIALOG = CM_BASE + 0x203;
// To the driver: the folder browser. lParam = TFolderExchange*.
constexpr UINT QM_FOLDER = CM_BASE + 0x204;
// To the driver: a popup menu opened. lParam = TPopupExchange*; the driver
// answers the path of captions of the item to choose.
constexpr UINT QM_POPUP = CM_BASE + 0x205;

struct TModalRunRequest {
    AnsiString ClassName;
    AnsiString Caption;
    int Result = 0;
};
struct TFileDialogExchange {
    TFileDialogRequest Request;
    TFileDialogAnswer Answer;
};
struct TFolderExchange {
    TFolderRequest Request;
    bool Accepted = false;
    AnsiString Directory;
};
struct TPopupExchange {
    AnsiString MenuName;
    AnsiString OwnerName;  // the form (or owner) of the menu
    TPoint Point;
    // Every visible item's path of captions without "&" ("Set Selection To/Signal Layers").
    std::vector<AnsiString> Items;
    AnsiString Choice;  // the path to choose; empty: none
};

// The window of the driver in this process, or nullptr.
HWND FindDriverWindow();
// Carries out a driver command on a form of this module (the form's window
// procedure calls this for QM_DRIVERCOMMAND).
void ExecuteDriverCommand(TCustomForm* form, TDriverCommand& command);
// Resolves a target (see the header) in a form of this module.
TComponent* FindDriverTarget(TCustomForm* form, const AnsiString& target);
// Parses a key text ("Shift+Tab") into a virtual key and the shift state;
// false for an unknown key.
bool ParseDriverKey(const AnsiString& text, WORD& key, TShiftState& shift);

// ---------------------------------------------------------------------------
// The driver (used by tests)

// Drives one form by its window, in whatever module it lives.
class TFormDriver {
public:
    explicit TFormDriver(HWND form) : form_(form) {}
    explicit TFormDriver(TCustomForm* form);
    HWND Window() const { return form_; }

    // Sends one command and pumps the window world afterwards. A command the
    // form could not carry out raises Exception with its error.
    AnsiString Command(const AnsiString& verb, const AnsiString& target = AnsiString(),
                       const AnsiString& argument = AnsiString());
    // The command without raising: the filled record.
    TDriverCommand TryCommand(const AnsiString& verb, const AnsiString& target = AnsiString(),
                              const AnsiString& argument = AnsiString());

    bool Exists(const AnsiString& target);
    void Click(const AnsiString& target);
    void SetText(const AnsiString& target, const AnsiString& text);
    void Type(const AnsiString& target, const AnsiString& text);
    // A key at the focused control ("Tab", "Shift+Tab", "Enter", ...).
    void PressKey(const AnsiString& key);
    void Focus(const AnsiString& target);
    void Choose(const AnsiString& target, const AnsiString& item);
    void Check(const AnsiString& target, int state);
    AnsiString Text(const AnsiString& target = AnsiString());
    bool Enabled(const AnsiString& target);
    bool Visible(const AnsiString& target);
    bool Focused(const AnsiString& target);
    AnsiString FocusedName();
    TRect Bounds(const AnsiString& target);
    void SavePng(const AnsiString& target, const AnsiString& fileName);
    void SetModalResult(int result);
    void Close();
    // Steps a wizard: clicks the button whose name is given (the wizard
    // frame names its buttons; the default is the next-page button).
    void Step(const AnsiString& buttonName = "Button_Next") { Click(buttonName); }

private:
    HWND form_;
};

// A script played during one modal run, given the running form.
using TModalScript = std::function<void(TFormDriver& form)>;

// What a modal run was and answered (recorded by the driver).
struct TModalRunRecord {
    AnsiString ClassName;
    AnsiString Caption;
    int Result = 0;
    bool Scripted = false;
};

// The process's test driver: Install makes the driver window, Uninstall (or
// the destructor) removes it. One at a time.
class TTestDriver {
public:
    TTestDriver();
    ~TTestDriver();
    TTestDriver(const TTestDriver&) = delete;
    TTestDriver& operator=(const TTestDriver&) = delete;

    // Queues a script for the next modal run of a form whose class name or
    // caption is match (empty: any form). Scripts are used once, oldest
    // first. After the script, a form still running answers its default
    // result.
    void QueueModal(const AnsiString& match, TModalScript script);
    // Queues modal runs that just answer a result (a click on nothing).
    void QueueModalResult(const AnsiString& match, int result);
    // Answers for the next file dialog: the files chosen, or a cancel.
    void QueueFileDialog(std::vector<AnsiString> files, int filterIndex = 0);
    void QueueFileDialogCancel();
    void QueueFolder(const AnsiString& directory);
    void QueueFolderCancel();
    // The path of captions ("Load Layer Mapping", "Set Selection To/Top Layer")
    // of the item to choose when the next popup menu opens ("" chooses none).
    void QueuePopupChoice(const AnsiString& path);

    const std::vector<TModalRunRecord>& ModalRuns() const { return modalRuns_; }
    const std::vector<TFileDialogRequest>& FileDialogs() const { return fileDialogs_; }
    const std::vector<TFolderRequest>& Folders() const { return folders_; }
    const std::vector<TPopupExchange>& Popups() const { return popups_; }
    int PendingModalScripts() const { return static_cast<int>(modalScripts_.size()); }
    // Exceptions that scripts raised (a script runs inside another module's
    // modal run, where nothing may be thrown): "<form class>: <message>".
    const std::vector<AnsiString>& ScriptErrors() const { return scriptErrors_; }

    // The installed driver, or nullptr.
    static TTestDriver* Current();
    // The driver window's messages (QM_*).
    void Dispatch(TMessage& message);

private:
    struct QueuedScript {
        AnsiString Match;
        TModalScript Script;
    };
    struct QueuedFileAnswer {
        bool Accepted;
        std::vector<AnsiString> Files;
        int FilterIndex;
    };
    HWND window_ = nullptr;
    std::vector<QueuedScript> modalScripts_;
    std::vector<QueuedFileAnswer> fileAnswers_;
    std::vector<std::pair<bool, AnsiString>> folderAnswers_;
    std::vector<AnsiString> popupChoices_;
    std::vector<TModalRunRecord> modalRuns_;
    std::vector<TFileDialogRequest> fileDialogs_;
    std::vector<TFolderRequest> folders_;
    std::vector<TPopupExchange> popups_;
    std::vector<AnsiString> scriptErrors_;
};

// Saves what the control shows (painted now into an off-screen bitmap) as a
// PNG file; false when it could not be written. Works on controls of this
// module; use TFormDriver::SavePng for forms of other modules.
bool SaveControlImage(TControl* control, const AnsiString& fileName);
// Paints the control into a new 32-bit bitmap of its size (owned by the caller).
TBitmap* PaintControlToBitmap(TControl* control);
