// The plug-in's document icons (the kinds it registers, in order, with the
// build's own drawings and the host's images) and its "Choose Files"
// dialog driven headless.
#include <filesystem>
#include <string>
#include <vector>

#include "BastionUiTestHelper.h"
#include "ImgList.h"
#include "TestDriver.h"
#include "YZANChooseFilesForm.h"
#include "YZANDocIcons.h"
#include "dxTL.h"

namespace {

using namespace bastiontest;
namespace fs = std::filesystem;

// The position in this list is the image index each kind must get, so reordering it changes what
// the tests expect: PCBPROJECT is 0, YZAN16_PCB is 8 and MDB is 12. The first eight take their
// pictures from the host's DocumentImages folder; the last five are checked against drawings with
// fixed file names.
const std::vector<std::string> kKinds = {"PCBPROJECT", "INTEGRATEDLIBRARY", "PCB",        "PCBLIB",     "SCH",
                                         "SCHLIB",     "OUTPUTJOB",         "DATABASELIB", "YZAN16_PCB", "YZAN16_SCH",
                                         "YZAN16_LIA", "CSV",               "MDB"};

class DocIcons : public BastionUiHost {};

TEST_F(DocIcons, KindsFollowTheRegistrationOrderWithTheirOwnPictures) {
    InstallIcons();
    // Every host kind has a picture of its own colour in the install.
    for (size_t i = 0; i < 8; ++i)
        WriteBitmap(system_ + "DocumentImages/" + kKinds[i] + ".bmp", RGB(10 + 20 * i, 200 - 20 * i, 60));
    // The bitmaps go to disk before this call because the image list is already filled when it
    // returns; no test step adds the kinds itself.
    StartUi();
    TCustomImageList* images = YZANDocIconImages();
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->Count(), 13);
    // The kind's name is streamed into the message because a failing index alone would not tell
    // which registration slipped.
    for (size_t i = 0; i < kKinds.size(); ++i) EXPECT_EQ(GetDocIconIndex(kKinds[i]), static_cast<int>(i)) << kKinds[i];
    EXPECT_EQ(GetDocIconIndex("OUTPUTJOB"), 6);
    EXPECT_EQ(GetDocIconIndex("MDB"), 12);
    // Kinds are looked up without regard to case.
    EXPECT_EQ(GetDocIconIndex("outputjob"), 6);
    // Red rises and green falls by 20 per kind, from RGB(10, 200, 60) at index 0 to RGB(150, 60,
    // 60) at index 7, so two swapped pictures show up as wrong colours.
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(CentreOf(images, static_cast<int>(i)), RGB(10 + 20 * i, 200 - 20 * i, 60));
    const struct {
        const char* kind;
        const char* file;
    } drawn[] = {
        {"YZAN16_PCB", "Buttons/YZANPcbDoc.bmp"},      {"YZAN16_SCH", "Buttons/YZANSchDoc.bmp"},
        {"YZAN16_LIA", "Buttons/YZANLibDoc.bmp"},      {"CSV", "DocumentImages/CSV.bmp"},
        {"MDB", "DocumentImages/MDB.bmp"},
    };
    for (const auto& d : drawn) {
        EXPECT_EQ(YZANDocIconFile(d.kind), system_ + d.file);
        EXPECT_TRUE(SameImage(images, GetDocIconIndex(d.kind), system_ + d.file)) << d.kind;
    }
    // The drawings differ from one another.
    EXPECT_FALSE(SameImage(images, GetDocIconIndex("YZAN16_PCB"), system_ + "Buttons/YZANSchDoc.bmp"));
    // A kind whose picture comes from the host has no drawing file, and the answer is an empty
    // string.
    EXPECT_EQ(YZANDocIconFile("PCB"), "");
}

TEST_F(DocIcons, AKindIsRegisteredOnceAndAMissingPictureLeavesAnEmptyImage) {
    InstallIcons("Buttons/YZANSchDoc.bmp");
    StartUi();
    TCustomImageList* images = YZANDocIconImages();
    ASSERT_EQ(images->Count(), 13);
    // Still registered, with the index the list gave its empty image.
    EXPECT_EQ(GetDocIconIndex("YZAN16_SCH"), 9);
    // The image at 9 must not repeat the picture of its neighbour at 8, which would mean the
    // missing file had shifted or reused an image.
    EXPECT_NE(CentreOf(images, 9), CentreOf(images, 8));

    // Both names are already registered in another case, so neither call may add an image and the
    // count stays at 13.
    AddDocIcon("yzan16_pcb");
    AddDocIcon("Mdb");
    EXPECT_EQ(images->Count(), 13);
    EXPECT_EQ(GetDocIconIndex("SCHPROJECT"), -1);
    // A new kind is appended after the thirteen existing ones, which gives it index 13 and makes
    // the count 14; the earlier indexes do not move.
    AddDocIcon("SCHPROJECT");
    EXPECT_EQ(GetDocIconIndex("SCHPROJECT"), 13);
    EXPECT_EQ(images->Count(), 14);

    // Freeing drops the registrations together with the list, so even a kind known before answers
    // -1 afterwards.
    FreeYZANDocIcons();
    EXPECT_EQ(YZANDocIconImages(), nullptr);
    EXPECT_EQ(GetDocIconIndex("PCB"), -1);
    AddDocIcon("PCB");  // nothing without the list
    EXPECT_EQ(GetDocIconIndex("PCB"), -1);
}

TEST_F(DocIcons, FilesAreTheYZANKindsByExtensionElseWhatTheHostCallsThem) {
    StartUi();
    // The extension is compared without case, and only the last one counts: board.pcb.bak is not a
    // board. A name without a dot, such as /d/pcb, has no kind even though it spells an extension.
    const struct {
        const char* file;
        const char* kind;
    } cases[] = {
        {"/d/board.pcb", "YZAN16_PCB"}, {"/d/BOARD.PCB", "YZAN16_PCB"}, {"/d/sheet.Sch", "YZAN16_SCH"},
        {"/d/parts.LIA", "YZAN16_LIA"}, {"/d/Board.PcbDoc", "PCB"},     {"/d/Project.PrjPcb", "PCBPROJECT"},
        {"/d/pcb", ""},                 {"/d/board.pcb.bak", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YZANDocKindOfFile(c.file), c.kind) << c.file;
        // The icon manager has to agree with the two-step lookup from file to kind to index, so
        // /d/board.pcb gives 8 by both ways.
        EXPECT_EQ(YZANDocIconManager()->GetImageIndex(c.file), GetDocIconIndex(c.kind)) << c.file;
    }
}

// ---------------------------------------------------------------------------
// Choose Files

TChooseFilesFormPcb* FormOf(TFormDriver& f) {
    // The driver knows the dialog only by its window handle; the cast yields null when the control
    // behind that handle is another form.
    return dynamic_cast<TChooseFilesFormPcb*>(TWinControl::FindControl(f.Window()));
}

// Writes each entry as text=number, with the attached object read as an integer, so one comparison
// covers the order, the paths and the objects carried along.
std::vector<std::string> Entries(const TStrings& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Strings(i) + "=" + std::to_string(reinterpret_cast<intptr_t>(list.Objects(i))));
    return out;
}

class ChooseFiles : public BastionUiHost {
protected:
    void SetUp() override {
        BastionUiHost::SetUp();
        InstallIcons();
        StartUi();
        // The objects are small numbers cast to pointers and serve only as tags; they must not be
        // dereferenced. They show that the dialog hands back the object belonging to each path.
        files_.AddObject("/designs/boards/main board.pcb", reinterpret_cast<void*>(1));
        files_.AddObject("/designs/parts.lia", reinterpret_cast<void*>(2));
        files_.AddObject("/designs/a/very/long/folder/name/that/does/not/fit/schematic.sch", reinterpret_cast<void*>(3));
    }
    TStringList files_;
};

TEST_F(ChooseFiles, SingleSelectionAnswersTheFocusedFirstFile) {
    TTestDriver driver;
    std::string caption, nodes;
    // Each flag starts at the opposite of its expected value, so the checks fail if the script
    // never runs.
    bool multi = true, firstSelected = false, sharesIcons = false;
    std::vector<int> images;
    // The script has to be queued before the dialog opens, because RunChooseFilesDialog returns
    // only after the dialog has closed. What the script sees is copied into locals and checked
    // afterwards.
    driver.QueueModal("TChooseFilesFormPcb", [&](TFormDriver& f) {
        caption = f.Text();
        nodes = f.Command("nodes", "TreeList_Files");
        TChooseFilesFormPcb* form = FormOf(f);
        ASSERT_NE(form, nullptr);
        TdxTreeList* tree = form->TreeList_Files;
        multi = tree->Options().Contains(aoMultiSelect);
        firstSelected = tree->FocusedNode() == tree->Items(0) && tree->Items(0)->Selected();
        sharesIcons = tree->Images() == YZANDocIconImages();
        for (int i = 0; i < tree->Count(); ++i) images.push_back(tree->Items(i)->ImageIndex());
        f.SavePng("", Pictures() + "choose-files.png");
        f.Click("Button_Ok");
    });
    TStringList chosen;
    ASSERT_TRUE(RunChooseFilesDialog("Choose File to Save Layer Mapping", files_, false, chosen));
    EXPECT_EQ(caption, "Choose File to Save Layer Mapping");
    EXPECT_EQ(nodes,
              "/designs/boards/main board.pcb\n/designs/parts.lia\n"
              "/designs/a/very/long/folder/name/that/does/not/fit/schematic.sch\n");
    EXPECT_FALSE(multi);
    EXPECT_TRUE(firstSelected);
    EXPECT_TRUE(sharesIcons);
    // The rows are a .pcb, a .lia and a .sch file, whose kinds stand at 8, 10 and 9 in kKinds.
    EXPECT_EQ(images, (std::vector<int>{8, 10, 9}));
    EXPECT_EQ(Entries(chosen), (std::vector<std::string>{"/designs/boards/main board.pcb=1"}));
    EXPECT_TRUE(driver.ScriptErrors().empty());
    EXPECT_GT(fs::file_size(Pictures() + "choose-files.png"), 1000u);
}

TEST_F(ChooseFiles, MultipleSelectionAnswersTheSelectionInOrderWithTheFocusedFile) {
    TTestDriver driver;
    driver.QueueModal("TChooseFilesFormPcb", [&](TFormDriver& f) {
        TdxTreeList* tree = FormOf(f)->TreeList_Files;
        EXPECT_TRUE(tree->Options().Contains(aoMultiSelect));
        // Clearing the selection leaves the focus on the first row, which is why that file still
        // turns up in the answer.
        tree->ClearSelection();
        // Row 2 is selected before row 1, against the order shown, so the result tells selection
        // order from row order: tags 3, 2 and then 1 for the focused file.
        tree->Items(2)->SetSelected(true);
        tree->Items(1)->SetSelected(true);
        f.Click("Button_Ok");  // the focused first file is taken too, last
    });
    // Scripts are used up in the order they were queued, so this one serves the second dialog, the
    // one opened for a single file.
    driver.QueueModal("TChooseFilesFormPcb", [&](TFormDriver& f) {
        f.Choose("TreeList_Files", "/designs/parts.lia");
        f.Click("Button_Ok");
    });
    TStringList chosen;
    ASSERT_TRUE(RunChooseFilesDialog("Choose Files to Override Layer Mapping", files_, true, chosen));
    EXPECT_EQ(Entries(chosen), (std::vector<std::string>{
                                   "/designs/a/very/long/folder/name/that/does/not/fit/schematic.sch=3",
                                   "/designs/parts.lia=2", "/designs/boards/main board.pcb=1"}));
    TStringList one;
    ASSERT_TRUE(RunChooseFilesDialog("Choose", files_, false, one));
    EXPECT_EQ(Entries(one), (std::vector<std::string>{"/designs/parts.lia=2"}));
    EXPECT_TRUE(driver.ScriptErrors().empty());
}

TEST_F(ChooseFiles, AnEmptyListAnswersTrueAndNothingAndCancelAnswersFalse) {
    TTestDriver driver;
    bool nothingFocused = false;
    driver.QueueModal("TChooseFilesFormPcb", [&](TFormDriver& f) {
        // With no rows there is nothing to focus, and OK must cope with that.
        nothingFocused = FormOf(f)->TreeList_Files->FocusedNode() == nullptr;
        f.Click("Button_Ok");
    });
    driver.QueueModal("TChooseFilesFormPcb", [&](TFormDriver& f) { f.Click("Button_Cancel"); });
    TStringList empty, chosen;
    EXPECT_TRUE(RunChooseFilesDialog("Choose Files", empty, true, chosen));
    EXPECT_TRUE(nothingFocused);
    EXPECT_EQ(chosen.Count(), 0);
    // The entry stands for an earlier answer: cancelling must leave the caller's list as it was,
    // neither cleared nor extended.
    chosen.AddObject("kept", nullptr);
    EXPECT_FALSE(RunChooseFilesDialog("Choose Files", files_, true, chosen));
    EXPECT_EQ(Entries(chosen), (std::vector<std::string>{"kept=0"}));
    // No script left over means that both dialogs really opened, the one with the empty list
    // included.
    EXPECT_EQ(driver.PendingModalScripts(), 0);
}

TEST_F(ChooseFiles, TheHintIsTheWholePathOfTheRowUnderTheMouse) {
    TTestDriver driver;
    std::string overRow, overNothing;
    TPoint remembered;
    driver.QueueModal("TChooseFilesFormPcb", [&](TFormDriver& f) {
        TChooseFilesFormPcb* form = FormOf(f);
        TdxTreeList* tree = form->TreeList_Files;
        // An X of -1 marks that no hint has been worked out yet.
        EXPECT_EQ(form->LastHintPoint.X, -1);
        const TRect cell = tree->CellRect(tree->Items(2), tree->Columns(0));
        // The handler is called directly with a point just inside the third row's cell, so the
        // test does not depend on the real mouse.
        tree->OnMouseMove(tree, TShiftState{}, cell.Left + 5, cell.Top + 2);
        overRow = tree->Hint();
        remembered = form->LastHintPoint;
        // Two pixels above the bottom edge lies below the three rows, so the hint of the earlier
        // row must be cleared.
        tree->OnMouseMove(tree, TShiftState{}, 5, tree->ClientHeight() - 2);
        overNothing = tree->Hint();
        f.Click("Button_Cancel");
    });
    TStringList chosen;
    RunChooseFilesDialog("Choose Files", files_, true, chosen);
    EXPECT_EQ(overRow, "/designs/a/very/long/folder/name/that/does/not/fit/schematic.sch");
    EXPECT_EQ(overNothing, "");
    EXPECT_GE(remembered.X, 0);
}

}  // namespace
