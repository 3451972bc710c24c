// The loading-options dialog and its working copy: parameters over the
// preference's settings, the dialog filled and read back, the road without
// a window (dialogs disabled, with a reset), OK and Cancel, and what reaches
// the preference and its registry store.
#include <filesystem>
#include <memory>

#include "BastionTestHelper.h"
#include "Forms.h"
#include "TestDriver.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "YZANAdapters.h"
#include "YZANImptPreference.h"
#include "YZANPreferences.h"

namespace {

using namespace bastiontest;

// Must end with a slash, because the tests append the bare file name to it.
const std::string kPictures = QUORIN_BINARY_DIR "/test-output/bastion-dialogs/";

class LoadingOptions : public BastionInstall {
protected:
    // The preference unit is initialised only once the host is running, and TearDown undoes the
    // two in the reverse order.
    void SetUp() override {
        StartHost();
        InitYZANImptPreferenceUnit();
        std::filesystem::create_directories(kPictures);
        // DialogsEnabled is global and the tests overwrite it, so the value found here is put back
        // in TearDown. Otherwise one test's choice would carry over into the next.
        saved_ = DialogsEnabled;
    }
    void TearDown() override {
        DialogsEnabled = saved_;
        FinalizeYZANImptPreferenceUnit();
        StopHost();
    }
    // The process preference with a pattern and switches of the user's own,
    // also in the registry store.
    static TYZANImptPreference& Customised() {
        // This is a reference to the one process-wide object, not a copy, so the edits below are
        // what RunLoadingOptionsDialog later meets.
        TYZANImptPreference& p = *YZANImptPreference();
        p.Importer.Header = "H-";
        p.Importer.Part1 = cNamePartComponent;
        p.Importer.Body1 = "+";
        p.Importer.Part2 = cNamePartNone;
        p.Importer.Footer = "]";
        // This field and LogAllEvents have no control in the dialog. They are given values here so
        // that the tests can tell whether a run keeps them or a reset clears them.
        p.Importer.OutputLibType = 2;
        p.Report.LogChangedNames = false;
        p.Report.LogSkippedTokens = false;
        p.Report.LogAllEvents = true;
        // Without this save, a run without a reset would lose the values above, since it reads the
        // store again before it does anything else.
        p.Save();
        return p;
    }
    // The preference as the registry store holds it.
    static std::unique_ptr<TYZANImptPreference> Stored() {
        // A fresh object filled by Load shows what was really saved, whatever the process
        // preference holds in memory at that moment.
        auto stored = std::make_unique<TYZANImptPreference>();
        stored->Load();
        return stored;
    }
    bool saved_ = false;
};

TEST_F(LoadingOptions, ParametersReplaceOnlyWhatTheyName) {
    // The first row pins the defaults: kinds 2, 1, 3 (pattern, component, graphics), where 0 is
    // none. Each later row departs from them only where its parameters say so. Keys and values
    // match in any letter case, and a switch is turned on by "true" but not by "yes".
    const struct {
        const char* parameters;
        uint8_t name1, name2, name3;
        const char* header;
        const char* body1;
        bool changedNames, skippedTokens;
    } cases[] = {
        {"", 2, 1, 3, "", "_", false, false},
        {"PCBYZANName1={pattern graphics}", 3, 1, 3, "", "_", false, false},
        {"PCBYZANName2=pattern name", 2, 1, 3, "", "_", false, false},  // no braces: no part, kind kept
        {"PCBYZANName2={Pattern Name}|PCBYZANName3=none", 2, 2, 0, "", "_", false, false},
        {"PCBNameHeader=X|PCBNameBody1=-|LogChangedNames=true|LogSkippedTokens=yes", 2, 1, 3, "X", "-", true, false},
        {"pcbnamebody1=~|LOGSKIPPEDTOKENS=TRUE", 2, 1, 3, "", "~", false, true},
    };
    for (const auto& k : cases) {
        // A new object for each row keeps the parameters of one case from showing up in the next.
        TYZANPreferences p;
        p.ApplyParameters(k.parameters);
        EXPECT_EQ(p.Name1Kind, k.name1) << k.parameters;
        EXPECT_EQ(p.Name2Kind, k.name2) << k.parameters;
        EXPECT_EQ(p.Name3Kind, k.name3) << k.parameters;
        EXPECT_EQ(p.NameHeader, k.header) << k.parameters;
        EXPECT_EQ(p.NameBody1, k.body1) << k.parameters;
        // No row names the second body or the footer, so their defaults have to survive every
        // parameter string.
        EXPECT_EQ(p.NameBody2, "(") << k.parameters;
        EXPECT_EQ(p.NameFooter, ")") << k.parameters;
        EXPECT_EQ(p.LogChangedNames, k.changedNames) << k.parameters;
        EXPECT_EQ(p.LogSkippedTokens, k.skippedTokens) << k.parameters;
    }
}

TEST_F(LoadingOptions, TheDialogShowsTheSettingsAndReadsThemBack) {
    TYZANPreferences p;
    p.NameHeader = "<";
    // Name2Kind is left alone on purpose, so its default has to appear in the dialog as
    // "{Component Name}".
    p.Name1Kind = cNamePartGraphics;
    p.Name3Kind = cNamePartNone;
    p.NameFooter = ">";
    p.LogSkippedTokens = true;
    std::unique_ptr<TForm_YZANPreferencesPcb> form(CreateForm<TForm_YZANPreferencesPcb>(nullptr));
    FillDialog(*form, p);
    EXPECT_EQ(form->Caption(), "Import From YZAN (Loading Options)");
    EXPECT_EQ(form->ComboBox_PCBNameHeader->Text(), "<");
    EXPECT_EQ(form->ComboBox_PCBNameBody1->Items()->Count(), 2);
    EXPECT_EQ(form->ComboBox_PCBNameBody1->Items()->Get(1), "-");
    EXPECT_EQ(form->ComboBox_PCBYZANName1->Text(), "{Pattern Graphics}");
    EXPECT_EQ(form->ComboBox_PCBYZANName2->Text(), "{Component Name}");
    EXPECT_EQ(form->ComboBox_PCBYZANName3->Text(), "None");
    EXPECT_EQ(form->ComboBox_PCBYZANName3->Items()->Count(), 4);
    EXPECT_FALSE(form->CheckBox_LogChangedNames->Checked());
    EXPECT_TRUE(form->CheckBox_LogSkippedTokens->Checked());

    form->ComboBox_PCBNameBody2->SetText("-");
    // The position in the list is the kind itself: the four items stand for kinds 0 to 3, so index
    // 2 selects the pattern name. Reordering the items would change what is read back.
    form->ComboBox_PCBYZANName2->SetItemIndex(cNamePartPattern);
    form->CheckBox_LogChangedNames->SetChecked(true);
    // Reading into a second object proves that the values come from the controls. Those not edited
    // above must return as FillDialog put them in.
    TYZANPreferences read;
    ReadDialog(*form, read);
    EXPECT_EQ(read.NameHeader, "<");
    EXPECT_EQ(read.NameBody1, "_");
    EXPECT_EQ(read.NameBody2, "-");
    EXPECT_EQ(read.NameFooter, ">");
    EXPECT_EQ(read.Name1Kind, cNamePartGraphics);
    EXPECT_EQ(read.Name2Kind, cNamePartPattern);
    EXPECT_EQ(read.Name3Kind, cNamePartNone);
    EXPECT_TRUE(read.LogChangedNames);
    EXPECT_TRUE(read.LogSkippedTokens);
}

TEST_F(LoadingOptions, WithDialogsDisabledAResetAndTheParametersAreSavedWithoutAWindow) {
    Customised();
    DialogsEnabled = false;
    TTestDriver driver;
    // The reset replaces the customised settings by defaults and the parameters go on top: the
    // footer goes from "]" to the default and then to "}", and the third part from graphics to
    // component.
    EXPECT_TRUE(RunLoadingOptionsDialog(true, "PCBNameFooter=}|PCBYZANName3={component name}|LogSkippedTokens=True"));
    EXPECT_TRUE(driver.ModalRuns().empty());
    // Run on the process preference and on the stored one, which must agree after a save.
    // LogChangedNames is off in a new TYZANPreferences but on in a reset preference, so finding it
    // on shows that the working copy was filled from the preference.
    auto check = [](const TYZANImptPreference& p) {
        EXPECT_EQ(p.Importer.Header, "");
        EXPECT_EQ(p.Importer.Part1, cNamePartPattern);
        EXPECT_EQ(p.Importer.Body1, "_");
        EXPECT_EQ(p.Importer.Part2, cNamePartComponent);
        EXPECT_EQ(p.Importer.Part3, cNamePartComponent);
        EXPECT_EQ(p.Importer.Footer, "}");
        EXPECT_TRUE(p.Report.LogChangedNames);  // the preference's own default
        EXPECT_TRUE(p.Report.LogSkippedTokens);
        EXPECT_FALSE(p.Report.LogAllEvents);
    };
    check(*YZANImptPreference());
    check(*Stored());

    // Without a reset the settings are read again from the store first:
    // what the process changed and did not save is gone.
    YZANImptPreference()->Importer.Header = "unsaved";
    // Dialogs are still disabled. With no reset and no parameters, the footer saved by the first
    // run has to come through unchanged.
    EXPECT_TRUE(RunLoadingOptionsDialog(false, ""));
    EXPECT_EQ(YZANImptPreference()->Importer.Header, "");
    EXPECT_EQ(YZANImptPreference()->Importer.Footer, "}");
}

TEST_F(LoadingOptions, OKSavesWhatTheUserChangedAndLeavesTheRestOfThePreference) {
    Customised();
    DialogsEnabled = true;
    TTestDriver driver;
    // The script is only queued here. It runs when the dialog opens inside
    // RunLoadingOptionsDialog, so it has to be in place before that call.
    driver.QueueModal("TForm_YZANPreferencesPcb", [&](TFormDriver& f) {
        f.SavePng("", kPictures + "loading-options-dialog.png");
        f.SetText("ComboBox_PCBNameHeader", "Y_");
        // A click toggles the box. Customised stored this switch as false, so one click turns it
        // on.
        f.Click("CheckBox_LogSkippedTokens");
        f.Click("Button_Ok");
    });
    EXPECT_TRUE(RunLoadingOptionsDialog(false, "PCBNameBody2=-"));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    ASSERT_EQ(driver.ModalRuns().size(), 1u);
    EXPECT_EQ(driver.ModalRuns()[0].Result, mrOk);
    // Three sources meet here: the header and LogSkippedTokens come from the script, Body2 from
    // the parameter, and the rest from what Customised saved.
    auto check = [](const TYZANImptPreference& p) {
        EXPECT_EQ(p.Importer.Header, "Y_");
        EXPECT_EQ(p.Importer.Part1, cNamePartComponent);
        EXPECT_EQ(p.Importer.Body1, "+");
        EXPECT_EQ(p.Importer.Part2, cNamePartNone);
        EXPECT_EQ(p.Importer.Body2, "-");
        EXPECT_EQ(p.Importer.Footer, "]");
        EXPECT_EQ(p.Importer.OutputLibType, 2);  // not the dialog's
        EXPECT_FALSE(p.Report.LogChangedNames);
        EXPECT_TRUE(p.Report.LogSkippedTokens);
        EXPECT_TRUE(p.Report.LogAllEvents);  // not the dialog's
    };
    check(*YZANImptPreference());
    check(*Stored());
    EXPECT_GT(std::filesystem::file_size(kPictures + "loading-options-dialog.png"), 2000u);
}

TEST_F(LoadingOptions, CancelAfterAResetLeavesThePreferenceResetButUnsaved) {
    Customised();
    DialogsEnabled = true;
    TTestDriver driver;
    std::string headerShown;
    driver.QueueModal("TForm_YZANPreferencesPcb", [&](TFormDriver& f) {
        headerShown = f.Text("ComboBox_PCBNameHeader");
        f.SetText("ComboBox_PCBNameHeader", "ignored");
        f.Click("Button_Cancel");
    });
    // The reset acts on the process preference before the dialog opens, while the parameter goes
    // only into the dialog's working copy. Cancel drops that copy and skips the save, so memory,
    // dialog and store end up with three different headers: "", "P" and "H-".
    EXPECT_FALSE(RunLoadingOptionsDialog(true, "PCBNameHeader=P"));
    EXPECT_EQ(headerShown, "P");
    const TYZANImptPreference& inMemory = *YZANImptPreference();
    EXPECT_EQ(inMemory.Importer.Header, "");  // reset, the parameter and the edit not taken
    EXPECT_EQ(inMemory.Importer.Part1, cNamePartPattern);
    EXPECT_TRUE(inMemory.Report.LogChangedNames);
    const auto stored = Stored();
    EXPECT_EQ(stored->Importer.Header, "H-");  // nothing saved
    EXPECT_EQ(stored->Importer.Part1, cNamePartComponent);
    EXPECT_FALSE(stored->Report.LogChangedNames);
}

// The dialog as the user sees it: every name part shows its whole text
// beside the button ("{Component Name}" was cut), nothing lies over anything.
TEST_F(LoadingOptions, TheDialogCutsNoTextAndCoversNoControl) {
    std::unique_ptr<TForm_YZANPreferencesPcb> form(CreateForm<TForm_YZANPreferencesPcb>(nullptr));
    TYZANPreferences p;
    p.Name2Kind = cNamePartComponent;
    FillDialog(*form, p);
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // faults found.
    EXPECT_EQ(LayoutFaults(form.get()), std::vector<std::string>{});
}

}  // namespace
