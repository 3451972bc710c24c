// The project-name dialog driven headless: what it answers for each name
// typed, and the refusals that keep it open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Forms.h"
#include "FrameworkTestHelper.h"
#include "LayoutFaults.h"
#include "ProjectNameForm.h"
#include "TestDriver.h"
#include "WinMessageBox.h"

namespace {

// Reads the record of shown boxes and empties it in the same call, so a box from one case cannot
// be counted again in the next. Each box becomes "caption: text", for example "Error: Duplicated
// project name.", which is the form the case tables hold.
std::vector<std::string> TakeShownBoxes() {
    std::vector<std::string> boxes;
    for (const ShownMessageBox& b : ShownMessageBoxes()) boxes.push_back(b.request.caption + ": " + b.request.text);
    ClearShownMessageBoxes();
    return boxes;
}

// Sorting and the case rule are set before the first Add, so every name goes in under them.
void Names(TStringList& list, std::initializer_list<const char*> names) {
    list.SetSorted(true);
    list.SetCaseSensitive(false);
    for (const char* n : names) list.Add(n);
}

// Types each text in turn and presses OK after each; a dialog still open
// after the last one is cancelled.
struct Typing {
    std::vector<std::string> texts;
    // Needed when the last text is refused: a refusal leaves the dialog open, and Cancel is then
    // what closes it.
    bool cancelAtEnd;
    std::string caption;
    // Only queues the script; it runs later, while the dialog is open. The lambda keeps a pointer
    // to this object, so the Typing must outlive the dialog call.
    void Queue(TTestDriver& driver) {
        driver.QueueModal("TProjectNameForm", [this](TFormDriver& f) {
            // Read before anything is typed, because an accepted name closes the form.
            caption = f.Text();
            for (const std::string& t : texts) {
                f.SetText("Edit_Project", t);
                f.Click("Button_Ok");
            }
            if (cancelAtEnd) f.Click("Button_Cancel");
        });
    }
};

TEST(ProjectNameForm, NamesAreCompletedAndRefusedWhenEmptyOrTaken) {
    // In a refused case the answer is "start", the value the name had before the call. "Board.txt"
    // shows that a foreign extension counts as part of the name, giving "Board.txt.PrjPcb".
    // "Taken" is completed to "Taken.PrjPcb" before it is compared, so it meets the entry in the
    // list and "Board2" has to be typed over it.
    const struct {
        const char* title;
        std::vector<std::string> texts;
        bool accepted;
        const char* answer;
        std::vector<std::string> boxes;
    } cases[] = {
        {"a bare name gets the extension", {"Board"}, true, "Board.PrjPcb", {}},
        {"another extension is kept and completed", {"Board.txt"}, true, "Board.txt.PrjPcb", {}},
        {"the extension in another case is not doubled", {"Board.prjpcb"}, true, "Board.prjpcb", {}},
        {"a taken name is refused until changed",
         {"Taken", "Board2"},
         true,
         "Board2.PrjPcb",
         {"Error: Duplicated project name."}},
        {"a taken name in another case is refused", {"TAKEN.prjpcb"}, false, "start", {"Error: Duplicated project name."}},
        {"an empty name is refused", {""}, false, "start", {"Error: Project name can not be empty."}},
    };
    // One list serves all the cases, so an accepted name must not be added to it by the dialog:
    // "Board.prjpcb" in the third case would otherwise clash with the "Board.PrjPcb" accepted in
    // the first.
    TStringList existing;
    Names(existing, {"Taken.PrjPcb", "Other.PrjPcb"});
    for (const auto& k : cases) {
        ClearShownMessageBoxes();
        // A new driver for each case keeps the script errors of one case out of the next.
        TTestDriver driver;
        Typing typing{k.texts, !k.accepted, {}};
        typing.Queue(driver);
        // A value that no case types, so an answer written on a refused or cancelled dialog would
        // show.
        AnsiString name = "start";
        const bool accepted = ExecuteProjectNameDialog("Rename It", existing, name, "PrjPcb");
        EXPECT_EQ(accepted, k.accepted) << k.title;
        EXPECT_EQ(name, k.answer) << k.title;
        EXPECT_EQ(TakeShownBoxes(), k.boxes) << k.title;
        EXPECT_EQ(typing.caption, "Rename It") << k.title;
        EXPECT_TRUE(driver.ScriptErrors().empty()) << k.title;
    }
}

TEST(ProjectNameForm, CancelLeavesTheNameAndTheEditStartsFromIt) {
    TTestDriver driver;
    std::string shown;
    driver.QueueModal("TProjectNameForm", [&](TFormDriver& f) {
        // The edit is read first; after SetText it would no longer show what the dialog put there.
        shown = f.Text("Edit_Project");
        f.SetText("Edit_Project", "Changed");
        f.Click("Button_Cancel");
    });
    TStringList existing;
    Names(existing, {});
    AnsiString name = "Board.PrjPcb";
    EXPECT_FALSE(ExecuteProjectNameDialog("Create Project", existing, name, "PrjPcb"));
    EXPECT_EQ(shown, "Board.PrjPcb");
    EXPECT_EQ(name, "Board.PrjPcb");
    // The record is not cleared at the start of this test, so whatever ran before in the same
    // process must have left it empty, as the loop above does by taking its boxes.
    EXPECT_TRUE(ShownMessageBoxes().empty());
}

// A suite name of its own is needed because GoogleTest does not let TEST and TEST_F share one
// suite.
class ProjectNameFormPcb : public fwtest::HostFixture {};

// The PCB build takes the extension the host gives PCB projects.
TEST_F(ProjectNameFormPcb, TheExtensionIsTheHostsPcbProjectExtension) {
    StartHost();
    // The expected answers below are spelled with this extension, so it is pinned first.
    EXPECT_EQ(PcbProjectExtension(), "PrjPcb");
    const struct {
        const char* title;
        std::vector<std::string> texts;
        bool accepted;
        const char* answer;
        std::vector<std::string> boxes;
    } cases[] = {
        {"a taken name, then a free one", {"Board", "Board2"}, true, "Board2.PrjPcb", {"Error: Duplicated project name."}},
        {"the extension in another case is kept", {"Other.PRJPCB"}, true, "Other.PRJPCB", {}},
        {"an empty name stays refused", {""}, false, "start", {"Error: Project name can not be empty."}},
    };
    TStringList existing;
    Names(existing, {"Board.PrjPcb"});
    for (const auto& k : cases) {
        ClearShownMessageBoxes();
        TTestDriver driver;
        std::string shownClass;
        // The call without an extension argument opens this other form class, so the script is
        // queued under that name.
        driver.QueueModal("TProjectNameFormPcb", [&](TFormDriver& f) {
            shownClass = f.Command("class");
            // Comparing addresses picks out the first case, so the picture is taken once, before
            // any name is typed.
            if (&k == &cases[0]) {
                std::filesystem::create_directories(QUORIN_BINARY_DIR "/test-output/framework");
                f.SavePng("", QUORIN_BINARY_DIR "/test-output/framework/project-name-pcb.png");
            }
            for (const std::string& t : k.texts) {
                f.SetText("Edit_Project", t);
                f.Click("Button_Ok");
            }
            if (!k.accepted) f.Click("Button_Cancel");
        });
        AnsiString name = "start";
        EXPECT_EQ(ExecuteProjectNameDialog("Create Project", existing, name), k.accepted) << k.title;
        EXPECT_EQ(name, k.answer) << k.title;
        EXPECT_EQ(TakeShownBoxes(), k.boxes) << k.title;
        EXPECT_EQ(shownClass, "TProjectNameFormPcb") << k.title;
        // A script still pending would mean that no dialog of this class took it.
        EXPECT_EQ(driver.PendingModalScripts(), 0) << k.title;
        EXPECT_TRUE(driver.ScriptErrors().empty()) << k.title;
    }
    // file_size throws when the file is missing, so this line fails both for no picture and for
    // one of 1000 bytes or less.
    EXPECT_GT(std::filesystem::file_size(QUORIN_BINARY_DIR "/test-output/framework/project-name-pcb.png"), 1000u);
}

// The dialog as the user sees it, with a name typed: no text cut off,
// nothing over another control or past its parent.
TEST(ProjectNameForm, TheDialogCutsNoTextAndCoversNoControl) {
    TTestDriver driver;
    std::vector<std::string> faults;
    driver.QueueModal("TProjectNameForm", [&](TFormDriver& f) {
        f.SetText("Edit_Project", "Board");
        // Measured inside the script, while the window and its controls exist.
        faults = quorintest::LayoutFaults(TWinControl::FindControl(f.Window()));
        std::filesystem::create_directories(QUORIN_BINARY_DIR "/test-output/framework");
        f.SavePng("", QUORIN_BINARY_DIR "/test-output/framework/project-name.png");
        f.Click("Button_Cancel");
    });
    TStringList existing;
    AnsiString name;
    EXPECT_FALSE(ExecuteProjectNameDialog("Create Project", existing, name, "PrjPcb"));
    EXPECT_TRUE(driver.ScriptErrors().empty());
    EXPECT_EQ(driver.PendingModalScripts(), 0);
    // Compared with an empty vector rather than tested with empty(), so a failure prints the
    // faults found.
    EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
