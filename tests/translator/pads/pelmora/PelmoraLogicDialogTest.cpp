// The PADS Logic options dialog, headless in a host started by the test:
// its rule boxes follow the file's rules (a kind the file lacks is off and
// stays off), OK stores the boxes, Cancel stores nothing, and a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Forms.h"
#include "LayoutFaults.h"
#include "PadsLogicTranslateDialog.h"
#include "PadsLogicTranslator.h"
#include "PadsModel.h"
#include "StdCtrls.h"
#include "TestDriver.h"
#include "TestInstall.h"
#include "WinXPButtons.h"

namespace {

const std::string kPictures = QUORIN_BINARY_DIR "/test-output/pelmora-dialogs/";

// Each test gets a started host and a structure that has routing and high-speed rules. The host is
// started before any form is created and stopped after the test body has destroyed its own.
class PelmoraLogicDialog : public ::testing::Test, protected quorintest::TTestInstall {
protected:
    PelmoraLogicDialog() : TTestInstall("pelmora-dialog") {}
    void SetUp() override {
        StartHost();
        std::filesystem::create_directories(kPictures);
        // The name has a folder and a space, so the label check can show that only the folder is
        // cut off.
        structure_.FileName = "/designs/logic design.txt";
        // Clearance rules are not set here, which is why the clearance box is the locked one in
        // both tests.
        structure_.HasRoutingRules = true;
        structure_.HasHighSpeedRules = true;
    }
    void TearDown() override { StopHost(); }
    TPadsFileStructure structure_;
};

TEST_F(PelmoraLogicDialog, AFileWithoutClearanceRulesKeepsThatBoxOffAndTheVersionLabelFixed) {
    TPADSImporterOption options;
    // Turns off and locks the options for rules the structure lacks. It runs before the form is
    // created, since the form is built from these options.
    ApplyRuleAvailability(structure_, options);
    std::unique_ptr<TXPPADSLogicTranslateDialog> dialog(
        CreateForm<TXPPADSLogicTranslateDialog>(nullptr, options, &structure_));
    dialog->Prepare();
    dialog->Show();
    EXPECT_EQ(dialog->Caption(), "PADS Logic ASCII File Import Options");
    EXPECT_EQ(dialog->ClientWidth(), 672);
    EXPECT_EQ(dialog->ClientHeight(), 528);
    EXPECT_EQ(dialog->LabelFileName->Caption(), "logic design.txt");
    EXPECT_EQ(dialog->LabelVersion->Caption(), "V2005.2");
    EXPECT_FALSE(dialog->CheckBoxClearanceRules->Enabled());
    EXPECT_FALSE(dialog->CheckBoxClearanceRules->Checked());
    for (TXPCheckBox* box : {dialog->CheckBoxRoutingRules, dialog->CheckBoxHighSpeedRules}) {
        EXPECT_TRUE(box->Enabled());
        EXPECT_TRUE(box->Checked());
    }
    // Comparing with an empty list makes a failure print the faults found.
    EXPECT_EQ(quorintest::LayoutFaults(dialog.get()), std::vector<std::string>{});
    EXPECT_TRUE(SaveControlImage(dialog.get(), kPictures + "logic-options.png"));
    // Even a box turned on by a program leaves the locked option off.
    dialog->CheckBoxClearanceRules->SetChecked(true);
    dialog->CheckBoxRoutingRules->SetChecked(false);
    // The boxes now stand at clearance on, routing off and high-speed on; the stored options are
    // off, off and on, because the lock overrides the first box.
    dialog->Store(options);
    EXPECT_FALSE(options.ImportClearanceRules);
    EXPECT_FALSE(options.ImportRoutingRules);
    EXPECT_TRUE(options.ImportHighSpeedRules);
}

// Both runs share one options object, so the second starts from what the first stored: high-speed
// off and routing on.
TEST_F(PelmoraLogicDialog, OKStoresTheBoxesAndCancelStoresNothing) {
    TPADSImporterOption options;
    ApplyRuleAvailability(structure_, options);
    TTestDriver driver;
    // The script is queued before the dialog runs, because the run call returns only once the
    // dialog has closed.
    driver.QueueModal("TXPPADSLogicTranslateDialog", [](TFormDriver& f) {
        f.Click("CheckBoxHighSpeedRules");
        f.Click("ButtonOK");
    });
    EXPECT_TRUE(RunPadsLogicTranslateDialog(options, structure_));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_FALSE(options.ImportHighSpeedRules);
    EXPECT_TRUE(options.ImportRoutingRules);
    EXPECT_FALSE(options.ImportClearanceRules);
    driver.QueueModal("TXPPADSLogicTranslateDialog", [](TFormDriver& f) {
        f.Click("CheckBoxRoutingRules");
        f.Click("ButtonCancel");
    });
    EXPECT_FALSE(RunPadsLogicTranslateDialog(options, structure_));
    // The box was clicked off before Cancel, yet the option keeps its earlier value.
    EXPECT_TRUE(options.ImportRoutingRules);
    // No structure: the dialog refuses to open.
    EXPECT_THROW(CreateForm<TXPPADSLogicTranslateDialog>(nullptr, options, nullptr), Exception);
}

}  // namespace
