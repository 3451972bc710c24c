// The common dialogs: open and save file dialogs, the folder browser, and
// the message dialog form.
//
// Nobody sits at a screen: Execute takes its answer from the module's dialog
// answerer (the test driver queues answers there) and, without one or with
// nothing queued, answers "cancel" (false). Every dialog asked is recorded,
// so a test can read what the user would have been asked.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Classes.h"
#include "Components.h"
#include "Forms.h"
#include "WinFolderBrowser.h"
#include "WinMessageBox.h"

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
    ofDontAddToRecent,
    ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption>;
inline constexpr TOpenOptions OpenOptionsDefault{ofHideReadOnly, ofEnableSizing};

// What a file dialog asked (recorded for tests) and what it was answered.
struct TFileDialogRequest {
    bool Save = false;
    AnsiString Title;
    AnsiString Filter;
    int FilterIndex = 1;
    AnsiString DefaultExt;
    AnsiString InitialDir;
    AnsiString FileName;
    TOpenOptions Options;
    // The dialog's window while it was asked (a window of the system dialog
    // class, owned by the active window), its bounds on the screen then.
    HWND Window = nullptr;
    HWND Owner = nullptr;
    TRect Bounds{0, 0, 0, 0};
};
struct TFileDialogAnswer {
    bool Accepted = false;
    // One file, or several with ofAllowMultiSelect.
    std::vector<AnsiString> Files;
    int FilterIndex = 0;  // 0: unchanged
};
// Answers a file dialog; false: no answer queued (the dialog is cancelled).
using TFileDialogAnswerer = bool (*)(const TFileDialogRequest& request, TFileDialogAnswer& answer);
void SetFileDialogAnswerer(TFileDialogAnswerer answerer);
TFileDialogAnswerer FileDialogAnswerer();
// Called when a dialog executes, its window made (Handle) and not yet
// answered: the framework centres dialogs there.
using TBeforeDialogHook = void (*)(TComponent* dialog);
extern TBeforeDialogHook BeforeDialogHook;

class TCommonDialog : public TComponent {
public:
    explicit TCommonDialog(TComponent* owner);
    virtual bool Execute() = 0;
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int v) { helpContext_ = v; }
    bool Ctl3D() const { return true; }
    // The dialog's window while it runs, else nullptr.
    HWND Handle() const { return handle_; }
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    // Makes the dialog's window (size given) owned by the active window, at
    // the owner's top-left corner as the system places it, then runs
    // BeforeDialogHook; EndDialogWindow destroys it.
    void BeginDialogWindow(const AnsiString& caption, int width, int height);
    void EndDialogWindow();

private:
    int helpContext_ = 0;
    HWND handle_ = nullptr;
};

class TOpenDialog : public TCommonDialog {
public:
    explicit TOpenDialog(TComponent* owner);
    ~TOpenDialog() override;
    bool Execute() override;

    const AnsiString& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const AnsiString& v) { defaultExt_ = v; }
    const AnsiString& FileName() const { return fileName_; }
    void SetFileName(const AnsiString& v) { fileName_ = v; }
    // The chosen files (ofAllowMultiSelect), else the one file.
    TStrings* Files() { return files_.get(); }
    const AnsiString& Filter() const { return filter_; }
    void SetFilter(const AnsiString& v) { filter_ = v; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int v) { filterIndex_ = v; }
    const AnsiString& InitialDir() const { return initialDir_; }
    void SetInitialDir(const AnsiString& v) { initialDir_ = v; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions v) { options_ = v; }
    const AnsiString& Title() const { return title_; }
    void SetTitle(const AnsiString& v) { title_ = v; }

    TNotifyEvent OnCanClose;
    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnTypeChange;

protected:
    virtual bool IsSave() const { return false; }

private:
    AnsiString defaultExt_;
    AnsiString fileName_;
    std::unique_ptr<TStringList> files_;
    AnsiString filter_;
    int filterIndex_ = 1;
    AnsiString initialDir_;
    TOpenOptions options_ = OpenOptionsDefault;
    AnsiString title_;
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool IsSave() const override { return true; }
};

// The file dialogs asked so far in this module (oldest first).
const std::vector<TFileDialogRequest>& AskedFileDialogs();
void ClearAskedFileDialogs();

// The folder browser: answers the folder chosen, or false. Uses the module's
// folder answerer (the test driver), else cancels.
using TFolderAnswerer = bool (*)(const AnsiString& caption, const AnsiString& root, AnsiString& directory);
void SetFolderAnswerer(TFolderAnswerer answerer);
TFolderAnswerer FolderAnswerer();
bool SelectDirectory(const AnsiString& caption, const AnsiString& root, AnsiString& directory);
struct TFolderRequest {
    AnsiString Caption;
    AnsiString Root;
    AnsiString Directory;
    // The window world's browser (XPSelectDirectory): its flags, owner and
    // bounds when asked; zero for SelectDirectory.
    UINT Flags = 0;
    HWND Owner = nullptr;
    TRect Bounds{0, 0, 0, 0};
};
const std::vector<TFolderRequest>& AskedFolders();
void ClearAskedFolders();
// Answers the window world's folder browser as SelectDirectory is answered
// (the module's folder answerer, else the test driver); a FolderBrowserHook.
bool AnswerFolderBrowser(const FolderBrowserRequest& request, FolderBrowserAnswer& answer);

// The message dialog as a form (what MessageDlg would show): a label named
// "Message" with the text and one button per kind, named after it ("OK",
// "Cancel", "Yes", ...), the default one Default, Cancel (or No, or the only
// one) the cancel button.
class TMessageForm : public TForm {
public:
    explicit TMessageForm(TComponent* owner);
};
TForm* CreateMessageDialog(const AnsiString& message, TMsgDlgType type, TMsgDlgButtons buttons, int defaultButton = -1);
