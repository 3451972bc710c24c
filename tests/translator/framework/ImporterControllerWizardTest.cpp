// The controller with a wizard form, as a format's would be (the forms layer
// only: this file stays apart from the host interfaces).
#include <gtest/gtest.h>

#include "Forms.h"
#include "ImporterController.h"

namespace {

struct WizardRecord {
    int made = 0, freed = 0, shown = 0;
    int mode = -1;
    int left = 0, top = 0, width = 0, height = 0, minWidth = 0, minHeight = 0;
};
// The controller creates and frees the wizard inside one call, so what happened to it is kept in a
// global that outlives the form. The tests that read it reset it first, otherwise counts from an
// earlier test would add up.
WizardRecord gWizard;

class TTestWizard : public TForm {
public:
    explicit TTestWizard(int mode) : TForm(nullptr) {
        ++gWizard.made;
        gWizard.mode = mode;
        Constraints()->SetMinWidth(420);
        Constraints()->SetMinHeight(310);
        // The bounds are read when the form is shown, so they hold what the controller had set by
        // then. For a wizard that is created but not shown they stay 0.
        OnShow = [this](void*) {
            ++gWizard.shown;
            gWizard.left = Left();
            gWizard.top = Top();
            gWizard.width = Width();
            gWizard.height = Height();
            gWizard.minWidth = Constraints()->MinWidth();
            gWizard.minHeight = Constraints()->MinHeight();
        };
    }
    ~TTestWizard() override { ++gWizard.freed; }
};

class TWizardController : public TImporterController {
public:
    TWizardController() : TImporterController("Wizardly", "Files with a wizard") {}
    TCustomForm* CreateWizardForm(int32_t mode) override { return CreateForm<TTestWizard>(mode); }
};

class TFailingWizardController : public TImporterController {
public:
    TFailingWizardController() : TImporterController("Failing", "A wizard that cannot run") {}
    TCustomForm* CreateWizardForm(int32_t) override { throw Exception("no wizard today"); }
};

TEST(ImporterControllerWizard, TheMinimumSizeComesFromAWizardThatIsNeverShown) {
    gWizard = WizardRecord();
    ComPtr<TWizardController> c(new TWizardController);
    int32_t width = 0, height = 0;
    EXPECT_EQ(c->GetMinimumSize(width, height), S_OK);
    EXPECT_EQ(width, 420);
    EXPECT_EQ(height, 310);
    // The size query asks for a wizard of mode 1, while RunWizard hands on its own first argument,
    // 0 in the next test.
    EXPECT_EQ(gWizard.mode, 1);
    EXPECT_EQ(gWizard.made, 1);
    EXPECT_EQ(gWizard.freed, 1);
    EXPECT_EQ(gWizard.shown, 0);
}

TEST(ImporterControllerWizard, RunWizardShowsTheWizardInThePlaceItTakesOver) {
    gWizard = WizardRecord();
    ComPtr<TWizardController> c(new TWizardController);
    EXPECT_EQ(c->RunWizard(0, 30, 40, 640, 480), S_OK);
    EXPECT_EQ(gWizard.mode, 0);
    EXPECT_EQ(gWizard.shown, 1);
    EXPECT_EQ(gWizard.freed, 1);
    EXPECT_EQ(gWizard.left, 30);
    EXPECT_EQ(gWizard.top, 40);
    EXPECT_EQ(gWizard.width, 640);
    EXPECT_EQ(gWizard.height, 480);
    // The wizard cannot be made smaller than the window it took over from.
    EXPECT_EQ(gWizard.minWidth, 640);
    // The constructor's minimum of 420 by 310 has been replaced by the 640 by 480 passed in by the
    // time OnShow runs.
    EXPECT_EQ(gWizard.minHeight, 480);
}

TEST(ImporterControllerWizard, AWizardThatRaisesAnswersTheFailureStatus) {
    ComPtr<TFailingWizardController> c(new TFailingWizardController);
    int32_t width = 7, height = 7;
    // The exception thrown while creating the form must come back as a status, since callers of
    // these methods check a result code.
    EXPECT_EQ(c->GetMinimumSize(width, height), E_UNEXPECTED);
    EXPECT_EQ(c->RunWizard(0, 0, 0, 100, 100), E_UNEXPECTED);
}

}  // namespace
