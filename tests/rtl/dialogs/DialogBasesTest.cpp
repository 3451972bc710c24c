// The dialog bases: test-mode modal runs, remembered bounds, centring,
// caption icons, the host's main window and dialog font.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "DialogsTest.h"
#include "HelpHost.h"
#include "RT_ClientAPI.h"
#include "RT_Runtime.h"
#include "Registry.h"
#include "Rt_formsDialogs.h"
#include "SysUtils.h"
#include "WinRegistry.h"
#include "WinXPButtons.h"

namespace {

// A fixed dialog with a button; Probe exposes the window parameters.
class TPlainDialog : public TServerDialog {
public:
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
    TCreateParams Probe() {
        TCreateParams params;
        CreateParams(params);
        return params;
    }
    TXPBitBtn* Button;
};

class TSizeDialog : public TPlainDialog {
public:
    explicit TSizeDialog(TComponent* owner) : TPlainDialog(owner) {
        SetName("SizeDialog");
        SetBorderStyle(bsSizeable);
    }
};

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
        for (const char* cls : {"TSizeDialog", "TPlainDialog"}) RegDeleteKey(HKEY_CURRENT_USER, GetFormsSettingsKey() + cls);
        SetClient(nullptr);
        DialogsTest::TearDown();
    }
    bool BoundsStored(const char* className) {
        TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_CURRENT_USER);
        return registry.OpenKeyReadOnly(GetFormsSettingsKey() + className) && registry.ValueExists("Width");
    }
};

// Runs a modal dialog in a child process in test mode; answers its exit
// code and what it wrote to standard output.
template <class T>
std::pair<int, std::string> ModalRunInTestMode(const std::string& registryFolder) {
    int out[2];
    if (pipe(out) != 0) return {-1, ""};
    pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        dup2(out[1], STDOUT_FILENO);
        RegSetStoreFolder(registryFolder);
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        registry.OpenKey("\\Software\\Quorin\\TestMode", true);
        registry.CloseKey();
        T* form = CreateForm<T>(nullptr);
        form->ShowModal();
        _exit(99);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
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
    TPlainDialog* form = CreateForm<TPlainDialog>(nullptr);
    EXPECT_EQ(form->ShowModal(), mrOk);
    form->Free();
}

TEST_F(DialogBases, ASizeableDialogRemembersItsBoundsUnderItsClassName) {
    TSizeDialog* first = CreateForm<TSizeDialog>(nullptr);
    EXPECT_TRUE(first->Sizeable());
    EXPECT_EQ(first->BorderStyle(), bsDialog);
    EXPECT_TRUE(first->Probe().Style & WS_THICKFRAME);
    first->Show();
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
    TSizeDialog* second = CreateForm<TSizeDialog>(nullptr);
    EXPECT_EQ(second->BoundsRect(), (TRect{40, 30, 460, 340}));
    second->Free();
}

TEST_F(DialogBases, AFixedDialogOpensCentredOnTheActiveMonitorAndStoresNothing) {
    TPlainDialog* form = CreateForm<TPlainDialog>(nullptr);
    TMonitor* monitor = Screen->MonitorFromWindow(GetActiveWindow(), mdNearest);
    ASSERT_NE(monitor, nullptr);
    TRect m = monitor->BoundsRect();
    EXPECT_EQ(form->Left(), (m.Left + m.Right - form->Width()) / 2);
    EXPECT_EQ(form->Top(), (m.Top + m.Bottom - form->Height()) / 2);
    EXPECT_FALSE(form->Probe().Style & WS_THICKFRAME);
    form->Show();
    // Shown where it placed itself.
    EXPECT_EQ(form->Left(), (m.Left + m.Right - form->Width()) / 2);
    form->Close();
    form->Free();
    EXPECT_FALSE(BoundsStored("TPlainDialog"));
}

TEST_F(DialogBases, CaptionIconsAndTheHelpButtonFollowTheDialogKind) {
    TPlainDialog* plain = CreateForm<TPlainDialog>(nullptr);
    TIconDialog* icons = CreateForm<TIconDialog>(nullptr);
    TSmallWizard* wizard = CreateForm<TSmallWizard>(nullptr);
    EXPECT_EQ(plain->BorderIcons(), (TBorderIcons{biSystemMenu, biHelp}));
    EXPECT_TRUE(plain->Probe().ExStyle & WS_EX_CONTEXTHELP);
    EXPECT_EQ(icons->BorderIcons(), (TBorderIcons{biSystemMenu, biMinimize}));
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
    client->mainWindow = host->Handle();
    client->fontValid = true;
    SetClient(client.get());
    TPlainDialog* form = CreateForm<TPlainDialog>(nullptr);
    EXPECT_EQ(form->Probe().WndParent, host->Handle());
    EXPECT_TRUE(form->UseHostFont());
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
    SetClient(nullptr);
    TPlainDialog* alone = CreateForm<TPlainDialog>(nullptr);
    EXPECT_FALSE(alone->UseHostFont());
    EXPECT_EQ(alone->Probe().WndParent, nullptr);
    alone->Free();
    host->Free();
}

}  // namespace
