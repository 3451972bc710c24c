// The dialog bases: test-mode modal runs, remembered bounds, centring,
// caption icons, the host's main window and dialog font.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "DialogsTest.h"
#include "CommonDialogs.h"
#include "Dialogs.h"
#include "RT_Startup.h"
#include "HelpHost.h"
#include "RT_ClientAPI.h"
#include "RT_Runtime.h"
#include "Registry.h"
#include "Rt_formsDialogs.h"
#include "Rt_formsHooks.h"
#include "WinMessageBox.h"
#include "SysUtils.h"
#include "WinRegistry.h"
#include "WinXPButtons.h"
#include "WinHeadless.h"
#include "XPControls.h"
#include "XPThemeForm.h"

namespace {

// A fixed dialog with a button; Probe exposes the window parameters.
class TPlainDialog : public TServerDialog {
public:
    // The button is owned by the dialog, so freeing the dialog frees it too. Being the default
    // button with mrOk as its result is what lets the modal run outside test mode answer mrOk with
    // nobody at the keyboard.
    explicit TPlainDialog(TComponent* owner) : TServerDialog(owner) {
        SetName("PlainDialog");
        SetCaption("Plain Options");
        SetBorderStyle(bsDialog);
        SetClientSize(300, 160);
        Button = new TXPBitBtn(this);
        Button->SetName("Button_Ok");
        Button->SetParent(this);
        Button->SetCaption("OK");
        Button->SetModalResult(mrOk);
        Button->SetDefault(true);
    }
    // Fills the parameters through the dialog's own CreateParams, so a test can read the styles
    // and the parent window it asks for without querying a real window.
    TCreateParams Probe() {
        TCreateParams params;
        CreateParams(params);
        return params;
    }
    TXPBitBtn* Button;
};

// Differs from the base in name and border style. The base constructor has already set bsDialog by
// then, so the sizeable style arrives as a later change on a finished dialog.
class TSizeDialog : public TPlainDialog {
public:
    explicit TSizeDialog(TComponent* owner) : TPlainDialog(owner) {
        SetName("SizeDialog");
        SetBorderStyle(bsSizeable);
    }
};

// Asks for a minimise icon and leaves biHelp out, to show that the context help style does not
// depend on that icon being in the set.
class TIconDialog : public TServerDialogEx {
public:
    explicit TIconDialog(TComponent* owner) : TServerDialogEx(owner) {
        SetName("IconDialog");
        SetBorderStyle(bsDialog);
        SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
    }
    TCreateParams Probe() {
        TCreateParams params;
        CreateParams(params);
        return params;
    }
};

// The counterpart to the other dialogs in the help button test: a wizard gets no context help
// style.
class TSmallWizard : public TWizardDialog {
public:
    explicit TSmallWizard(TComponent* owner) : TWizardDialog(owner) {
        SetName("SmallWizard");
        SetCaption("Import Wizard");
        SetBorderStyle(bsDialog);
    }
    TCreateParams Probe() {
        TCreateParams params;
        CreateParams(params);
        return params;
    }
};

class DialogBases : public DialogsTest {
protected:
    void TearDown() override {
        // Stored bounds would otherwise be picked up by the next dialog of the same class and
        // change where a later test finds it.
        for (const char* cls : {"TSizeDialog", "TPlainDialog"}) RegDeleteKey(HKEY_CURRENT_USER, GetFormsSettingsKey() + cls);
        // Repeated here because a failed assertion can leave a test before it has taken its client
        // out again.
        SetClient(nullptr);
        DialogsTest::TearDown();
    }
    // A class key without a Width value counts as nothing stored. The value is looked up only
    // after the key has opened.
    bool BoundsStored(const char* className) {
        TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_CURRENT_USER);
        return registry.OpenKeyReadOnly(GetFormsSettingsKey() + className) && registry.ValueExists("Width");
    }
};

// Runs what a test gives in a child process in test mode; answers its exit
// code and what it wrote to standard output.
std::pair<int, std::string> RunInTestMode(const std::string& registryFolder, const std::function<void()>& run) {
    int out[2];
    if (pipe(out) != 0) return {-1, ""};
    pid_t pid = fork();
    if (pid == 0) {
        // The child only writes. From the dup2 on, whatever the dialog code prints to standard
        // output goes into the pipe.
        close(out[0]);
        dup2(out[1], STDOUT_FILENO);
        // The child gets a registry store of its own, so the key made below switches test mode on
        // there and leaves the parent process outside it.
        RegSetStoreFolder(registryFolder);
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        // The second argument creates the key when it is absent. No value is written under it: the
        // key alone turns the mode on.
        registry.OpenKey("\\Software\\Quorin\\TestMode", true);
        registry.CloseKey();
        run();
        // Reached when the run came back instead of ending the process, so 99 tells that case
        // apart from the expected 1. _exit also skips the exit handlers and buffered output the
        // child inherited from the test runner.
        _exit(99);
    }
    // The parent must drop its own copy of the write end, or read would never report the end of
    // the data and the loop below would hang.
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    // The pipe is drained before the wait. The other way round, a child that filled the pipe would
    // block on its write while the parent waited for it to exit.
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and is answered as -1, which matches neither 1
    // nor 99.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// The form is not freed, since ShowModal is expected to end the child process before it returns.
template <class T>
std::pair<int, std::string> ModalRunInTestMode(const std::string& registryFolder) {
    return RunInTestMode(registryFolder, [] { CreateForm<T>(nullptr)->ShowModal(); });
}

TEST_F(DialogBases, InTestModeAModalDialogPrintsItsClassAndCaptionAndEndsTheProcess) {
    auto plain = ModalRunInTestMode<TPlainDialog>(Folder() + "/registry-plain");
    EXPECT_EQ(plain.first, 1);
    EXPECT_EQ(plain.second, "Running modal dialog TPlainDialog Plain Options\n");
    auto wizard = ModalRunInTestMode<TSmallWizard>(Folder() + "/registry-wizard");
    EXPECT_EQ(wizard.first, 1);
    EXPECT_EQ(wizard.second, "Running modal dialog TSmallWizard Import Wizard\n");
    // Outside test mode the dialog runs and answers its default button.
    EXPECT_FALSE(IsTestModeOn());
    // This part runs in the parent, whose registry store never received the test mode key.
    TPlainDialog* form = CreateForm<TPlainDialog>(nullptr);
    EXPECT_EQ(form->ShowModal(), mrOk);
    form->Free();
}

TEST_F(DialogBases, InTestModeAMessageDialogPrintsItsCaptionAndEndsTheProcess) {
    struct Case {
        const char* what;
        std::function<void()> show;
        const char* line;
    } cases[] = {
        {"error", [] { MessageDlg("Disk full", mtError, mbOKOnly, 0); }, "Running modal dialog TMessageForm Error\n"},
        {"own caption", [] { MessageDlgCaption("Import", "Replace?", mtConfirmation, mbYesNo, 0); },
         "Running modal dialog TMessageForm Import\n"},
    };
    // The label also names the child's registry folder, so the labels have to differ for the runs
    // to stay apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // MessageDlg is a plain function and makes no dialog base itself. Making and freeing one
        // form first installs the hook that test mode needs to catch the message dialog.
        auto run = RunInTestMode(Folder() + "/registry-" + c.what, [&] {
            CreateForm<TPlainDialog>(nullptr)->Free();  // the framework is in place
            c.show();
        });
        EXPECT_EQ(run.first, 1);
        EXPECT_EQ(run.second, c.line);
    }
    // Outside test mode the message dialog is answered as usual.
    CreateForm<TPlainDialog>(nullptr)->Free();
    // The list of shown boxes outlives a single test, so it is emptied to make the count of one
    // below belong to this call.
    ClearShownMessageBoxes();
    EXPECT_EQ(MessageDlg("Disk full", mtError, mbOKOnly, 0), mrOk);
    EXPECT_EQ(ShownMessageBoxes().size(), 1u);
}

TEST_F(DialogBases, UnloadingTheLibraryTakesTheHooksOut) {
    // Remembers whether the runtime was already up. The test has to finalise it to see the hooks
    // go, and at the end starts it again only if it was running before.
    const bool started = RtlStarted();
    RtlInitialize();
    CreateForm<TPlainDialog>(nullptr)->Free();
    // Checked before finalising, since otherwise the null checks further down could pass without
    // the hooks ever having been set.
    ASSERT_TRUE(FrameworkHooksInstalled());
    EXPECT_NE(BeforeMessageDialogHook, nullptr);
    RtlFinalize();
    EXPECT_FALSE(FrameworkHooksInstalled());
    EXPECT_EQ(BeforeMessageDialogHook, nullptr);
    EXPECT_EQ(BeforeDialogHook, nullptr);
    if (started) RtlInitialize();
}

// Only on system version 5.0 with a Shift-JIS default font do new fonts
// take that character set at load.
TEST_F(DialogBases, OnVersionFiveZeroAShiftJisSystemFontGivesNewFontsItsCharacterSet) {
    struct Case {
        DWORD major, minor;
        BYTE systemCharset;
        TFontCharset expected;
    } const cases[] = {{5, 0, SHIFTJIS_CHARSET, SHIFTJIS_CHARSET},
                       {5, 1, SHIFTJIS_CHARSET, DEFAULT_CHARSET},
                       {5, 0, DEFAULT_CHARSET, DEFAULT_CHARSET},
                       {6, 0, SHIFTJIS_CHARSET, DEFAULT_CHARSET}};
    // The first row is the one where both conditions hold. The others break one each: 5.1 has the
    // wrong minor version, the third row the wrong character set, and 6.0 the wrong major version.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + " charset " +
                     std::to_string(c.systemCharset));
        // The character set is chosen while the hooks are installed, so each row takes them out,
        // sets version and system font, and installs them again. DefaultFontDesc is reset in
        // between because the first row leaves it at SHIFTJIS_CHARSET, which would make the second
        // row fail.
        DoneFrameworkHooks();
        DefaultFontDesc.Charset = DEFAULT_CHARSET;
        headless::SetSystemVersion(c.major, c.minor);
        headless::SetDefaultFontCharset(c.systemCharset);
        InitFrameworkHooks();
        EXPECT_EQ(DefaultFontDesc.Charset, c.expected);
        // A font made with no arguments starts from DefaultFontDesc, so the change reaches fonts
        // created afterwards.
        EXPECT_EQ(TFont().Charset(), c.expected);
    }
    // Puts the defaults back and reinstalls the hooks under them, so later tests do not run with
    // the last row's version 6.0 and Shift-JIS font.
    DoneFrameworkHooks();
    DefaultFontDesc.Charset = DEFAULT_CHARSET;
    headless::SetSystemVersion(5, 1);
    headless::SetDefaultFontCharset(DEFAULT_CHARSET);
    InitFrameworkHooks();
}

TEST_F(DialogBases, ASizeableDialogRemembersItsBoundsUnderItsClassName) {
    TSizeDialog* first = CreateForm<TSizeDialog>(nullptr);
    // The constructor asked for bsSizeable, yet the border style reads bsDialog. Being sizeable is
    // kept apart from it and shows in Sizeable() and in the thick frame of the window style.
    EXPECT_TRUE(first->Sizeable());
    EXPECT_EQ(first->BorderStyle(), bsDialog);
    EXPECT_TRUE(first->Probe().Style & WS_THICKFRAME);
    first->Show();
    // The arguments are left, top, width and height, while the comparison with the second form
    // uses edges: 40 + 420 gives the right edge 460 and 30 + 310 the bottom edge 340.
    first->SetBounds(40, 30, 420, 310);
    first->Close();
    first->Free();
    ASSERT_TRUE(BoundsStored("TSizeDialog"));
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKeyReadOnly(GetFormsSettingsKey() + "TSizeDialog"));
    EXPECT_EQ(registry.ReadInteger("Width"), 420);
    EXPECT_EQ(registry.ReadInteger("Height"), 310);
    EXPECT_EQ(registry.ReadInteger("Left"), 40);
    EXPECT_EQ(registry.ReadInteger("Top"), 30);
    // A new instance of the same class is placed from the stored values while it is being created,
    // before it is shown.
    TSizeDialog* second = CreateForm<TSizeDialog>(nullptr);
    EXPECT_EQ(second->BoundsRect(), (TRect{40, 30, 460, 340}));
    second->Free();
}

TEST_F(DialogBases, AFixedDialogOpensCentredOnTheActiveMonitorAndStoresNothing) {
    TPlainDialog* form = CreateForm<TPlainDialog>(nullptr);
    // With no active window, mdNearest still yields a monitor, so the expected position can be
    // worked out either way.
    TMonitor* monitor = Screen->MonitorFromWindow(GetActiveWindow(), mdNearest);
    ASSERT_NE(monitor, nullptr);
    TRect m = monitor->BoundsRect();
    // Adding both edges before halving keeps the formula right for a monitor that does not start
    // at zero. On one from 1000 to 2000, a form 300 wide belongs at (3000 - 300) / 2 = 1350, which
    // leaves 350 on both sides.
    EXPECT_EQ(form->Left(), (m.Left + m.Right - form->Width()) / 2);
    EXPECT_EQ(form->Top(), (m.Top + m.Bottom - form->Height()) / 2);
    EXPECT_FALSE(form->Probe().Style & WS_THICKFRAME);
    form->Show();
    // Shown where it placed itself.
    EXPECT_EQ(form->Left(), (m.Left + m.Right - form->Width()) / 2);
    form->Close();
    form->Free();
    // The dialog was shown and closed just like the sizeable one, so the missing entry comes from
    // its fixed border.
    EXPECT_FALSE(BoundsStored("TPlainDialog"));
}

TEST_F(DialogBases, CaptionIconsAndTheHelpButtonFollowTheDialogKind) {
    TPlainDialog* plain = CreateForm<TPlainDialog>(nullptr);
    TIconDialog* icons = CreateForm<TIconDialog>(nullptr);
    TSmallWizard* wizard = CreateForm<TSmallWizard>(nullptr);
    // TPlainDialog never sets its icons, so this set is what the dialog base gives it.
    EXPECT_EQ(plain->BorderIcons(), (TBorderIcons{biSystemMenu, biHelp}));
    EXPECT_TRUE(plain->Probe().ExStyle & WS_EX_CONTEXTHELP);
    EXPECT_EQ(icons->BorderIcons(), (TBorderIcons{biSystemMenu, biMinimize}));
    // The help style is there although biHelp is not among this dialog's icons.
    EXPECT_TRUE(icons->Probe().ExStyle & WS_EX_CONTEXTHELP);
    EXPECT_FALSE(wizard->Probe().ExStyle & WS_EX_CONTEXTHELP);
    // The client area keeps its size when the icons change.
    EXPECT_EQ(plain->ClientWidth(), 300);
    EXPECT_EQ(plain->ClientHeight(), 160);
    plain->Free();
    icons->Free();
    wizard->Free();
}

TEST_F(DialogBases, DialogsAreOwnedByTheHostWindowAndTakeItsDialogFont) {
    TForm* host = CreateForm<TForm>(nullptr);
    ComPtr<helphost::Client> client(new helphost::Client);
    // Asking for the handle creates the host's window, so the client has a real window to offer as
    // the parent.
    client->mainWindow = host->Handle();
    client->fontValid = true;
    // The client has to be in place before the dialog is made, because the dialog takes up the
    // host's font during its creation.
    SetClient(client.get());
    TPlainDialog* form = CreateForm<TPlainDialog>(nullptr);
    EXPECT_EQ(form->Probe().WndParent, host->Handle());
    EXPECT_TRUE(form->UseHostFont());
    // The button was added in the dialog's constructor. Checking it beside the form shows that the
    // font reaches existing controls as well as the form itself.
    for (TFont* font : {form->Font(), form->Button->Font()}) {
        EXPECT_EQ(font->Name(), "Tahoma");
        EXPECT_EQ(font->Size(), 9);
        EXPECT_EQ(font->Style(), TFontStyles{fsBold});
    }
    // A control put on the dialog later gets the font as well.
    auto* late = new TXPCheckBox(form);
    late->SetParent(form);
    EXPECT_EQ(late->Font()->Name(), "Tahoma");
    form->Free();
    // Without a client, a newly made dialog falls back to its own font and has no parent window.
    SetClient(nullptr);
    TPlainDialog* alone = CreateForm<TPlainDialog>(nullptr);
    EXPECT_FALSE(alone->UseHostFont());
    EXPECT_EQ(alone->Probe().WndParent, nullptr);
    alone->Free();
    host->Free();
}

TEST_F(DialogBases, HardwareExceptionsAreNamedAndOtherCodesShownInHexadecimal) {
    struct Case {
        uint32_t code;
        const char* text;
    } cases[] = {{0xC0000005, "Access Violation"},
                 {0xC0000094, "Integer Divide By Zero"},
                 {0xC00000FD, "Stack Overflow"},
                 {0xC000008E, "Float Divide By Zero"},
                 {0xE06D7363, "Error (E06D7363)"},
                 {0x0000001A, "Error (0000001A)"}};
    // Codes without a name are shown as eight upper-case hexadecimal digits padded with zeros, so
    // 0x1A becomes 0000001A. The std::hex affects just the message printed on a failure.
    for (const Case& c : cases) EXPECT_EQ(HardwareExceptionName(c.code), c.text) << std::hex << c.code;
}

TEST_F(DialogBases, TheHooksAreInPlaceOnceADialogWasMade) {
    TPlainDialog* form = CreateForm<TPlainDialog>(nullptr);
    EXPECT_TRUE(FrameworkHooksInstalled());
    // The older encoding of a system colour reads as the current one.
    EXPECT_EQ(ConvertOldSystemColor(static_cast<int32_t>(0x80000005)), static_cast<int32_t>(0xFF000005));
    EXPECT_EQ(ConvertOldSystemColor(0x00123456), 0x00123456);
    EXPECT_EQ(ColorToString(static_cast<TColor>(0x80000005)), ColorToString(static_cast<TColor>(0xFF000005)));
    // The library's hint window has no drop shadow.
    std::unique_ptr<THintWindow> hint(Application->HintWindowClass()(nullptr));
    // The hint was made through the class the application hands out, so the cast proves that this
    // class was replaced and not just one window.
    EXPECT_NE(dynamic_cast<TNoShadowHintWindow*>(hint.get()), nullptr);
    form->Free();
}

TEST_F(DialogBases, ApplicationErrorsOfThePlatformGoToTheHostOthersToAnErrorMessage) {
    // No dialog is made in this test, so the hooks are installed directly.
    InitFrameworkHooks();
    ClearShownMessageBoxes();
    ReportApplicationException(EListError("List index out of bounds (3)"));
    // The host's side is not observed here. A report that went to the host is recognised by no
    // message box having been shown.
    EXPECT_TRUE(ShownMessageBoxes().empty());
    ReportApplicationException(Exception("The board has no outline"));
    std::vector<ShownMessageBox> boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.caption, "Error");
    EXPECT_EQ(boxes[0].request.text, "The board has no outline");
    // The application's exception event is the same report.
    ClearShownMessageBoxes();
    // Takes the route of an exception that reaches the application object, and must end in the
    // same single error box as a direct report.
    Application->HandleException(Exception("Second"));
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ShownMessageBoxes()[0].request.text, "Second");
}


// Exceptions of other libraries, known to the report by their class names.
class EPTStgException : public Exception {
public:
    using Exception::Exception;
};
// A class one step below the named one, to show that the match by name also covers descendants.
class EStorageLocked : public EPTStgException {
public:
    using EPTStgException::EPTStgException;
};
class EOleFailure : public EOleException {
public:
    // Supplies the message and result code its base needs, so that the table can create it without
    // arguments.
    EOleFailure() : EOleException("automation failed", E_FAIL) {}
};

TEST_F(DialogBases, EveryPlatformErrorClassAndTheNamedFamiliesGoToTheHost) {
    InitFrameworkHooks();
    struct Case {
        // Every row creates its exception inside its own function, so the report receives the real
        // class. Held as a common Exception value in the table, it would lose the class that the
        // decision depends on.
        std::function<void()> report;
        bool toHost;
        const char* name;
    } cases[] = {
        {[] { ReportApplicationException(EExternal("x")); }, true, "EExternal"},
        {[] { ReportApplicationException(EHeapException("x")); }, true, "EHeapException"},
        {[] { ReportApplicationException(EOutOfMemory("x")); }, true, "EOutOfMemory (a heap exception)"},
        {[] { ReportApplicationException(EOSError("x")); }, true, "EOSError"},
        {[] { ReportApplicationException(EResNotFound("x")); }, true, "EResNotFound"},
        {[] { ReportApplicationException(EListError("x")); }, true, "EListError"},
        {[] { ReportApplicationException(EStringListError("x")); }, true, "EStringListError"},
        {[] { ReportApplicationException(EInvalidOperation("x")); }, true, "EInvalidOperation"},
        {[] { ReportApplicationException(EThread("x")); }, true, "EThread"},
        {[] { ReportApplicationException(EOleError("x")); }, true, "EOleError"},
        {[] { ReportApplicationException(EOleFailure()); }, true, "an EOleError descendant"},
        {[] { ReportApplicationException(EPTStgException("x")); }, true, "EPTStgException"},
        {[] { ReportApplicationException(EStorageLocked("x")); }, true, "an EPTStgException descendant"},
        {[] { ReportApplicationException(EConvertError("x")); }, false, "EConvertError"},
        {[] { ReportApplicationException(EAbstractError("x")); }, false, "EAbstractError"},
        {[] { ReportApplicationException(Exception("x")); }, false, "Exception"},
    };
    for (const Case& c : cases) {
        ClearShownMessageBoxes();
        c.report();
        // An empty list stands for a report that went to the host, so it must equal toHost. The
        // last three rows expect a box: the conversion error, the abstract error and the plain
        // Exception.
        EXPECT_EQ(ShownMessageBoxes().empty(), c.toHost) << c.name;
    }
}

// The skinned frame of the control set's own look.
class TToolDialog : public TServerDialogEx {
public:
    // A minimise icon without a maximise icon is the combination that gives the skinned frame a
    // disabled maximise button.
    explicit TToolDialog(TComponent* owner) : TServerDialogEx(owner) {
        SetName("ToolDialog");
        SetCaption("Tool Options");
        SetBorderStyle(bsSingle);
        SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
        SetClientSize(300, 160);
    }
};

class ThemedFrame : public DialogBases {
protected:
    void SetUp() override {
        DialogBases::SetUp();
        // GetVersionEx needs the structure's size filled in beforehand and fails without it. The
        // version is read before UseSkins replaces it, so that the original can be put back.
        version_.dwOSVersionInfoSize = sizeof(version_);
        GetVersionEx(&version_);
        UseSkins(true);
    }
    void TearDown() override {
        // Has to run while version_ still holds the saved version, and before the base class
        // clears up.
        UseSkins(false);
        DialogBases::TearDown();
    }
    // Switches the skinned look by pretending to be system version 5.0 with the platform's themes
    // off and UseLuna on. UpdateXPColors comes last so that it works from the new settings.
    void UseSkins(bool on) {
        headless::SetThemesEnabled(false);
        if (on)
            headless::SetSystemVersion(5, 0);
        else
            headless::SetSystemVersion(version_.dwMajorVersion, version_.dwMinorVersion);
        UseLuna = on;
        UpdateXPColors();
    }
    // The frame is a component owned by the form, so it is found among the form's components. A
    // null answer means that no frame was attached.
    static TThemeForm* FrameOf(TComponent* form) {
        for (int i = 0; i < form->ComponentCount(); ++i)
            if (auto* frame = dynamic_cast<TThemeForm*>(form->Components(i))) return frame;
        return nullptr;
    }
    template <class T>
    T* ShowDialog() {
        // The caller owns the form and frees it. The forced redraw includes the frame and is
        // carried out before the call returns, so pixels can be read straight afterwards.
        T* form = CreateForm<T>(nullptr);
        form->Show();
        headless::PumpMessages();
        RedrawWindow(form->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        return form;
    }
    static TColor FramePixel(TCustomForm* form, int x, int y) {
        HWND window = form->Handle();
        // A window DC starts at the window's top left corner and includes caption and borders. An
        // ordinary client DC could not reach the frame.
        HDC dc = GetWindowDC(window);
        TColor c = static_cast<TColor>(GetPixel(dc, x, y));
        ReleaseDC(window, dc);
        return c;
    }
    // Red is in the lowest byte and blue in the third, so 0xD8E9EC has red EC, green E9 and blue
    // D8.
    static int Red(TColor c) { return c & 0xFF; }
    static int Green(TColor c) { return (c >> 8) & 0xFF; }
    static int Blue(TColor c) { return (c >> 16) & 0xFF; }
    // Screen point of a window point, as the mouse messages carry it.
    static LPARAM ScreenPoint(TCustomForm* form, int x, int y) {
        TRect r;
        GetWindowRect(form->Handle(), &r);
        return PointToLParam(r.Left + x, r.Top + y);
    }
    static TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    // The mouse goes down on a window point, moves over the window points
    // given and comes up at the last one.
    static void PressMoveRelease(TCustomForm* form, TPoint down, std::initializer_list<TPoint> moves) {
        // A non-client press carries screen coordinates. The hit code is HTNOWHERE, so the frame
        // has to find the button from the point alone.
        form->Perform(WM_NCLBUTTONDOWN, HTNOWHERE, ScreenPoint(form, down.X, down.Y));
        TRect window;
        GetWindowRect(form->Handle(), &window);
        TPoint origin{0, 0};
        ClientToScreen(form->Handle(), &origin);
        // Moves and the release carry client coordinates, so window points are shifted by the
        // distance from client origin to window corner. With the window at 100,100 and the client
        // origin at 103,130 the shift is -3,-30, and window point 50,10 is sent as 47,-20.
        const int dx = window.Left - origin.X, dy = window.Top - origin.Y;
        // With no moves given, the release happens where the button went down.
        TPoint last = down;
        for (TPoint p : moves) {
            form->Perform(WM_MOUSEMOVE, MK_LBUTTON, PointToLParam(p.X + dx, p.Y + dy));
            last = p;
        }
        form->Perform(WM_LBUTTONUP, 0, PointToLParam(last.X + dx, last.Y + dy));
        headless::PumpMessages();
    }
    OSVERSIONINFO version_{};
};

TEST_F(ThemedFrame, OnlyTheSkinnedLookAttachesTheFrame) {
    auto* skinned = CreateForm<TPlainDialog>(nullptr);
    EXPECT_NE(FrameOf(skinned), nullptr);
    skinned->Free();
    UseSkins(false);
    ASSERT_EQ(XPLookMode(), 0);
    // A second dialog is made because the frame is attached during creation, under the look in
    // force at that moment.
    auto* classic = CreateForm<TPlainDialog>(nullptr);
    EXPECT_EQ(FrameOf(classic), nullptr);
    classic->Free();
}

TEST_F(ThemedFrame, ADialogShowsTheCaptionBandTextAndCloseButtonInsideRoundedCorners) {
    auto* form = ShowDialog<TPlainDialog>();
    TThemeForm* frame = FrameOf(form);
    ASSERT_NE(frame, nullptr);
    TFormThemeData* data = frame->ThemeData();
    const int caption = data->GetMetric(tmCaptionHeight), border = data->GetMetric(tmBorderWidth);
    EXPECT_EQ(caption, data->GetMetric(tmCaptionTextHeight) + 12);
    EXPECT_EQ(data->GetMetric(11), 0);
    // The width loses a border on both sides. The height loses the caption at the top and a single
    // border at the bottom.
    EXPECT_EQ(form->ClientWidth(), form->Width() - 2 * border);
    EXPECT_EQ(form->ClientHeight(), form->Height() - caption - border);
    EXPECT_EQ(form->Color(), static_cast<TColor>(0xD8E9EC));
    // A dialog-style form: close and help, no icon, text 8 pixels in from both sides.
    EXPECT_FALSE(frame->ShowsIcon());
    EXPECT_TRUE(frame->ShowsClose());
    EXPECT_TRUE(frame->ShowsHelp());
    EXPECT_FALSE(frame->ShowsMinimize());
    const TRect text = frame->CaptionTextRect();
    EXPECT_EQ(text.Left, 8);
    EXPECT_EQ(text.Right, form->Width() - 8);
    const TRect close = frame->ButtonRect(fcbClose);
    // The button starts 6 pixels down and ends 3 above the caption's lower edge. With a caption of
    // 30 and a form 306 wide, the size is 21 and the rectangle runs from 279,6 to 300,27.
    const int size = caption - 6 - 3;
    EXPECT_EQ(close, (TRect{form->Width() - 6 - size, 6, form->Width() - 6, 6 + size}));
    EXPECT_EQ(frame->ButtonRect(fcbHelp).Right, close.Left - 2);
    EXPECT_TRUE(headless::SaveWindowPng(form->Handle(), Folder() + "/skinned-dialog.png"));
    // The band is blue; the caption text is white over its dark shadow,
    // and none of it lies in the margin before the text.
    const TColor band = FramePixel(form, form->Width() / 2, 2);
    EXPECT_GT(Blue(band), Red(band) + 40);
    int white = 0, whiteInMargin = 0;
    // The scan starts at the window's edge and not at the text, so that white pixels in the margin
    // are counted separately. Text drawn too far left would show up there.
    for (int y = text.Top; y < text.Bottom; ++y)
        for (int x = 0; x < text.Right; ++x)
            if (FramePixel(form, x, y) == static_cast<TColor>(0xFFFFFF)) ++(x < text.Left ? whiteInMargin : white);
    EXPECT_GT(white, 20);
    EXPECT_EQ(whiteInMargin, 0);
    // The rounded corners are cut from the window region.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(form->Handle(), region), 0);
    struct Point {
        int x, y;
        bool inside;
    } points[] = {{0, 0, false}, {4, 0, false}, {5, 0, true}, {0, 4, false}, {0, 5, true},
                  {2, 1, false}, {3, 1, true}, {form->Width() - 1, 0, false}, {form->Width() - 6, 0, true}};
    // The cut removes pixels 0 to 4 of the top row and 0 to 2 of the second, and pixels 0 to 4 of
    // the left column. The right side mirrors this: width - 6 is the first pixel kept, counted
    // from that corner.
    for (const Point& p : points) EXPECT_EQ(PtInRegion(region, p.x, p.y), p.inside) << p.x << "," << p.y;
    // GetWindowRgn copies the window's region into this one, so it belongs to the test.
    DeleteObject(region);
    // Hit tests: the close button, the caption, the client area.
    struct Hit {
        TPoint at;
        LRESULT code;
    } hits[] = {{Centre(close), HTCLOSE},
                {Centre(frame->ButtonRect(fcbHelp)), HTHELP},
                {TPoint{form->Width() / 2, caption / 2}, HTCAPTION},
                {TPoint{form->Width() / 2, caption + 20}, HTCLIENT}};
    // WM_NCHITTEST carries screen coordinates, so the window points are converted first.
    for (const Hit& h : hits) EXPECT_EQ(form->Perform(WM_NCHITTEST, 0, ScreenPoint(form, h.at.X, h.at.Y)), h.code);
    form->Free();
}

TEST_F(ThemedFrame, TheCloseButtonClosesOnlyWhenReleasedOverIt) {
    auto* form = ShowDialog<TPlainDialog>();
    TThemeForm* frame = FrameOf(form);
    ASSERT_NE(frame, nullptr);
    const TPoint on = Centre(frame->ButtonRect(fcbClose));
    // Moves sideways at the same height, so the pointer leaves the button but stays level with the
    // caption.
    const TPoint off{on.X - 60, on.Y};
    // Released off the button: nothing.
    PressMoveRelease(form, on, {off});
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(frame->PressedButton(), fcbNone);
    // Off shows it normal, back on shows it pressed; released on it closes.
    form->Perform(WM_NCLBUTTONDOWN, HTCLOSE, ScreenPoint(form, on.X, on.Y));
    EXPECT_EQ(frame->ButtonState(fcbClose), fbsPressed);
    PressMoveRelease(form, on, {off, on});
    EXPECT_FALSE(form->Visible());
    form->Free();
}

TEST_F(ThemedFrame, WithoutTheMaximiseIconTheMaximiseButtonIsDisabledAndDoesNothing) {
    auto* form = ShowDialog<TToolDialog>();
    TThemeForm* frame = FrameOf(form);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->ShowsIcon());
    EXPECT_TRUE(frame->ShowsMinimize());
    // The maximise button is shown although biMaximize is not among the icons. The minimise icon
    // brings up both, and the missing one is drawn disabled.
    EXPECT_TRUE(frame->ShowsMaximize());
    EXPECT_FALSE(frame->ShowsHelp());
    EXPECT_EQ(frame->ButtonState(fcbMaximize), fbsDisabled);
    EXPECT_EQ(frame->ButtonState(fcbMinimize), fbsNormal);
    // The text runs from the icon to the minimise button.
    EXPECT_EQ(frame->CaptionTextRect().Left, frame->IconRect().Right + 4);
    EXPECT_EQ(frame->CaptionTextRect().Right, frame->ButtonRect(fcbMinimize).Left - 4);
    EXPECT_TRUE(headless::SaveWindowPng(form->Handle(), Folder() + "/skinned-tool-dialog.png"));
    const TPoint max = Centre(frame->ButtonRect(fcbMaximize));
    PressMoveRelease(form, max, {max});
    // The window staying unzoomed shows that the disabled button ignored a full press and release
    // on it.
    EXPECT_FALSE(IsZoomed(form->Handle()));
    EXPECT_TRUE(form->Visible());
    form->Free();
}

TEST_F(ThemedFrame, DeactivatingRepaintsTheFrameFromTheInactiveCells) {
    auto* form = ShowDialog<TPlainDialog>();
    const int caption = FrameOf(form)->ThemeData()->GetMetric(tmCaptionHeight);
    // One point each in the caption band, the left border below the caption and the bottom border,
    // so that a part of the frame left unpainted is noticed.
    struct Probe {
        int x, y;
    } probes[] = {{form->Width() / 2, 2}, {1, caption + 10}, {form->Width() / 2, form->Height() - 2}};
    // Activates the frame explicitly, so that the colours collected first are the active ones
    // however the window was shown.
    form->Perform(WM_NCACTIVATE, 1, 0);
    std::vector<TColor> active;
    for (const Probe& p : probes) active.push_back(FramePixel(form, p.x, p.y));
    // A result of 1 lets the deactivation go ahead. Zero would refuse it.
    EXPECT_EQ(form->Perform(WM_NCACTIVATE, 0, 0), 1);
    for (size_t i = 0; i < std::size(probes); ++i)
        EXPECT_NE(FramePixel(form, probes[i].x, probes[i].y), active[i]) << i;
    form->Free();
}

TEST_F(ThemedFrame, GrowingCutsTheNewRegionAtOnceShrinkingAtTheNextFramePaint) {
    auto* form = ShowDialog<TPlainDialog>();
    // Measures the width of the region the window really has at the moment, which can differ from
    // the form's width until the region is cut again.
    auto regionWidth = [&]() {
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        GetWindowRgn(form->Handle(), region);
        TRect box;
        GetRgnBox(region, &box);
        DeleteObject(region);
        return box.Width();
    };
    const int width = form->Width();
    EXPECT_EQ(regionWidth(), width);
    // SWP_NOREDRAW keeps the resize from painting the frame, so a changed region must come from
    // the size change itself. When growing it cannot wait, as the old region would clip the added
    // 40 pixels.
    SetWindowPos(form->Handle(), nullptr, 0, 0, width + 40, form->Height() + 10,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    EXPECT_EQ(regionWidth(), width + 40);
    // A region that is too wide hides nothing, so it stays until the frame is painted. From a
    // width of 306 the region goes to 346, remains 346 after the shrink, and becomes 286 with the
    // redraw below.
    SetWindowPos(form->Handle(), nullptr, 0, 0, width - 20, form->Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    EXPECT_EQ(regionWidth(), width + 40);
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    headless::PumpMessages();
    EXPECT_EQ(regionWidth(), width - 20);
    form->Free();
}

}  // namespace
