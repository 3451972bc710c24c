// Modal runs without anybody at a screen: the default result, scripts of
// user actions played by the test driver, default and cancel buttons
// answering Enter and Escape, refusals, and the module's before-modal hook.
#include <gtest/gtest.h>

#include "CommonDialogs.h"
#include "FormsTest.h"
#include "Menus.h"
#include "TestDriver.h"

namespace {

// ShowModal has to return without a user, so whatever is to happen during a run is queued on a
// TTestDriver beforehand. The script then plays inside ShowModal, which is why it may capture the
// test's locals by reference, and the result and the driver's records are checked afterwards.
class FormsModal : public FormsTest {};

TEST_F(FormsModal, WithoutAScriptTheDefaultButtonAnswers) {
    // A default button that has a modal result gives that result. One with mrNone, and a form with
    // no default button, both come out as mrOk. The -1 is a marker of this table and is never set
    // on the button.
    struct Case {
        const char* what;
        int defaultResult;  // -1: no default button
        int expected;
    } cases[] = {
        {"default OK", mrOk, mrOk},
        {"default Yes", mrYes, mrYes},
        {"default without result", mrNone, mrOk},
        {"no default button", -1, mrOk},
    };
    for (const Case& c : cases) {
        auto* form = CreateForm<TSampleForm>(nullptr);
        if (c.defaultResult < 0)
            form->Button_Ok->SetDefault(false);
        else
            form->Button_Ok->SetModalResult(c.defaultResult);
        EXPECT_EQ(form->ShowModal(), c.expected) << c.what;
        // By the time ShowModal returns the form must be hidden and out of its modal state, not
        // merely once it is deleted.
        EXPECT_FALSE(form->Visible()) << c.what;
        EXPECT_FALSE(form->Modal()) << c.what;
        delete form;
    }
}

TEST_F(FormsModal, EnterPressesTheDefaultButtonInAScriptedRun) {
    TTestDriver driver;
    driver.QueueModal("TSampleForm", [](TFormDriver& f) {
        // Checks that the first tab stop already has the focus when the script begins, as it does
        // for a form shown normally.
        EXPECT_EQ(f.FocusedName(), "Edit_Name");
        f.Type("Edit_Name", "Board");
        f.PressKey("Enter");
    });
    auto* form = CreateForm<TSampleForm>(nullptr);
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->Edit_Name->Text(), "Board");
    // Enter has to go through the button's click and not just set a result, so that click handlers
    // run too.
    EXPECT_EQ(form->Events.back(), "click Button_Ok");
    // Stops the test if the count is wrong, since the lines below index the first record.
    ASSERT_EQ(driver.ModalRuns().size(), 1u);
    EXPECT_EQ(driver.ModalRuns()[0].ClassName, "TSampleForm");
    EXPECT_EQ(driver.ModalRuns()[0].Caption, "Sample");
    EXPECT_EQ(driver.ModalRuns()[0].Result, mrOk);
    EXPECT_TRUE(driver.ModalRuns()[0].Scripted);
    EXPECT_TRUE(driver.ScriptErrors().empty());
}

TEST_F(FormsModal, EscapePressesTheCancelButton) {
    TTestDriver driver;
    // Found by the form's caption here, where the test above used its class name.
    driver.QueueModal("Sample", [](TFormDriver& f) { f.PressKey("Escape"); });
    auto* form = CreateForm<TSampleForm>(nullptr);
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(form->Events.back(), "click Button_Cancel");
}

TEST_F(FormsModal, EnterOnAFocusedButtonPressesThatButton) {
    TTestDriver driver;
    driver.QueueModal("", [](TFormDriver& f) {
        // OK is still the default button, so an Enter that ignored the focus would give mrOk
        // instead of mrCancel.
        f.Focus("Button_Cancel");
        f.PressKey("Enter");
    });
    auto* form = CreateForm<TSampleForm>(nullptr);
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(FormsModal, ClicksAndTextsThroughTheDriver) {
    TTestDriver driver;
    std::string seenText;
    bool okEnabled = false;
    driver.QueueModal("TSampleForm", [&](TFormDriver& f) {
        f.SetText("Edit_Name", "PCB1");
        seenText = f.Text("Edit_Name");
        okEnabled = f.Enabled("Button_Ok");
        // The dotted path names the button through the panel that holds it; the plain name used
        // above finds it as well.
        EXPECT_TRUE(f.Exists("Panel_Bottom.Button_Ok"));
        EXPECT_FALSE(f.Exists("Button_Missing"));
        // The exception is caught within the script, so the script goes on and its last click can
        // end the run.
        EXPECT_THROW(f.Click("Button_Missing"), Exception);
        f.Click("Button_Cancel");
    });
    auto* form = CreateForm<TSampleForm>(nullptr);
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(seenText, "PCB1");
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(form->Events.back(), "click Button_Cancel");
}

TEST_F(FormsModal, CloseQueryCanKeepTheFormOpenUntilTheScriptFixesIt) {
    TTestDriver driver;
    driver.QueueModal("TSampleForm", [](TFormDriver& f) {
        f.PressKey("Enter");  // refused: the name is empty
        EXPECT_TRUE(f.Visible(""));
        f.Type("Edit_Name", "x");
        f.PressKey("Enter");
    });
    auto* form = CreateForm<TSampleForm>(nullptr);
    int asked = 0;
    // ModalResult is already set when the form asks, which lets the handler tell OK from Cancel.
    // The first Enter asks with mrOk and an empty edit and is refused; the second finds "x" and is
    // allowed, so asked ends at 2.
    form->OnCloseQuery = [&](void*, bool& canClose) {
        ++asked;
        canClose = form->ModalResult() != mrOk || !form->Edit_Name->Text().empty();
    };
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(form->Edit_Name->Text(), "x");
}

TEST_F(FormsModal, AFormThatRefusesEverythingIsCancelled) {
    auto* form = CreateForm<TSampleForm>(nullptr);
    // Not even the default answer gets past this handler. The run must still end, and it reports
    // mrCancel rather than the mrOk of the default button.
    form->OnCloseQuery = [](void*, bool& canClose) { canClose = false; };
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_FALSE(form->Modal());
}

TEST_F(FormsModal, ScriptsAreUsedOnceInOrderAndMatchByClassOrCaption) {
    TTestDriver driver;
    // This entry fits no form here. It is passed over without blocking those behind it and is the
    // one still pending at the end. The first run takes mrYes by class name, the second mrNo by
    // caption.
    driver.QueueModalResult("Other", mrAbort);
    driver.QueueModalResult("TSampleForm", mrYes);
    driver.QueueModalResult("Sample", mrNo);
    auto* form = CreateForm<TSampleForm>(nullptr);
    EXPECT_EQ(form->ShowModal(), mrYes);
    EXPECT_EQ(form->ShowModal(), mrNo);
    EXPECT_EQ(form->ShowModal(), mrOk);  // nothing left for it: the default
    EXPECT_EQ(driver.PendingModalScripts(), 1);
    ASSERT_EQ(driver.ModalRuns().size(), 3u);
    // A run that found no script is recorded too, marked as unscripted.
    EXPECT_FALSE(driver.ModalRuns()[2].Scripted);
}

TEST_F(FormsModal, AScriptThatFailsIsReportedAndTheFormAnswersItsDefault) {
    TTestDriver driver;
    // The missing control makes Click throw. The exception must not leave ShowModal; it becomes an
    // entry in ScriptErrors, and the form answers as if no script had been queued.
    driver.QueueModal("", [](TFormDriver& f) { f.Click("Nothing_Here"); });
    auto* form = CreateForm<TSampleForm>(nullptr);
    EXPECT_EQ(form->ShowModal(), mrOk);
    ASSERT_EQ(driver.ScriptErrors().size(), 1u);
    EXPECT_NE(driver.ScriptErrors()[0].find("Nothing_Here"), std::string::npos);
}

TEST_F(FormsModal, TheBeforeModalHookCanAnswerWithoutARun) {
    static int calls = 0;
    calls = 0;
    // Returning false makes ShowModal skip the run and hand back the result set here; the OnShow
    // flag below proves that the form never appeared. The hook is global, so it is cleared after
    // the call, or later modal runs would get mrIgnore as well.
    BeforeModalHook = [](TCustomForm* form, TModalResult& result) {
        ++calls;
        EXPECT_EQ(form->ClassName(), "TSampleForm");
        result = mrIgnore;
        return false;
    };
    auto* form = CreateForm<TSampleForm>(nullptr);
    bool shown = false;
    form->OnShow = [&](void*) { shown = true; };
    EXPECT_EQ(form->ShowModal(), mrIgnore);
    BeforeModalHook = nullptr;
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(shown);
}

TEST_F(FormsModal, AVisibleFormCannotRunModally) {
    auto* form = CreateForm<TSampleForm>(nullptr);
    form->Show();
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);
}

TEST_F(FormsModal, OpenAndSaveDialogsAnswerFromTheQueueOrCancel) {
    TTestDriver driver;
    auto* owner = CreateForm<TForm>(nullptr);
    auto* open = new TOpenDialog(owner);
    open->SetTitle("Load Configuration");
    open->SetFilter("Layer Mapping Files (*.Ini)|*.Ini|All Files [*.*]|*.*");
    open->SetDefaultExt("*.Ini");
    EXPECT_FALSE(open->Execute());  // nothing queued: cancelled
    driver.QueueFileDialog({"/tmp/layers"});
    ASSERT_TRUE(open->Execute());
    // The chosen name has no extension, so the default one is added, without the "*" it was given
    // with. The save dialog below keeps a name that already has one.
    EXPECT_EQ(open->FileName(), "/tmp/layers.Ini");
    driver.QueueFileDialogCancel();
    EXPECT_FALSE(open->Execute());
    auto* save = new TSaveDialog(owner);
    save->SetOptions(save->Options() + TOpenOptions{ofOverwritePrompt});
    driver.QueueFileDialog({"/tmp/out.txt"}, 2);
    ASSERT_TRUE(save->Execute());
    EXPECT_EQ(save->FileName(), "/tmp/out.txt");
    EXPECT_EQ(save->FilterIndex(), 2);
    // Cancelled dialogs are recorded too: three runs of the open dialog and one of the save
    // dialog, which is therefore at index 3.
    ASSERT_EQ(driver.FileDialogs().size(), 4u);
    EXPECT_EQ(driver.FileDialogs()[0].Title, "Load Configuration");
    EXPECT_FALSE(driver.FileDialogs()[0].Save);
    EXPECT_TRUE(driver.FileDialogs()[3].Save);
    EXPECT_TRUE(driver.FileDialogs()[3].Options.Contains(ofOverwritePrompt));

    AnsiString folder = "/start";
    EXPECT_FALSE(SelectDirectory("Pick", "", folder));
    // A cancelled choice must leave the caller's folder as it was.
    EXPECT_EQ(folder, "/start");
    driver.QueueFolder("/chosen");
    EXPECT_TRUE(SelectDirectory("Pick", "", folder));
    EXPECT_EQ(folder, "/chosen");
    EXPECT_EQ(driver.Folders().size(), 2u);
}

TEST_F(FormsModal, MultiSelectTakesEveryFile) {
    TTestDriver driver;
    TOpenDialog open(nullptr);
    open.SetOptions(TOpenOptions{ofAllowMultiSelect, ofFileMustExist});
    driver.QueueFileDialog({"/a.dsn", "/b.dsn"});
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.Files()->Count(), 2);
    EXPECT_EQ(open.Files()->Strings(1), "/b.dsn");
    // With several files chosen, FileName is the first of them.
    EXPECT_EQ(open.FileName(), "/a.dsn");
}

TEST_F(FormsModal, PopupMenusRunTheChosenItem) {
    TTestDriver driver;
    auto* form = CreateForm<TForm>(nullptr);
    auto* menu = new TPopupMenu(form);
    auto* set = new TMenuItem(form);
    set->SetCaption("Set Selection To ...");
    menu->Items()->Add(set);
    auto* signal = new TMenuItem(form);
    signal->SetCaption("&Signal Layers");
    set->Add(signal);
    auto* load = new TMenuItem(form);
    load->SetCaption("Load Layer Mapping");
    menu->Items()->Add(load);
    std::vector<std::string> clicked;
    signal->OnClick = [&](void*) { clicked.push_back("signal"); };
    load->OnClick = [&](void*) { clicked.push_back("load"); };
    menu->Popup(10, 20);  // nothing queued: no choice
    // A choice is written as the captions from the top level down, joined by "/", and without the
    // ampersand of a mnemonic.
    driver.QueuePopupChoice("Set Selection To .../Signal Layers");
    menu->Popup(10, 20);
    driver.QueuePopupChoice("Load Layer Mapping");
    menu->Popup(30, 40);
    EXPECT_EQ(clicked, (std::vector<std::string>{"signal", "load"}));
    // The popup that ended without a choice counts as well.
    EXPECT_EQ(menu->PopupCount(), 3);
    EXPECT_EQ(menu->PopupPoint(), (TPoint{30, 40}));
    ASSERT_EQ(driver.Popups().size(), 3u);
    // The recorded items are flattened, each submenu entry following its parent under its full
    // path.
    EXPECT_EQ(
        driver.Popups()[0].Items,
        (std::vector<AnsiString>{"Set Selection To ...", "Set Selection To .../Signal Layers", "Load Layer Mapping"}));
}

TEST_F(FormsModal, TheMessageDialogFormHasNamedButtons) {
    TTestDriver driver;
    driver.QueueModal("TMessageForm", [](TFormDriver& f) {
        EXPECT_EQ(f.Text("Message"), "Overwrite?");
        f.Click("No");
    });
    // The caller owns the dialog and may run it again: the one queued script answers the first
    // run, and the second falls back to the default button.
    TForm* dialog = CreateMessageDialog("Overwrite?", mtConfirmation, mbYesNoCancel);
    EXPECT_EQ(dialog->Caption(), "Confirm");
    EXPECT_EQ(dialog->ShowModal(), mrNo);
    EXPECT_EQ(dialog->ShowModal(), mrYes);  // nobody: the default button
    delete dialog;
}

}  // namespace
