// A three-page wizard on TWizardDialog, run headless: the caption band, the
// button protocol, the page events and Enter and Escape.
#include <string>
#include <vector>

#include "DialogsTest.h"
#include "ImgList.h"
#include "Rt_formsDialogs.h"
#include "TestDriver.h"
#include "WinXPButtons.h"
#include "XPWizard.h"

namespace {

// Both lists are indexed by page from 0 and must keep one entry per sheet, because the constructor
// loops run to 3. The same entries are what the driver script later expects in the caption and
// instructions labels.
const char* const kCaptions[] = {"Choose Files", "Options", "Ready to Import"};
const char* const kInstructions[] = {"Pick the files to import.", "Set how the import runs.",
                                     "Press Finish to start."};

// The handlers write each wizard event as a short string into Events, so a test can compare one
// list and check the order as well as the set. The form's class name is what the driver script is
// queued under.
class TThreePageWizard : public TWizardDialog {
public:
    explicit TThreePageWizard(TComponent* owner) : TWizardDialog(owner) {
        SetName("ThreePageWizard");
        SetCaption("Import Wizard");
        SetBorderStyle(bsDialog);
        SetClientSize(560, 380);
        PageControl = new TXPPageControl(this);
        PageControl->SetName("PageControl");
        PageControl->SetParent(this);
        for (int i = 0; i < 3; ++i) {
            Sheets[i] = new TXPTabSheet(this);
            // The script finds a sheet by this name plus the page index, so page 1 is looked up as
            // "Sheet_1".
            Sheets[i]->SetName("Sheet_" + std::to_string(i));
            Sheets[i]->SetCaption(kCaptions[i]);
            Sheets[i]->SetPageControl(PageControl);
        }
        // The field and the check box sit on the middle page, where both Back and Next are
        // enabled, so a stray Enter there would show up as a page move.
        Field = new TTestField(this);
        Field->SetName("Edit_Name");
        Field->SetParent(Sheets[1]);
        Field->SetBounds(16, 16, 200, 21);
        Option = new TXPCheckBox(this);
        Option->SetName("Check_Log");
        Option->SetParent(Sheets[1]);
        Option->SetBounds(16, 48, 200, 17);
        Option->SetCaption("&Write a log file");

        Wizard = new TXPWizard(this);
        Wizard->SetName("Wizard");
        Wizard->SetParent(this);
        Wizard->SetAlign(alClient);
        // The sheets are already in place when the page control is handed over. The frame then
        // takes it as a child of its client panel and hides its tabs, which the layout test
        // checks.
        Wizard->SetPageControl(PageControl);
        for (int i = 0; i < 3; ++i) {
            Wizard->PageCaptions()->Add(kCaptions[i]);
            Wizard->PageInstructions()->Add(kInstructions[i]);
        }
        Wizard->OnBackClick = [this](void*) { Events.push_back("back"); };
        Wizard->OnNextClick = [this](void*) { Events.push_back("next"); };
        Wizard->OnFinshClick = [this](void*) { Events.push_back("finish"); };
        // The cancel handler sets the modal result itself, and that is what ends ShowModal. The
        // finish handler only records, so the form stays open after Finish.
        Wizard->OnCancelClick = [this](void*) {
            Events.push_back("cancel");
            SetModalResult(mrCancel);
        };
        // The event is recorded before Redirect runs, so the text holds the page the wizard asked
        // for. With a Redirect that answers 7 the entry is still "changing 0 1", and 7 goes back
        // through the reference.
        Wizard->OnPageChanging = [this](void*, int oldPage, int& newPage) {
            Events.push_back("changing " + std::to_string(oldPage) + " " + std::to_string(newPage));
            if (Redirect) newPage = Redirect(oldPage, newPage);
        };
        // The new page is const here, so this handler can only report. The number is the one the
        // changing handler settled on, which may differ from the page that is shown: "changed 0 7"
        // goes with a current page of 2.
        Wizard->OnPageChanged = [this](void*, int oldPage, const int newPage) {
            Events.push_back("changed " + std::to_string(oldPage) + " " + std::to_string(newPage));
        };
    }

    TXPPageControl* PageControl;
    TXPTabSheet* Sheets[3];
    TTestField* Field;
    TXPCheckBox* Option;
    TXPWizard* Wizard;
    std::vector<std::string> Events;
    // It is empty unless a test sets it, hence the check before the call: calling an empty
    // std::function throws.
    std::function<int(int, int)> Redirect;
};

class Wizard : public DialogsTest {
protected:
    // A shown wizard, for tests that drive the frame from code.
    TThreePageWizard* ShowWizard() {
        // The form has no owner and is shown without a modal loop, so control returns at once and
        // the calling test must free it.
        auto* form = CreateForm<TThreePageWizard>(nullptr);
        form->Show();
        return form;
    }
    // Packing the four states together lets one comparison cover the whole button row. The order
    // is back, next, finish, cancel, so {false, true, false, true} means that only Next and Cancel
    // can be clicked.
    struct Buttons {
        bool back, next, finish, cancel;
        bool operator==(const Buttons& o) const {
            return back == o.back && next == o.next && finish == o.finish && cancel == o.cancel;
        }
    };
    static Buttons Enabled(TFormDriver& f) {
        return {f.Enabled("Button_Back"), f.Enabled("Button_Next"), f.Enabled("Button_Finish"),
                f.Enabled("Button_Cancel")};
    }
};

TEST_F(Wizard, ThreePagesRunHeadlessWithTheButtonProtocolTheEventsAndEnterAndEscape) {
    TTestDriver driver;
    std::vector<std::string> events;
    // The script is queued before the form exists and captures this pointer by reference. It is
    // assigned before ShowModal runs the script; a captured copy would still be null.
    TThreePageWizard* form = nullptr;
    driver.QueueModal("TThreePageWizard", [&](TFormDriver& f) {
        // Page is counted from 0 here, while the saved pictures are numbered from 1 to match the
        // loop that looks for them at the end.
        auto expectPage = [&](int page, Buttons buttons, const char* focused) {
            SCOPED_TRACE("page " + std::to_string(page));
            EXPECT_EQ(form->Wizard->CurrentPage(), page);
            EXPECT_TRUE(f.Visible("CaptionPanel"));
            EXPECT_EQ(f.Text("CaptionLabel"), kCaptions[page]);
            EXPECT_EQ(f.Text("InstructionsLabel"), kInstructions[page]);
            EXPECT_TRUE(f.Visible("Sheet_" + std::to_string(page)));
            EXPECT_EQ(Enabled(f), buttons);
            EXPECT_EQ(f.FocusedName(), focused);
            f.SavePng("", Folder() + "/wizard-page" + std::to_string(page + 1) + ".png");
        };
        // Next has the focus from the start, and the focus stays on it on the middle page. Both
        // calls name the expected control, so a lost focus fails here and not at a later key
        // press.
        expectPage(0, {false, true, false, true}, "Button_Next");
        f.Click("Button_Next");
        expectPage(1, {true, true, false, true}, "Button_Next");
        // Enter in a field of the page clicks nothing and goes no further.
        f.Focus("Edit_Name");
        // Neither key may add an entry to Events either; the full list at the end of the test
        // would show an extra "next".
        f.PressKey("Enter");
        f.PressKey("Ctrl+Enter");
        EXPECT_EQ(form->Wizard->CurrentPage(), 1);
        // Next is disabled on the last page, so the focus is expected on Finish. The Enter that
        // follows depends on that.
        f.Click("Button_Next");
        expectPage(2, {true, false, true, true}, "Button_Finish");
        // Enter clicks the focused Finish; the frame never closes its form.
        f.PressKey("Enter");
        EXPECT_TRUE(form->Visible());
        f.Click("Button_Back");
        EXPECT_EQ(form->Wizard->CurrentPage(), 1);
        // Escape runs the cancel handler, whose modal result lets ShowModal return. Without this
        // last step the modal run would have nothing to end it.
        f.PressKey("Escape");
    });
    form = CreateForm<TThreePageWizard>(nullptr);
    // The queued script runs inside this call, so the script errors, the events and the picture
    // files can be checked only after it returns.
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(driver.ScriptErrors(), std::vector<AnsiString>{});
    // A click on Back or Next gives three entries: the click, then changing, then changed. Finish
    // and Cancel move no page and give one entry each.
    EXPECT_EQ(form->Events, (std::vector<std::string>{"next", "changing 0 1", "changed 0 1", "next", "changing 1 2",
                                                      "changed 1 2", "finish", "back", "changing 2 1",
                                                      "changed 2 1", "cancel"}));
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(FileExists(Folder() + "/wizard-page" + std::to_string(page) + ".png")) << page;
    form->Free();
}

TEST_F(Wizard, PageChangingMayKeepSkipOrRetargetThePage) {
    struct Case {
        const char* what;
        int target;                 // what the handler answers for 0 -> 1
        int page;                   // the page afterwards
        const char* changed;        // the changed event, or "" for none
    } cases[] = {
        {"stay", 0, 0, ""},
        {"skip a page", 2, 2, "changed 0 2"},
        {"past the last page: the page control takes the last", 7, 2, "changed 0 7"},
        {"before the first page: no page, then the first", -1, 0, "changed 0 -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TThreePageWizard* form = ShowWizard();
        int target = c.target;
        form->Redirect = [target](int, int) { return target; };
        // Moving from code skips the click event, so the expected list starts with "changing" and
        // has no "next" before it.
        form->Wizard->NextPage();
        EXPECT_EQ(form->Wizard->CurrentPage(), c.page);
        // The first entry is the same in every case, since it is recorded before the handler's
        // answer replaces page 1.
        std::vector<std::string> expected{"changing 0 1"};
        // An empty string stands for a move that was called off: answering the old page, 0, ends
        // it without a changed event.
        if (*c.changed) expected.push_back(c.changed);
        EXPECT_EQ(form->Events, expected);
        // Back follows the page that was reached and not the number answered: 7 lands on page 2
        // and enables it, -1 lands on page 0 and leaves it disabled.
        EXPECT_EQ(form->Wizard->BackButton()->Enabled(), c.page > 0);
        form->Free();
    }
}

TEST_F(Wizard, MovesPastEitherEndFireNothingAndCurrentPageWritesFireNoEvents) {
    TThreePageWizard* form = ShowWizard();
    // The form starts on page 0, so there is no page to go back to. The check for an empty list
    // below covers this call, the direct write of page 2 and the NextPage from the last page
    // together.
    form->Wizard->PreviousPage();
    form->Wizard->SetCurrentPage(2);
    EXPECT_EQ(form->Wizard->CurrentPage(), 2);
    EXPECT_TRUE(form->Wizard->FinishButton()->Enabled());
    form->Wizard->NextPage();
    EXPECT_TRUE(form->Events.empty());
    // Back and Next clicks always tell their event first.
    form->Wizard->SetCurrentPage(0);
    // There is no page before page 0, so the click gives "back" alone, with no changing or changed
    // entry after it.
    form->Wizard->SetButtonState(cWizardBackAllowed, true);
    form->Wizard->BackButton()->Click();
    EXPECT_EQ(form->Events, std::vector<std::string>{"back"});
    form->Free();
}

TEST_F(Wizard, FinishFollowsTheButtonStatesAndTheFinishEvent) {
    // The rows show which rule wins. The last page counts only while its state is on, the event
    // can enable Finish on page 0 with both states off, and the always state beats an event that
    // answers false.
    struct Case {
        const char* what;
        int page;
        bool onLastPage, always;
        int event;  // -1: no handler; else what it answers
        bool finish;
    } cases[] = {
        {"first page", 0, true, false, -1, false},
        {"last page", 2, true, false, -1, true},
        {"last page, not allowed", 2, false, false, -1, false},
        {"the event enables it anywhere", 0, false, false, 1, true},
        {"always, whatever the event says", 0, false, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TThreePageWizard* form = ShowWizard();
        TXPWizard* w = form->Wizard;
        // The handler is installed before the page and the states are set, so the updates those
        // setters cause can already ask it. With -1 no handler is set, and the states and the page
        // alone decide.
        if (c.event >= 0) {
            bool answer = c.event != 0;
            w->OnFinishedEnabled = [answer](void*, bool& enabled) { enabled = answer; };
        }
        w->SetCurrentPage(c.page);
        w->SetButtonState(cWizardFinishOnLastPage, c.onLastPage);
        w->SetButtonState(cWizardFinishAlways, c.always);
        EXPECT_EQ(w->FinishButton()->Enabled(), c.finish);
        form->Free();
    }
}

TEST_F(Wizard, ButtonStatesDisableTheButtonsWhileAStepRuns) {
    TThreePageWizard* form = ShowWizard();
    TXPWizard* w = form->Wizard;
    // Back, Next and Cancel are all enabled on the middle page by default, so finding them
    // disabled below can only come from the states.
    w->SetCurrentPage(1);
    for (int i = 0; i <= 3; ++i) w->SetButtonState(i, false);
    for (TXPBitBtn* b : {w->CancelButton(), w->BackButton(), w->NextButton(), w->FinishButton()})
        EXPECT_FALSE(b->Enabled()) << b->Name();
    w->SetButtonState(cWizardCancelEnabled, true);
    w->SetButtonState(cWizardBackAllowed, true);
    w->SetButtonState(cWizardNextAllowed, true);
    EXPECT_TRUE(w->CancelButton()->Enabled());
    EXPECT_TRUE(w->BackButton()->Enabled());
    EXPECT_TRUE(w->NextButton()->Enabled());
    // Escape does nothing while Cancel is disabled, and counts as handled.
    w->SetButtonState(cWizardCancelEnabled, false);
    // The empty list checked next also shows that none of the state changes above fired an event.
    TFormDriver(form).PressKey("Escape");
    EXPECT_TRUE(form->Events.empty());
    form->Free();
}

TEST_F(Wizard, TheBandIsLeftOutOnTheFirstAndLastPagesAndPicturesFollowThePages) {
    // One list serves all cases and is declared before the forms, so it outlives each wizard that
    // has been given its address.
    TImageList images(nullptr);
    images.SetWidth(16);
    images.SetHeight(16);
    // The position in this array is the picture's index in the list, which lets a case name the
    // expected picture by number and check it by colour.
    const TColor colours[] = {clRed, clLime, clBlue};
    for (TColor colour : colours) {
        TBitmap picture;
        picture.SetWidth(16);
        picture.SetHeight(16);
        picture.Canvas()->Brush()->SetColor(colour);
        picture.Canvas()->FillRect(TRect{0, 0, 16, 16});
        images.Add(&picture, nullptr);
    }
    struct Case {
        int pictures;
        int page;
        bool band;
        int picture;  // the colour shown, -1 when the band is hidden
    } cases[] = {
        {3, 0, false, -1}, {3, 1, true, 0}, {3, 2, false, -1}, {1, 1, true, 0},
    };
    // The loop only ever deletes pictures from the shared list, so cases must be ordered from many
    // pictures to few. A case with 3 placed after the one with 1 would run with a single picture.
    for (const Case& c : cases) {
        SCOPED_TRACE("pictures " + std::to_string(c.pictures) + ", page " + std::to_string(c.page));
        while (images.Count() > c.pictures) images.Delete(images.Count() - 1);
        // ShowWizard is not used because the band settings and the pictures are to be in place
        // before the form is shown.
        TThreePageWizard* form = CreateForm<TThreePageWizard>(nullptr);
        TXPWizard* w = form->Wizard;
        w->SetCaptionOnFirstPage(false);
        w->SetCaptionOnLastPage(false);
        w->SetCaptionImages(&images);
        form->Show();
        w->SetCurrentPage(c.page);
        EXPECT_EQ(w->CaptionPanel()->Visible(), c.band);
        // With the band left out on the first page, the middle page takes picture 0, red, and not
        // picture 1. That holds with three pictures as well as with one.
        if (c.picture >= 0) {
            TBitmap* shown = w->CaptionImage()->Picture()->Bitmap();
            ASSERT_EQ(shown->Width(), 16);
            EXPECT_EQ(ColorToRGB(shown->Canvas()->Pixel(8, 8)), ColorToRGB(colours[c.picture]));
        }
        form->Free();
    }
}

TEST_F(Wizard, WithoutAPageControlTheFrameShowsPlaceholders) {
    TXPWizard wizard(nullptr);
    EXPECT_EQ(wizard.CaptionLabel()->Caption(), "Page Caption");
    EXPECT_EQ(wizard.InstructionsLabel()->Caption(), "Page Instructions");
    EXPECT_TRUE(wizard.CaptionPanel()->Visible());
    EXPECT_FALSE(wizard.BackButton()->Enabled());
    EXPECT_FALSE(wizard.NextButton()->Enabled());
    EXPECT_FALSE(wizard.FinishButton()->Enabled());
    // -1 stands for having no page at all, and NextPage must leave it so instead of counting up to
    // 0.
    EXPECT_EQ(wizard.CurrentPage(), -1);
    wizard.NextPage();
    EXPECT_EQ(wizard.CurrentPage(), -1);
    // The picture side: left hides the text offset.
    wizard.SetCaptionImageAlignment(lrLeft);
    EXPECT_EQ(wizard.CaptionImagePanel()->Align(), alLeft);
    EXPECT_FALSE(wizard.TextOffsetPanel()->Visible());
    wizard.SetCaptionImageAlignment(lrRight);
    EXPECT_EQ(wizard.CaptionImagePanel()->Align(), alRight);
    EXPECT_TRUE(wizard.TextOffsetPanel()->Visible());
}

TEST_F(Wizard, ButtonsSitAtTheirPlacesOnTheBar) {
    TThreePageWizard* form = ShowWizard();
    // The places are measured back from the right edge. With a width of 75, Back runs from w - 243
    // to w - 168, exactly where Next begins, while Finish ends at w - 8.
    int w = form->Wizard->Width();
    struct Case {
        TXPBitBtn* button;
        int left;
    } cases[] = {{form->Wizard->CancelButton(), w - 327},
                 {form->Wizard->BackButton(), w - 243},
                 {form->Wizard->NextButton(), w - 168},
                 {form->Wizard->FinishButton(), w - 83}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.button->Left(), c.left) << c.button->Name();
        EXPECT_EQ(c.button->Top(), 8) << c.button->Name();
        EXPECT_EQ(c.button->Width(), 75) << c.button->Name();
    }
    EXPECT_EQ(form->Wizard->ButtonBar()->Height(), 41);
    // The constructor gave the page control the form as its parent, so this shows that the wizard
    // moved it.
    EXPECT_EQ(form->PageControl->Parent(), form->Wizard->ClientPanel());
    EXPECT_FALSE(form->PageControl->TabsVisible());
    form->Free();
}

}  // namespace
