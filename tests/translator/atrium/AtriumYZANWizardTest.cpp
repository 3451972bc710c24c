// The Import Wizard chooser with the real Y-ZAN importer installed: the
// user picks the Y-ZAN row and the chooser hands over to the Y-ZAN import
// wizard, which opens inside the import manager (no welcome page of its own,
// the caption strip from the first page).
#include "AtriumTestHelper.h"
#include "TestDriver.h"

namespace {

class AtriumYZANWizard : public atriumtest::InstallFixture {
protected:
    void SetUp() override {
        AddAtrium();
        AddLibrary(BASTION_LIBRARY, "Bastion.IWZ");
    }
};

TEST_F(AtriumYZANWizard, ChoosingTheYZANRowOpensTheYZANWizardWithoutItsWelcomePage) {
    host::Host& h = StartHost();
    TTestDriver driver;
    driver.QueueModal("TAtriumForm", [&](TFormDriver& f) {
        f.Click("Button_Next");
        EXPECT_NE(f.Command("nodes", "Grid_Importer").find("Y-ZAN Designs and Libraries Files\n"), std::string::npos)
            << f.Command("nodes", "Grid_Importer");
        f.Choose("Grid_Importer", "Y-ZAN Designs and Libraries Files");
        f.Click("Button_Next");
    });
    std::string firstCaption;
    bool captionShown = false;
    driver.QueueModal("TImportOptionsFormPcb", [&](TFormDriver& f) {
        firstCaption = f.Text("CaptionLabel");
        captionShown = f.Visible("CaptionPanel");
        EXPECT_FALSE(f.Enabled("Button_Back"));
        f.Click("Button_Cancel");
    });
    char parameters[256] = "";
    EXPECT_EQ(h.RunProcess("Atrium:RunAtriumDialog", parameters, sizeof parameters), S_OK);
    EXPECT_EQ(driver.PendingModalScripts(), 0);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(firstCaption, "Importing Y-ZAN Designs");
    EXPECT_TRUE(captionShown);
}

}  // namespace
