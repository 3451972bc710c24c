// The "Choose Files" dialog driven headless: the rows it shows, what OK
// and Cancel answer, and the order of the chosen files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DocIconManager.h"
#include "FrameworkTestHelper.h"
#include "Graphics.h"
#include "LayoutFaults.h"
#include "SelectFilesForm.h"
#include "TestDriver.h"
#include "dxTL.h"

namespace {

using namespace fwtest;

// Ends in a slash, so a file name can be appended directly.
const std::string kPictures = QUORIN_BINARY_DIR "/test-output/framework/";

// The form of this module behind a driven window.
TSelectFilesForm* FormOf(TFormDriver& f) { return dynamic_cast<TSelectFilesForm*>(TWinControl::FindControl(f.Window())); }

// Names and objects of a list, "name=object number" each.
std::vector<std::string> Entries(const TStrings& list) {
    std::vector<std::string> out;
    // The object pointer is turned back into the number Tag made it from, so the entry added with
    // Tag(3) reads "/designs/notes.txt=3".
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Strings(i) + "=" + std::to_string(reinterpret_cast<intptr_t>(list.Objects(i))));
    return out;
}

// The result points at nothing. It may be stored, compared or turned back into a number, but not
// dereferenced.
void* Tag(intptr_t n) { return reinterpret_cast<void*>(n); }

// Files whose kind is their extension, so that the icons follow the names.
class TExtensionIcons : public TDocIconManager {
public:
    // ExtractFileExt keeps the dot, so "/designs/first/board.pcb" gives ".PCB". Icons must
    // therefore be registered under upper-case keys with the dot.
    AnsiString GetKindOfFile(const AnsiString& fileName) override { return UpperCase(ExtractFileExt(fileName)); }
};

// Gives each test the same two icons and three files. The files carry the numbers 1 to 3 as
// objects, so a test can tell that a chosen name kept its own object.
class SelectFilesForm : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        TempFolder bitmaps;
        TBitmap b;
        b.SetSize(16, 16);
        b.Canvas()->Brush()->SetColor(clFuchsia);
        b.Canvas()->FillRect(TRect{0, 0, 16, 16});
        b.Canvas()->Brush()->SetColor(clTeal);
        // The bottom edge is not painted, so rows 4 to 11 turn teal and four fuchsia rows stay
        // above and four below.
        b.Canvas()->FillRect(TRect{0, 4, 16, 12});
        b.Canvas()->SetPixel(0, 15, clFuchsia);
        b.SaveToFile(bitmaps.path() + "teal.bmp");
        // The order of these two calls decides the image numbers the tests expect: ".LIA" gets 0
        // and ".PCB" gets 1. No icon is added for ".TXT".
        icons_.AddIcon(".LIA", "");
        icons_.AddIcon(".PCB", bitmaps.path() + "teal.bmp");
        files_.AddObject("/designs/first/board.pcb", Tag(1));
        files_.AddObject("/designs/parts.lia", Tag(2));
        files_.AddObject("/designs/notes.txt", Tag(3));
    }
    TExtensionIcons icons_;
    TStringList files_;
};

TEST_F(SelectFilesForm, ShowsEveryFileInOrderAndAnswersTheSelectionInSelectionOrder) {
    TTestDriver driver;
    std::string caption, nodes;
    std::vector<int> images;
    bool sharesTheIcons = false;
    driver.QueueModal("TSelectFilesForm", [&](TFormDriver& f) {
        caption = f.Text();
        nodes = f.Command("nodes", "Grid_Files");
        TSelectFilesForm* form = FormOf(f);
        // ASSERT leaves only this lambda; the test body carries on after the dialog call.
        ASSERT_NE(form, nullptr);
        TdxTreeList* tree = form->Grid_Files;
        // Compares the pointers: the tree must use the manager's own image list, because the image
        // numbers of the rows are indexes into it.
        sharesTheIcons = tree->Images() == icons_.Images();
        for (int i = 0; i < tree->Count(); ++i) images.push_back(tree->Items(i)->ImageIndex());
        // The last row first, then the first one.
        tree->ClearSelection();
        tree->Items(2)->SetSelected(true);
        tree->Items(0)->SetSelected(true);
        std::filesystem::create_directories(kPictures);
        f.SavePng("", kPictures + "select-files.png");
        f.Click("Button_Ok");
    });
    TStringList selected;
    // An ASSERT, since the checks on the answer mean nothing if the dialog was not accepted.
    ASSERT_TRUE(ExecuteSelectFilesDialog("Pick Some", icons_, files_, selected));
    EXPECT_EQ(caption, "Pick Some");
    EXPECT_EQ(nodes, "/designs/first/board.pcb\n/designs/parts.lia\n/designs/notes.txt\n");
    EXPECT_TRUE(sharesTheIcons);
    // board.pcb has image 1, parts.lia image 0, and notes.txt has no registered kind, so it gets
    // -1.
    EXPECT_EQ(images, (std::vector<int>{1, 0, -1}));
    // Row 2 was selected before row 0, so notes.txt comes first although it is the last row. Each
    // name brings its object along.
    EXPECT_EQ(Entries(selected), (std::vector<std::string>{"/designs/notes.txt=3", "/designs/first/board.pcb=1"}));
    EXPECT_TRUE(driver.ScriptErrors().empty());
    EXPECT_GT(std::filesystem::file_size(kPictures + "select-files.png"), 1000u);
}

// Three scripts are queued for the same form class and are used up in order, one for each dialog
// call below. Adding or moving a call means moving its script too.
TEST_F(SelectFilesForm, CancelLeavesTheSelectionAloneAndAnEmptyListAnswersNothing) {
    TTestDriver driver;
    driver.QueueModal("TSelectFilesForm", [&](TFormDriver& f) {
        f.Choose("Grid_Files", "/designs/parts.lia");
        f.Click("Button_Cancel");
    });
    driver.QueueModal("TSelectFilesForm", [&](TFormDriver& f) { f.Click("Button_Ok"); });
    driver.QueueModal("TSelectFilesForm", [&](TFormDriver& f) {
        f.Choose("Grid_Files", "/designs/parts.lia");
        f.Click("Button_Ok");
    });

    TStringList selected;
    // The same list goes through all three calls, so this entry shows whether a call cleared or
    // replaced what was there.
    selected.AddObject("kept", Tag(9));
    EXPECT_FALSE(ExecuteSelectFilesDialog("Choose Files", icons_, files_, selected));
    EXPECT_EQ(Entries(selected), (std::vector<std::string>{"kept=9"}));

    TStringList none;
    // OK with no rows still answers true, so a caller cannot take true to mean that something was
    // chosen.
    EXPECT_TRUE(ExecuteSelectFilesDialog("Choose Files", icons_, none, selected));
    EXPECT_EQ(Entries(selected), (std::vector<std::string>{"kept=9"}));

    // What OK adds comes after what the list held.
    EXPECT_TRUE(ExecuteSelectFilesDialog("Choose Files", icons_, files_, selected));
    EXPECT_EQ(Entries(selected), (std::vector<std::string>{"kept=9", "/designs/parts.lia=2"}));
    EXPECT_TRUE(driver.ScriptErrors().empty());
    EXPECT_EQ(driver.PendingModalScripts(), 0);
}

// The dialog as the user sees it, with its rows: no text cut off, nothing
// over another control or past its parent.
TEST_F(SelectFilesForm, TheDialogCutsNoTextAndCoversNoControl) {
    TTestDriver driver;
    std::vector<std::string> faults;
    driver.QueueModal("TSelectFilesForm", [&](TFormDriver& f) {
        // The rows are already in the tree when the script runs, so the layout is judged with its
        // contents.
        faults = quorintest::LayoutFaults(FormOf(f));
        std::filesystem::create_directories(kPictures);
        f.SavePng("", kPictures + "select-files-layout.png");
        f.Click("Button_Cancel");
    });
    TStringList selected;
    EXPECT_FALSE(ExecuteSelectFilesDialog("Choose Files", icons_, files_, selected));
    EXPECT_TRUE(driver.ScriptErrors().empty());
    EXPECT_EQ(driver.PendingModalScripts(), 0);
    // Compared as a whole vector so that a failure lists each fault.
    EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
