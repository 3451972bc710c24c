// Trellis's two dialogs built in this program: nothing on them is cut off
// or covered, whatever the model's captions and layer count, and the
// option dialog's controls reach the settings it edits.
#include <gtest/gtest.h>

#include <memory>

#include "LayoutFaults.h"
#include "LayoutWriter.h"
#include "OrcadLoader.h"
#include "StdCtrls.h"
#include "TranslationComplete.h"
#include "TrellisTestHelper.h"
#include "UserTranslateForm.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPStringGrid.h"

namespace {

using layouttest::TLayoutWriter;
using namespace trellistest;

class TrellisForms : public TrellisInstall {
protected:
    void SetUp() override { StartHost(); }
    // Writes a board of the given layer count, loads it and passes ownership to the caller. Layer
    // 0 is TOP and the rest are L1, L2 and so on, so Model(2) holds TOP and L1.
    std::unique_ptr<TOrcadPCB> Model(int layers) {
        TLayoutWriter w;
        w.Header().Global(0.001, static_cast<int16_t>(layers));
        for (int i = 0; i < layers; ++i) w.Layer(i == 0 ? "TOP" : "L" + std::to_string(i), 1, 8);
        w.Net("N", 10, 10).End();
        TOrcadLoader loader;
        return loader.Load(WorkFile("forms.MAX", w.Bytes()), nullptr, 0);
    }
};

TEST_F(TrellisForms, NeitherDialogCutsATextOrCoversAControl) {
    std::unique_ptr<TOrcadPCB> model = Model(40);
    // The settings take a raw pointer to the model, so the model is declared first and destroyed
    // last.
    TOrCadTranslateSettings settings(model.get());
    // More layer records than the 31 a fixed map would hold: every one has
    // its row and its entry.
    ASSERT_EQ(settings.LayerMap.size(), 40u);
    settings.ShowFileName(work_ + "a board with a long file name.MAX");
    std::unique_ptr<TOrCadTranslateDialog> dialog(CreateForm<TOrCadTranslateDialog>(nullptr, settings));
    dialog->Show();
    EXPECT_EQ(dialog->StringGridAssociations->RowCount(), 40);
    // TOP gets a host layer by its name; L1 to L39 match none, which leaves 39 of 40.
    EXPECT_EQ(dialog->LabelStatus->Caption(), "39 layers require mapping.");
    EXPECT_EQ(quorintest::LayoutFaults(dialog.get()), std::vector<std::string>{});
    for (const char* result : {"fail", "warn"}) {
        std::unique_ptr<TOrCadTranslationStatus> status(CreateForm<TOrCadTranslationStatus>(nullptr));
        // Passes false for fail and true for warn, so both outcomes are measured, each with a
        // five-digit number.
        status->ShowResult(result[0] != 'f', 12345);
        status->Show();
        EXPECT_EQ(quorintest::LayoutFaults(status.get()), std::vector<std::string>{}) << result;
    }
}

TEST_F(TrellisForms, TheViewBoxesEnableTheDetailLevelAndOKStoresTheChoices) {
    std::unique_ptr<TOrcadPCB> model = Model(2);
    TOrCadTranslateSettings settings(model.get());
    std::unique_ptr<TOrCadTranslateDialog> dialog(CreateForm<TOrCadTranslateDialog>(nullptr, settings));
    dialog->Show();
    // One click each clears these boxes, which start ticked; with the events box clear as well,
    // the detail level has nothing to apply to and is disabled.
    for (TXPCheckBox* box : {dialog->CheckBoxViewErrors, dialog->CheckBoxViewWarnings}) box->Click();
    EXPECT_FALSE(dialog->ComboBoxDetailLevel->Enabled());
    dialog->CheckBoxViewEvents->Click();
    EXPECT_TRUE(dialog->ComboBoxDetailLevel->Enabled());
    dialog->ComboBoxDetailLevel->SetItemIndex(3);
    dialog->CheckBoxColorRules->Click();
    // Row 1 is L1, the one layer of Model(2) without a default, so this choice completes the map.
    // The same index serves the grid row and LayerMap.
    dialog->ChooseRowLayer(1, "Mid Layer 3");
    EXPECT_EQ(dialog->LabelStatus->Caption(), "All used layers mapped.");
    EXPECT_EQ(dialog->StringGridAssociations->Cell(2, 1), "Mid Layer 3");
    // The settings are checked only after this call; the item chosen by index 3 is then stored as
    // its text, Detailed.
    dialog->StoreSettings();
    EXPECT_FALSE(settings.ViewErrors);
    EXPECT_TRUE(settings.ViewEvents);
    EXPECT_EQ(settings.DetailLevel, "Detailed");
    EXPECT_TRUE(settings.UseColours);
    EXPECT_EQ(settings.LayerMap[1], MidLayer3);
}

}  // namespace
