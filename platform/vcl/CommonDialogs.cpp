/*
 * Runs the file and folder dialogs without a user and builds the message dialog as a form. A
 * request is first added to a module-wide list, then put to the answerer function if one is set,
 * or else sent as a message to the driver window, if there is one. With neither, the dialog counts
 * as cancelled and the caller's values stay as they were. File dialogs also make a real window for
 * the time they run, so that the hook and the OnShow handler have a handle to work with. The
 * message form is only built and returned here; showing it is up to the caller.
 */
#include "CommonDialogs.h"

#include "Dialogs.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "TestDriver.h"

// constinit makes the null value part of the loaded image, so a hook set by another file's static
// initializer is not overwritten later.
constinit TBeforeDialogHook BeforeDialogHook = nullptr;

namespace {
constinit TFileDialogAnswerer gFileDialogAnswerer = nullptr;
constinit TFolderAnswerer gFolderAnswerer = nullptr;
// What was asked in this module (made on first use, kept for the module's life).
std::vector<TFileDialogRequest>* gAskedFiles = nullptr;
std::vector<TFolderRequest>* gAskedFolders = nullptr;

std::vector<TFileDialogRequest>& AskedFiles() {
    if (!gAskedFiles) gAskedFiles = new std::vector<TFileDialogRequest>();
    return *gAskedFiles;
}

std::vector<TFolderRequest>& AskedFolderList() {
    if (!gAskedFolders) gAskedFolders = new std::vector<TFolderRequest>();
    return *gAskedFolders;
}
}  // namespace

void SetFileDialogAnswerer(TFileDialogAnswerer answerer) { gFileDialogAnswerer = answerer; }
TFileDialogAnswerer FileDialogAnswerer() { return gFileDialogAnswerer; }
void SetFolderAnswerer(TFolderAnswerer answerer) { gFolderAnswerer = answerer; }
TFolderAnswerer FolderAnswerer() { return gFolderAnswerer; }

// Returns the live list, not a copy. The next dialog may move its entries and
// ClearAskedFileDialogs removes them, so references to single requests should not be kept across
// either.
const std::vector<TFileDialogRequest>& AskedFileDialogs() { return AskedFiles(); }
void ClearAskedFileDialogs() { AskedFiles().clear(); }
const std::vector<TFolderRequest>& AskedFolders() { return AskedFolderList(); }
void ClearAskedFolders() { AskedFolderList().clear(); }

TCommonDialog::TCommonDialog(TComponent* owner) : TComponent(owner) {}

// Without an active window the application's window becomes the owner, and without either the
// dialog is placed at 0, 0. BeforeDialogHook runs even if the window could not be made, so a hook
// must expect a null Handle.
void TCommonDialog::BeginDialogWindow(const AnsiString& caption, int width, int height) {
    HWND owner = GetActiveWindow();
    if (!owner && Application) owner = Application->Handle();
    TRect place{0, 0, 0, 0};
    if (owner) GetWindowRect(owner, &place);
    handle_ = CreateWindowEx(WS_EX_DLGMODALFRAME, cSystemDialogClass, caption.c_str(),
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, place.Left, place.Top, width,
                             height, owner, nullptr, nullptr, nullptr);
    if (handle_) ShowWindow(handle_, SW_SHOWNOACTIVATE);
    if (BeforeDialogHook) BeforeDialogHook(this);
}

// May be called twice: the first call clears handle_, so the second does nothing. IsWindow covers
// a window that was already destroyed while the dialog ran.
void TCommonDialog::EndDialogWindow() {
    if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
    handle_ = nullptr;
}

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), files_(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute() {
    BeginDialogWindow(!title_.empty() ? title_ : AnsiString(IsSave() ? "Save As" : "Open"), 563, 419);
    // Closes the window on every way out of the code below, also when a handler or the answerer
    // throws.
    struct Closer {
        TOpenDialog* dialog;
        ~Closer() { dialog->EndDialogWindow(); }
    } closer{this};
    TFileDialogRequest request;
    request.Window = Handle();
    request.Owner = Handle() ? GetWindow(Handle(), GW_OWNER) : nullptr;
    // Read after BeginDialogWindow has run the hook, so the bounds include any move made there.
    if (Handle()) GetWindowRect(Handle(), &request.Bounds);
    request.Save = IsSave();
    // The title as set by the caller; it stays empty when the window shows the default "Open" or
    // "Save As".
    request.Title = title_;
    request.Filter = filter_;
    request.FilterIndex = filterIndex_;
    request.DefaultExt = defaultExt_;
    request.InitialDir = initialDir_;
    request.FileName = fileName_;
    request.Options = options_;
    // Recorded before OnShow and before the answer, so cancelled dialogs appear in the list as
    // well.
    AskedFiles().push_back(request);
    if (OnShow) OnShow(this);
    TFileDialogAnswer answer;
    bool answered = false;
    if (gFileDialogAnswerer) {
        answered = gFileDialogAnswerer(request, answer);
    } else if (HWND driver = FindDriverWindow()) {
        // The exchange lives on this stack and only its address is sent. That works because
        // SendMessage returns only after the message was handled, and because the driver window
        // shares this address space. A result of zero means that no answer was given.
        TFileDialogExchange exchange;
        exchange.Request = request;
        answered = SendMessage(driver, QM_FILEDIALOG, 0, reinterpret_cast<LPARAM>(&exchange)) != 0;
        answer = exchange.Answer;
    }
    if (OnClose) OnClose(this);
    EndDialogWindow();  // gone before the chosen names are taken
    // Nobody to choose: the dialog is cancelled.
    if (!answered || !answer.Accepted || answer.Files.empty()) return false;
    // Reached only on acceptance with at least one file. Until here files_, fileName_ and
    // filterIndex_ are untouched, so a cancel keeps the former choice.
    files_->Clear();
    for (const AnsiString& f : answer.Files) {
        AnsiString name = f;
        // The default extension goes on a name without one, as the platform's
        // dialog adds it.
        if (!defaultExt_.empty() && ExtractFileExt(name).empty()) {
            // Leading stars and dots are dropped, so "*.txt" turns the name "a" into "a.txt".
            // "*.*" leaves nothing and the name stays as it is.
            AnsiString ext = defaultExt_;
            while (!ext.empty() && (ext[0] == '*' || ext[0] == '.')) ext.erase(0, 1);
            if (!ext.empty()) name += "." + ext;
        }
        files_->Add(name);
        // Without ofAllowMultiSelect only the first name is taken, however many the answer holds.
        if (!options_.Contains(ofAllowMultiSelect)) break;
    }
    // Taken from files_ rather than from the answer, so it includes an added default extension.
    fileName_ = files_->Strings(0);
    if (answer.FilterIndex > 0) filterIndex_ = answer.FilterIndex;
    return true;
}

bool SelectDirectory(const AnsiString& caption, const AnsiString& root, AnsiString& directory) {
    TFolderRequest request{caption, root, directory};
    AskedFolderList().push_back(request);
    bool accepted = false;
    AnsiString chosen;
    if (gFolderAnswerer) {
        // The answerer works on a copy, so whatever it writes before refusing does not reach the
        // caller's directory.
        AnsiString d = directory;
        accepted = gFolderAnswerer(caption, root, d);
        chosen = d;
    } else if (HWND driver = FindDriverWindow()) {
        TFolderExchange exchange;
        exchange.Request = request;
        if (SendMessage(driver, QM_FOLDER, 0, reinterpret_cast<LPARAM>(&exchange)) != 0) {
            accepted = exchange.Accepted;
            chosen = exchange.Directory;
        }
    }
    if (!accepted) return false;
    directory = chosen;
    return true;
}

// Unlike SelectDirectory, this tells a cancel from no answer at all. False means nobody answered,
// and answer is then left untouched; true comes with either Choose or Cancel.
bool AnswerFolderBrowser(const FolderBrowserRequest& browser, FolderBrowserAnswer& answer) {
    TFolderRequest request{browser.Title, browser.Root, browser.Selection};
    request.Flags = browser.Flags;
    request.Owner = browser.Owner;
    request.Bounds = browser.Bounds;
    AskedFolderList().push_back(request);
    bool answered = false, accepted = false;
    AnsiString chosen;
    if (gFolderAnswerer) {
        chosen = request.Directory;
        // The answerer has a single bool for both facts, so its false counts as not answered.
        // Cancel can therefore come only from the driver, which reports Accepted separately.
        accepted = answered = gFolderAnswerer(request.Caption, request.Root, chosen);
    } else if (HWND driver = FindDriverWindow()) {
        TFolderExchange exchange;
        exchange.Request = request;
        answered = SendMessage(driver, QM_FOLDER, 0, reinterpret_cast<LPARAM>(&exchange)) != 0;
        accepted = exchange.Accepted;
        chosen = exchange.Directory;
    }
    if (!answered) return false;
    answer.What = accepted ? FolderBrowserAnswer::Kind::Choose : FolderBrowserAnswer::Kind::Cancel;
    answer.Path = chosen;
    return true;
}

// ---------------------------------------------------------------------------
// The message dialog form

TMessageForm::TMessageForm(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
}

// The form has no owner, so the caller has to free it. The label and the buttons are owned by the
// form and go with it.
TForm* CreateMessageDialog(const AnsiString& message, TMsgDlgType type, TMsgDlgButtons buttons, int defaultButton) {
    auto* form = new TMessageForm(nullptr);
    form->SetCaption(MessageDlgTypeCaption(type));
    auto* label = new TLabel(form);
    label->SetName("Message");
    label->SetParent(form);
    label->SetWordWrap(true);
    label->SetBounds(16, 16, 300, 13);
    label->SetCaption(message);
    // Both tables are indexed by the TMsgDlgBtn value, so their order must follow that enum from
    // mbYes to mbHelp. An ampersand in a caption marks the shortcut key.
    static const char* const names[] = {"Yes",    "No",  "OK",      "Cancel",   "Abort", "Retry",
                                        "Ignore", "All", "NoToAll", "YesToAll", "Help"};
    static const char* const captions[] = {"&Yes",    "&No",  "OK",         "Cancel",      "&Abort", "&Retry",
                                           "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"};
    MessageBoxRequest request;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    // The message box code decides the default result, and the loop below marks the button that
    // yields it.
    int defaultResult = DefaultMessageBoxResult(request);
    int count = 0;
    // Counted beforehand because a sole button also serves as the cancel button.
    for (int b = mbYes; b <= mbHelp; ++b)
        if (buttons & MsgDlgButton(static_cast<TMsgDlgBtn>(b))) ++count;
    int x = 16;
    int y = 16 + std::max(label->Height(), 13) + 16;
    TButton* cancel = nullptr;
    TButton* no = nullptr;
    TButton* only = nullptr;
    for (int b = mbYes; b <= mbHelp; ++b) {
        auto btn = static_cast<TMsgDlgBtn>(b);
        if (!(buttons & MsgDlgButton(btn))) continue;
        auto* button = new TButton(form);
        button->SetName(names[b]);
        button->SetParent(form);
        button->SetCaption(captions[b]);
        button->SetBounds(x, y, 75, 25);
        // Help gets mrNone, so pressing it does not close a modal form.
        button->SetModalResult(btn == mbHelp ? mrNone : ModalResultOfButton(btn));
        if (button->ModalResult() == defaultResult && btn != mbHelp) button->SetDefault(true);
        if (btn == mbCancel) cancel = button;
        if (btn == mbNo) no = button;
        only = button;
        x += 75 + 8;
    }
    // Cancel comes first, then No, then a sole button. Yes and No give No, and a lone OK gives OK,
    // while Abort, Retry and Ignore give none.
    TButton* cancelButton = cancel ? cancel : no ? no : count == 1 ? only : nullptr;
    if (cancelButton) cancelButton->SetCancel(true);
    // x already lies one gap of 8 past the last button, so 8 more make a right margin of 16. Two
    // buttons end at x = 182, so the minimum of 332 applies, the label's 300 plus 16 on each side;
    // four end at 348 and give 356.
    form->SetClientWidth(std::max(x + 8, 332));
    form->SetClientHeight(y + 25 + 16);
    form->AfterConstruction();
    return form;
}
