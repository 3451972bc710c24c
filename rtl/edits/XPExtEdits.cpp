// The directory and file-name edits.
#include "XPExtEdits.h"

#include <filesystem>
#include <vector>

#include "Dialogs.h"
#include "Forms.h"
#include "WinComApartment.h"
#include "WinFolderBrowser.h"

namespace {

// The browser callback's context: the folder to preselect.
struct TSelectDirCallback {
    // Empty when the requested folder does not exist; the browser then keeps its default
    // selection.
    AnsiString Directory;
};

// The data pointer is the lParam that XPSelectDirectory puts into BROWSEINFO. The context is a
// local variable there and stays alive because SHBrowseForFolder does not return before the dialog
// has closed.
int SelectDirCallback(HWND window, UINT message, LPARAM param, LPARAM data) {
    auto* context = reinterpret_cast<TSelectDirCallback*>(data);
    if (message == BFFM_INITIALIZED) {
        // Centred on the monitor nearest the active window (the main form's
        // when none is active), size and order as they are.
        HWND active = GetActiveWindow();
        if (!active && Application && Application->MainForm()) active = Application->MainForm()->Handle();
        MONITORINFO info{};
        info.cbSize = sizeof info;
        TRect r{};
        if (GetMonitorInfo(MonitorFromWindow(active, MONITOR_DEFAULTTONEAREST), &info) && GetWindowRect(window, &r)) {
            const TRect& m = info.rcMonitor;
            // Half of left + right - width centres on a monitor wherever it lies: a dialog 320
            // pixels wide on a monitor from 1920 to 3840 goes to (5760 - 320) / 2 = 2720, which is
            // 800 pixels from both edges.
            SetWindowPos(window, nullptr, (m.Left + m.Right - r.Width()) / 2, (m.Top + m.Bottom - r.Height()) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (context && !context->Directory.empty())
            SendMessage(window, BFFM_SETSELECTION, 1, reinterpret_cast<LPARAM>(context->Directory.c_str()));
        return 0;
    }
    // Sent when a typed name is not valid, which needs BIF_VALIDATE; param then points to the
    // typed text.
    if (message == BFFM_VALIDATEFAILED) {
        const char* typed = reinterpret_cast<const char*>(param);
        MessageDlg("\"" + AnsiString(typed ? typed : "") + "\" is an invalid path", mtError, mbOKOnly, 0);
        return 1;  // the browser stays open
    }
    return 0;
}

// The thread's visible, enabled top-level windows, disabled while a
// system dialog runs and enabled again afterwards.
struct TTaskWindows {
    std::vector<HWND> Disabled;
    TTaskWindows() {
        // The windows are gathered first and disabled after the enumeration. Windows that were
        // already disabled are not recorded, so the destructor leaves them as they were.
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM data) {
                if (IsWindowVisible(window) && IsWindowEnabled(window)) {
                    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
                }
                return true;
            },
            reinterpret_cast<LPARAM>(&Disabled));
        for (HWND w : Disabled) EnableWindow(w, false);
    }
    ~TTaskWindows() {
        // A recorded window may have been destroyed while the dialog ran.
        for (HWND w : Disabled)
            if (IsWindow(w)) EnableWindow(w, true);
    }
};

}  // namespace

bool XPSelectDirectory(const AnsiString& caption, const WideString& root, AnsiString& directory,
                       TWinControl* owner, int options) {
    std::error_code ec;
    // The error_code overload answers false for a bad path instead of throwing. The caller's
    // string is cleared here already, so it can come back empty even when the dialog is cancelled.
    if (directory.empty() || !std::filesystem::is_directory(directory, ec)) directory.clear();
    HWND application = Application ? Application->Handle() : nullptr;
    std::vector<char> buffer(MAX_PATH, '\0');
    PIDLIST_ABSOLUTE rootList = nullptr;
    // A root that cannot be parsed falls back to null, which makes the desktop the root.
    if (!root.empty() && FAILED(SHParseDisplayName(root.c_str(), &rootList))) rootList = nullptr;
    TSelectDirCallback context{directory};
    BROWSEINFO info{};
    info.hwndOwner = owner && owner->HandleAllocated() ? owner->WindowHandle() : application;
    info.pidlRoot = rootList;
    info.pszDisplayName = buffer.data();
    info.lpszTitle = caption.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    if (!(options & sdNewFolder)) info.ulFlags |= BIF_NONEWFOLDERBUTTON;
    if (options & sdEditBox) info.ulFlags |= BIF_EDITBOX;
    if (options & sdShares) info.ulFlags |= BIF_SHAREABLE;
    if (options & sdNewStyle) info.ulFlags |= BIF_NEWDIALOGSTYLE;
    if (options & sdFiles) info.ulFlags |= BIF_BROWSEINCLUDEFILES;
    if (options & sdValidate) info.ulFlags |= BIF_VALIDATE;
    info.lpfn = SelectDirCallback;
    info.lParam = reinterpret_cast<LPARAM>(&context);
    bool comStarted = false;
    if (options & sdNewStyle) {
        // The new style dialog needs a single-threaded apartment. On a thread that is already
        // multithreaded the call gives RPC_E_CHANGED_MODE and the old style is used. S_FALSE
        // (already initialised) counts as success and must be balanced by CoUninitialize as well.
        HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (hr == RPC_E_CHANGED_MODE)
            info.ulFlags &= ~BIF_NEWDIALOGSTYLE;
        else
            comStarted = SUCCEEDED(hr);
    }
    // Nobody answers: the browser is answered as the class library's
    // dialogs are (the module's folder answerer, else the test driver).
    FolderBrowserHook previousHook = GetFolderBrowserHook();
    if (!previousHook) SetFolderBrowserHook(AnswerFolderBrowser);
    PIDLIST_ABSOLUTE chosen = nullptr;
    {
        // The block bounds the temporary state. At its end the locals go in reverse order: the
        // error mode and the hook are put back first, then the windows are enabled.
        TTaskWindows disabled;
        UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS);
        struct Restore {
            UINT Mode;
            bool Hook;
            ~Restore() {
                SetErrorMode(Mode);
                if (Hook) SetFolderBrowserHook(nullptr);
            }
        } restore{previousMode, !previousHook};
        chosen = SHBrowseForFolder(&info);
    }
    bool accepted = false;
    if (chosen) {
        // A virtual folder has no file system path: the call fails, accepted stays false and
        // directory is not overwritten.
        if (SHGetPathFromIDList(chosen, buffer.data())) {
            directory = buffer.data();
            accepted = true;
        }
        ILFree(chosen);
    }
    ILFree(rootList);
    if (comStarted) CoUninitialize();
    return accepted;
}

void TXPPathEdit::SetAcceptFiles(bool v) {
    if (v == acceptFiles_) return;
    // Without a window just the flag is kept; CreateWnd registers the window later.
    acceptFiles_ = v;
    if (HandleAllocated() && !IsDesigning()) DragAcceptFiles(WindowHandle(), v);
}

void TXPPathEdit::CreateWnd() {
    TXPCustomButtonEdit::CreateWnd();
    // The registration belongs to the window handle, so a recreated window has to register again.
    if (acceptFiles_ && !IsDesigning()) DragAcceptFiles(WindowHandle(), true);
}

void TXPPathEdit::DestroyWindowHandle() {
    // Withdrawn before the inherited call, while the handle still exists.
    if (acceptFiles_ && WindowHandle()) DragAcceptFiles(WindowHandle(), false);
    TXPCustomButtonEdit::DestroyWindowHandle();
}

void TXPPathEdit::WndProc(TMessage& m) {
    if (m.Msg != WM_DROPFILES) {
        TXPCustomButtonEdit::WndProc(m);
        return;
    }
    // The names are read for the handler and the drop is ended here.
    auto drop = reinterpret_cast<HDROP>(m.WParam);
    dropped_.clear();
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length excludes the terminating null: a name of 8 characters is read into 9 bytes
        // and then cut back to 8.
        UINT length = DragQueryFile(drop, i, nullptr, 0);
        std::string name(length + 1, '\0');
        DragQueryFile(drop, i, name.data(), length + 1);
        name.resize(length);
        dropped_.push_back(name);
    }
    if (OnDropFiles) OnDropFiles(this);
    dropped_.clear();
    DragFinish(drop);
    m.Result = 0;
}

void TXPDirectoryEdit::ButtonClick() {
    AnsiString text = Text();
    AnsiString start = text;
    // Browsing starts at the last folder of a list: "C:\a;C:\b" starts at "C:\b". Choosing "C:\c"
    // then gives "C:\a;C:\b;C:\c" with MultipleDirs, and just "C:\c" without it.
    if (!text.empty()) {
        size_t semi = text.rfind(';');
        if (semi != AnsiString::npos) start = text.substr(semi + 1);
    } else {
        start = InitialDir;
    }
    AnsiString caption = DialogText.empty() ? AnsiString("Select Directory") : DialogText;
    if (!XPSelectDirectory(caption, WideString(), start, nullptr, sdNewStyle)) return;
    SetText(!text.empty() && MultipleDirs ? text + ";" + start : start);
}

void TXPFileNameEdit::ButtonClick() {
    // The kind of dialog is settled by the first click; a later change of UseSaveDialog has no
    // effect. The properties below are handed over again at each click, so changes to them do
    // count.
    if (!dialog_) dialog_ = UseSaveDialog ? new TSaveDialog(this) : new TOpenDialog(this);
    AnsiString text = Text();
    size_t slash = text.find_last_of('/');
    AnsiString folder = slash == AnsiString::npos ? AnsiString() : text.substr(0, slash + 1);
    AnsiString file = slash == AnsiString::npos ? text : text.substr(slash + 1);
    dialog_->SetDefaultExt(DefaultExt);
    dialog_->SetInitialDir(folder.empty() ? InitialDir : folder);
    dialog_->SetFileName(file);
    dialog_->SetFilter(Filter);
    dialog_->SetFilterIndex(FilterIndex);
    dialog_->SetOptions(Options);
    dialog_->SetTitle(Title);
    if (dialog_->Execute()) SetText(dialog_->FileName());
}
