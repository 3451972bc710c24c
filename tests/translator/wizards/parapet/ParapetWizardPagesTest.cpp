// The OrCAD and PADS Import Wizard's pages driven as a user drives them:
// the library packages page with its menu and drags (a Ctrl drag copies),
// compiled into integrated libraries; the mapping page's pink row of a
// board with an unmapped layer, mended through the PADS importer's own
// options dialog; and the stored preferences shown in the page controls,
// the PSpice folder browser answering from the script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "Graphics.h"
#include "Menus.h"
#include "IniFiles.h"
#include "LayoutFaults.h"
#include "OutputLibraryFrame.h"
#include "PADSOrcadFrames.h"
#include "PADSOrcadImporterOption.h"
#include "PADSOrcadWizardForm.h"
#include "ParapetFakes.h"
#include "ParapetWizardFixture.h"
#include "ProjectManager.h"
#include "Registry.h"
#include "TestDriver.h"
#include "TreeDrag.h"
#include "WinHeadless.h"
#include "XPCombo.h"
#include "XPEdits2.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

namespace {

using namespace parapetwizard;

// Steps until the page caption reads caption; false when it never does.
bool StepTo(TFormDriver& f, const std::string& caption) {
    // The guard allows 20 steps at most, so a caption that never comes ends the loop instead of
    // hanging the script. When the page is already the wanted one no step is made, and a disabled
    // Next ends the search at once.
    for (int guard = 0; guard < 20 && f.Text("CaptionLabel") != caption.c_str(); ++guard) {
        if (!f.Enabled("Button_Next")) return false;
        f.Step();
    }
    // Reached both when the caption matched and when the guard ran out, so the caption is compared
    // once more.
    return f.Text("CaptionLabel") == caption.c_str();
}

// The files below folder by their path from it, without the host's marks
// of documents it holds open ("~$<name>_loc").
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename().string().rfind("~$", 0) != 0)
            files.push_back(std::filesystem::relative(e.path(), folder).string());
    // Directory order is not fixed; the tests compare with lists in byte order, where capitals
    // come before small letters, as in "Extra.LOG" before "decal_library_v4_2.PcbLib".
    std::sort(files.begin(), files.end());
    return files;
}

// The script is queued before the form exists and runs while ShowModal is up. It mostly records
// what it sees in the locals below, and these are compared after the form is deleted, so one wrong
// value does not cut the script short.
TEST_F(ParapetWizard, LibraryPackagesAreRegroupedByMenuAndDragAndCompiledIntoIntegratedLibraries) {
    InChild([&] {
        std::filesystem::create_directories(work_ + "more");
        // The copy's name begins with the name of the first library, which is what puts both in
        // one package. The spare goes into a second folder, so the libraries have no folder in
        // common to propose.
        std::filesystem::copy_file(work_ + "decal_library_v4.d", work_ + "decal_library_v4_2.d");
        std::filesystem::copy_file(work_ + "decal_library_v4.d", work_ + "more/spare.d");
        const std::string out = root_ + "out/";
        std::filesystem::create_directories(out);
        StartEverything(true);
        ClearShownMessageBoxes();
        TTestDriver driver;
        const std::string d1 = work_ + "decal_library_v4.d", d2 = work_ + "decal_library_v4_2.d",
                          spare = work_ + "more/spare.d", lib1 = work_ + "Lib1.OLB";
        std::string afterReorder;
        std::string grouped, afterReset, offered, afterRemoveLibrary, afterMenu, afterDrags, caption, description;
        std::vector<bool> onFile, onProject;
        // Each flag starts as the opposite of what is expected, as do the folder guess and the
        // layout faults, so a script that never reached these steps cannot pass.
        bool commandsShown = false, nextWithoutFolder = true, nextWithMissingFolder = true, nextWithFolder = false;
        std::string folderGuess = "unset";
        std::vector<std::string> layoutFaults{"not looked at"};
        driver.QueueModal("OrCAD and PADS Import Wizard", [&](TFormDriver& f) {
            // The script is given only a driver; the form itself is found through the window
            // handle.
            auto* form = static_cast<TImporterWizardFormPADSOrcad*>(TWinControl::FindControl(f.Window()));
            ASSERT_NE(form, nullptr);
            ASSERT_TRUE(StepTo(f, "Importing OrCAD and PADS Libraries"));
            for (const std::string& path : {lib1, d1, d2, spare}) EXPECT_TRUE(form->AddLibraryFile(path)) << path;
            ASSERT_TRUE(StepTo(f, "Output Library Options"));
            f.Click("Radio_GroupAsPackage");
            // Both choices are made before stepping on, because the next page shows the structure
            // that follows from them.
            f.Click("CheckBox_CompileAsIntLib");
            ASSERT_TRUE(form->CheckBox_CompileAsIntLib->Checked());
            ASSERT_TRUE(StepTo(f, "Output PCB and Schematic Libraries"));
            TOutputLibraryFrame& frame = *form->Frame_OutputLibrary;
            grouped = f.Command("nodes", "TreeList_Library");
            caption = frame.TreeList_Library->Columns(0)->Caption();
            description = frame.Label_Description->Caption();
            commandsShown = f.Visible("Frame_OutputLibrary.Panel_IntLibCommands");
            layoutFaults = quorintest::LayoutFaults(form->Sheets[pgIntLib]);
            f.SavePng("", kPictures + "library-packages.png");
            // Libraries from two folders: no folder is proposed.
            folderGuess = f.Text("DirEdit_LibraryDir");
            nextWithoutFolder = f.Enabled("Button_Next");
            // This folder is never created, so the page has to tell a path that is merely typed in
            // from one that exists.
            f.SetText("DirEdit_LibraryDir", root_ + "missing/");
            nextWithMissingFolder = f.Enabled("Button_Next");
            f.SetText("DirEdit_LibraryDir", out);
            nextWithFolder = f.Enabled("Button_Next");

            // Looks an entry up by its caption. A caption that is not in the menu is reported as a
            // failure, otherwise a misspelt name would pass as a disabled command.
            auto enabled = [&frame](const char* caption) {
                TMenuItem* items = frame.PopupMenu_Project->Items();
                for (int i = 0; i < items->Count(); ++i)
                    if (items->Items(i)->Caption() == caption) return items->Items(i)->Enabled();
                ADD_FAILURE() << "no menu entry " << caption;
                return false;
            };
            // The choice has to be queued before the click, since the click is what opens the menu
            // that consumes it.
            auto menu = [&](const char* choice) {
                driver.QueuePopupChoice(choice);
                f.Click("Frame_OutputLibrary.Button_ProjectMenu");
            };
            // Queues the answer to the name dialog and has to be called before the command that
            // opens it. The text is captured by value because the inner script runs only after
            // this lambda has returned.
            auto name = [&](const char* typed) {
                driver.QueueModal("TProjectNameForm", [typed](TFormDriver& d) {
                    d.SetText("Edit_Project", typed);
                    d.Click("Button_Ok");
                });
            };
            // Opened on a library, the menu offers no project commands.
            f.Choose("TreeList_Library", d1);
            menu("");
            // Read after the menu has closed: the entries keep the state they were given for the
            // selected library.
            onFile = {enabled("Rename Project"), enabled("Add Libraries to Project")};
            // A new package, gone again with the default structure.
            name("Temp");
            menu("Create Project");
            menu("Reset Structure to Default");
            afterReset = f.Command("nodes", "TreeList_Library");

            // Lib1's package takes the first decal library too.
            f.Choose("TreeList_Library", "Lib1.LibPkg");
            // Queued ahead of the menu command below, which opens this chooser. The offered list
            // is saved before a file is picked and compared at the end.
            driver.QueueModal("TSelectFilesForm", [&](TFormDriver& chooser) {
                EXPECT_EQ(chooser.Text(), "Choose OrCAD and PADS Files");
                offered = chooser.Command("nodes", "Grid_Files");
                chooser.Choose("Grid_Files", d1);
                chooser.Click("Button_Ok");
            });
            menu("Add Libraries to Project");
            // The same two entries as before, now with a package selected when the menu was
            // opened.
            onProject = {enabled("Rename Project"), enabled("Add Libraries to Project")};
            // A package of the user's own, renamed.
            name("Scratch");
            menu("Create Project");
            // The name is typed without an extension, and the tree shows the package with
            // ".LibPkg" added.
            f.Choose("TreeList_Library", "Scratch.LibPkg");
            name("Extra");
            menu("Rename Project");
            // The spare leaves its package, then the package goes.
            f.Choose("TreeList_Library", spare);
            menu("Remove Selected Libraries");
            // Taken between the two removals, to show that a package which lost its last library
            // stays in the tree until it is removed itself.
            afterRemoveLibrary = f.Command("nodes", "TreeList_Library");
            f.Choose("TreeList_Library", "spare.LibPkg");
            menu("Remove Selected Projects");
            afterMenu = f.Command("nodes", "TreeList_Library");

            // A Ctrl drag copies the second decal library into Extra, a
            // plain drag moves Lib1 there.
            quorintest::DragNode(frame.TreeList_Library, d2, "Extra.LibPkg", true);
            // The last argument is the Ctrl key. Without it Lib1 leaves its own package, which
            // keeps only the decal library added to it through the menu.
            quorintest::DragNode(frame.TreeList_Library, lib1, "Extra.LibPkg", false);
            afterDrags = f.Command("nodes", "TreeList_Library");
            // Within its own package a library only changes its place: the
            // second decal library moved up lands before the first.
            quorintest::DragNode(frame.TreeList_Library, d2, d1, false);
            afterReorder = f.Command("nodes", "TreeList_Library");
            // The import runs on the next page, which moves on to the last.
            f.Step();
            EXPECT_EQ(std::string(form->Pages->ActivePage()->Name()), "Sheet_Finish");
            f.Click("Button_Finish");
        });
        TImporterWizardFormPADSOrcad* form = CreatePADSOrcadWizardForm(0);
        form->ShowModal();
        delete form;
        // The streamed part of a gtest assertion is evaluated only on failure, so front() is never
        // called on an empty list.
        EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();

        // Grouped by name: the second decal library joins the first's package.
        EXPECT_EQ(grouped, "decal_library_v4.LibPkg\n" + d1 + "\ndecal_library_v4.PcbLib\n" + d2 +
                               "\ndecal_library_v4_2.PcbLib\nLib1.LibPkg\n" + lib1 + "\nLib1_Library.SchLib\n"
                               "spare.LibPkg\n" + spare + "\nspare.PcbLib\n");
        EXPECT_EQ(caption, "Library Packages");
        EXPECT_EQ(description.rfind("The imported structure is displayed below. Every PCB project", 0), 0u);
        EXPECT_TRUE(commandsShown);
        EXPECT_EQ(layoutFaults, std::vector<std::string>{}) << "the packages' text and menu button fit the page";
        EXPECT_EQ(folderGuess, "");
        EXPECT_FALSE(nextWithoutFolder);
        EXPECT_FALSE(nextWithMissingFolder);
        EXPECT_TRUE(nextWithFolder);
        EXPECT_EQ(onFile, (std::vector<bool>{false, false}));
        EXPECT_EQ(onProject, (std::vector<bool>{true, true}));
        // The reset has to bring back the very text of the first grouping, which also proves that
        // the Temp package is gone.
        EXPECT_EQ(afterReset, grouped);
        // The renamed package appears under its new name only, and the spare's package is still
        // listed while the library's path is gone.
        EXPECT_NE(afterRemoveLibrary.find("Extra.LibPkg\n"), std::string::npos) << afterRemoveLibrary;
        EXPECT_EQ(afterRemoveLibrary.find("Scratch"), std::string::npos) << afterRemoveLibrary;
        EXPECT_NE(afterRemoveLibrary.find("\nspare.LibPkg\n"), std::string::npos) << afterRemoveLibrary;
        EXPECT_EQ(afterRemoveLibrary.find(spare), std::string::npos) << afterRemoveLibrary;
        // Lib1's package may take every library but its own.
        EXPECT_EQ(offered, d1 + "\n" + d2 + "\n" + spare + "\n");
        // The first decal library stands in two packages now: adding through the menu copies it
        // and leaves its old place alone. Extra has no libraries yet, so its line is the last one.
        EXPECT_EQ(afterMenu, "decal_library_v4.LibPkg\n" + d1 + "\ndecal_library_v4.PcbLib\n" + d2 +
                                 "\ndecal_library_v4_2.PcbLib\nLib1.LibPkg\n" + lib1 + "\nLib1_Library.SchLib\n" + d1 +
                                 "\ndecal_library_v4.PcbLib\nExtra.LibPkg\n");
        // The second decal library appears both in its old package and in Extra, the mark of a
        // copy, while Lib1 is found only in Extra. Each library's path is followed by the output
        // library it becomes.
        EXPECT_EQ(afterDrags, "decal_library_v4.LibPkg\n" + d1 + "\ndecal_library_v4.PcbLib\n" + d2 +
                                  "\ndecal_library_v4_2.PcbLib\nLib1.LibPkg\n" + d1 + "\ndecal_library_v4.PcbLib\n" +
                                  "Extra.LibPkg\n" + d2 + "\ndecal_library_v4_2.PcbLib\n" + lib1 +
                                  "\nLib1_Library.SchLib\n");

        // The text is cut at "Lib1.LibPkg": the part before it is the first package, where the two
        // decal libraries have changed places.
        EXPECT_EQ(afterReorder.substr(0, afterReorder.find("Lib1.LibPkg")),
                  "decal_library_v4.LibPkg\n" + d2 + "\ndecal_library_v4_2.PcbLib\n" + d1 + "\ndecal_library_v4.PcbLib\n");
        // Everything from Lib1's package on must be the same as before the reordering.
        EXPECT_EQ(afterReorder.substr(afterReorder.find("Lib1.LibPkg")), afterDrags.substr(afterDrags.find("Lib1.LibPkg")));

        // Each package in its folder, compiled into an integrated library.
        EXPECT_EQ(FilesBelow(out + "Imported Extra.LibPkg"),
                  (std::vector<std::string>{"Extra.IntLib", "Extra.LOG", "Extra.LibPkg", "Lib1_Library.SchLib",
                                            "decal_library_v4_2.PcbLib"}));
        // The package is still named after Lib1 but holds only the decal library, so no
        // Lib1_Library.SchLib is written here.
        EXPECT_EQ(FilesBelow(out + "Imported Lib1.LibPkg"),
                  (std::vector<std::string>{"Lib1.IntLib", "Lib1.LOG", "Lib1.LibPkg", "decal_library_v4.PcbLib"}));
        EXPECT_EQ(FilesBelow(out + "Imported decal_library_v4.LibPkg"),
                  (std::vector<std::string>{"decal_library_v4.IntLib", "decal_library_v4.LOG", "decal_library_v4.LibPkg",
                                            "decal_library_v4.PcbLib", "decal_library_v4_2.PcbLib"}));
        // The removed package must leave no folder.
        EXPECT_FALSE(std::filesystem::exists(out + "Imported spare.LibPkg"));
        // The fixture's TearDown only deletes the folder, so each test here releases the client,
        // the icons and the host itself, at the end of its checks.
        SetClient(nullptr);
        StopPADSOrcadDocIcons();
        if (host::CurrentHost()) host::StopHost();
    });
}

// The mapping row of a file as the page draws it: its text and the colour
// of the cell's far end.
struct TDrawnRow {
    std::string Text;
    TColor Color = clNone;
};

// Gets the two values in different ways. The text comes from calling the tree's custom draw
// handler directly with a filled-in record, the colour from painting the whole control and reading
// one pixel, so the colour is the one that reaches the screen.
TDrawnRow DrawnRow(TdxTreeList* tree, TdxTreeListNode* node) {
    TDrawnRow row;
    TdxTreeListCustomDraw draw;
    draw.Node = node;
    draw.Column = tree->Columns(0);
    // Starts with the stored text, so a row the handler leaves alone reads as its plain path.
    draw.Text = node->Strings(0);
    if (tree->OnCustomDrawCell) tree->OnCustomDrawCell(tree, draw);
    row.Text = draw.Text;
    headless::PumpMessages();
    // Taken after the pending messages are handled, so that the rectangle and the picture belong
    // to the same layout.
    const TRect r = tree->CellRect(node, tree->Columns(0));
    std::unique_ptr<TBitmap> picture(PaintControlToBitmap(tree));
    // The pixel lies 4 from the right edge at half height, away from the text at the left: a cell
    // with Right 300, Top 20 and Bottom 36 is read at (296, 28). ColorToRGB turns a system colour
    // into plain RGB, so the result can be compared with kPink.
    row.Color = static_cast<TColor>(ColorToRGB(picture->Canvas()->Pixel(r.Right - 4, (r.Top + r.Bottom) / 2)));
    return row;
}

// The background expected of a row with unmapped layers. Tests compare for this exact value, so a
// change of shade on the page has to be made here too.
constexpr TColor kPink = static_cast<TColor>(RGB(255, 200, 200));

// A real fixture board as the PADS importer analyses it: some of its PADS
// layers get no host layer, so its row is pink with their count.
TEST_F(ParapetWizard, ABoardWithUnmappedLayersIsPinkWithItsCountAndHoldsNext) {
    InChild([&] {
        const std::string board = work_ + "planes.asc";
        std::filesystem::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/pads/pcb_cam_planes_gnd_vcc_mils_v2005_2.asc",
                                   board);
        StartEverything(true);
        ClearShownMessageBoxes();
        TTestDriver driver;
        TDrawnRow row;
        bool next = true;
        int32_t unmapped = 0;
        int dialogs = 0;
        driver.QueueModal("OrCAD and PADS Import Wizard", [&](TFormDriver& f) {
            auto* form = static_cast<TImporterWizardFormPADSOrcad*>(TWinControl::FindControl(f.Window()));
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(form->AddDesignFile(board));
            ASSERT_TRUE(StepTo(f, "Current PCB and PCB Library Options"));
            // The checked cast also proves that the file was taken by the PADS importer and not by
            // another one.
            auto* pads = dynamic_cast<TPADSFile*>(form->State().FindFile(board));
            ASSERT_NE(pads, nullptr);
            // The count comes from the file itself, so the expected row text follows the fixture
            // and no number is fixed here.
            unmapped = pads->UnmappedLayerCount();
            // The board is the only file added, so the top row is its row.
            row = DrawnRow(form->TreeList_PCBMapping, form->TreeList_PCBMapping->TopNode());
            next = f.Enabled("Button_Next");
            f.SavePng("", kPictures + "mapping-unmapped.png");
            // "&Edit Mapping" shows the PADS importer's own options dialog.
            driver.QueueModal("PADS PCB ASCII File Import Options", [&](TFormDriver& d) {
                // Counts the openings, so the test can tell that the edit button led to exactly
                // one importer dialog.
                ++dialogs;
                d.Click("Button_Cancel");
            });
            f.Choose("TreeList_PCBMapping", board);
            f.Click("Button_PCBMappingEdit");
            f.Click("Button_Cancel");
        });
        // Answers a confirmation with Yes, so that a question raised by Cancel cannot hold up the
        // script. The hook is set before ShowModal, because the click comes from inside it, and is
        // taken out again once the form is gone.
        SetMessageBoxHook([](const MessageBoxRequest& r) { return r.type == mtConfirmation ? mrYes : -1; });
        TImporterWizardFormPADSOrcad* form = CreatePADSOrcadWizardForm(0);
        form->ShowModal();
        delete form;
        SetMessageBoxHook(nullptr);
        EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
        // More than one is needed for the text below, which uses the plural: a single unmapped
        // layer reads "(1 Layer Unmapped)".
        ASSERT_GT(unmapped, 1);
        EXPECT_EQ(row.Text, board + " (" + std::to_string(unmapped) + " Layers Unmapped)");
        EXPECT_EQ(row.Color, kPink);
        EXPECT_FALSE(next);
        EXPECT_EQ(dialogs, 1);
        SetClient(nullptr);
        StopPADSOrcadDocIcons();
        if (host::CurrentHost()) host::StopHost();
    });
}

// Over a stand-in PADS importer whose options dialog maps what it is told:
// a board with layer 1 unmapped reads "(1 Layer Unmapped)" on pink beside
// a mapped one, Next waits; "&Edit Mapping" asks the importer (IsValid) on
// the focused row, and only a confirmed answer takes the new mapping.
TEST_F(ParapetWizard, EditMappingAsksTheImporterAndNextWaitsUntilEveryLayerIsMapped) {
    InChild([&] {
        StartEverything(false);
        // This registry reaches the form only through the file factory given to
        // CreatePADSOrcadWizardForm below; the host's own import manager is not asked for these
        // files.
        ComPtr<parapettest::FakeRegistry> registry(new parapettest::FakeRegistry);
        parapettest::FakeController* pads = registry->Add("PADS");
        pads->takes = {{".ASC", {parapettest::Makes::PadsFile, 0}}};
        const std::string a = work_ + "a.asc", b = work_ + "b.asc";
        ClearShownMessageBoxes();
        TTestDriver driver;
        // One look at the page: both rows, the state of Next, and how often the importer has been
        // asked about the first file.
        struct Seen {
            TDrawnRow a, b;
            bool next = false;
            int asked = 0;
        };
        std::vector<Seen> seen;
        driver.QueueModal("OrCAD and PADS Import Wizard", [&](TFormDriver& f) {
            auto* form = static_cast<TImporterWizardFormPADSOrcad*>(TWinControl::FindControl(f.Window()));
            ASSERT_NE(form, nullptr);
            pads->padsLayers = {false, false, true, true};  // entry 0 is never a layer; layer 1 unmapped
            ASSERT_TRUE(form->AddDesignFile(a));
            // lastPads moves on with the next file, so the pointer to the first one is fetched
            // before the second is added. The pointer is borrowed, and the script uses it only
            // while the form is open.
            parapettest::FakePadsFile* fileA = pads->lastPads;
            // Here every entry after entry 0 is mapped, so the second board must never turn pink.
            pads->padsLayers = {false, true, true};
            ASSERT_TRUE(form->AddDesignFile(b));
            ASSERT_TRUE(StepTo(f, "Current PCB and PCB Library Options"));
            TdxTreeList* tree = form->TreeList_PCBMapping;
            // Called three times: at the start, after the cancelled dialog and after the confirmed
            // one. The checks at the end go by that order.
            auto look = [&] {
                Seen s;
                s.a = DrawnRow(tree, tree->TopNode());
                s.b = DrawnRow(tree, tree->TopNode()->GetNext());
                s.next = f.Enabled("Button_Next");
                s.asked = fileA->isValidCalls;
                seen.push_back(s);
            };
            look();
            // The dialog is cancelled: what it held is not taken.
            fileA->mended = {false, true, true, true};
            // IsValid will answer no, which stands for a cancelled dialog, even though a complete
            // mapping is waiting in mended.
            fileA->validAnswer = false;
            f.Choose("TreeList_PCBMapping", a);
            f.Click("Button_PCBMappingEdit");
            look();
            fileA->validAnswer = true;
            // The row is still focused and mended is still set; only the answer differs from the
            // first click, so the answer alone decides whether the mapping is taken.
            f.Click("Button_PCBMappingEdit");
            look();
            f.Click("Button_Cancel");
        });
        SetMessageBoxHook([](const MessageBoxRequest& r) { return r.type == mtConfirmation ? mrYes : -1; });
        // The factory refers to the local registry, so the form has to be deleted before this
        // block ends.
        TImporterWizardFormPADSOrcad* form = CreatePADSOrcadWizardForm(
            0, [&](const AnsiString& path) { return CreatePADSOrcadFile(registry.get(), path); });
        form->ShowModal();
        delete form;
        SetMessageBoxHook(nullptr);
        EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
        // Checked after the form is deleted, when each file it got from the importer must have
        // been given back.
        EXPECT_EQ(pads->held, 0) << "the wizard kept a borrowed file";
        ASSERT_EQ(seen.size(), 3u);
        // Only the last look, i = 2, comes after a confirmed dialog. So looks 0 and 1 expect the
        // suffix, the pink row and a disabled Next, and look 2 expects the plain path, another
        // colour and Next enabled.
        for (size_t i = 0; i < seen.size(); ++i) {
            const bool mapped = i == 2;
            EXPECT_EQ(seen[i].a.Text, mapped ? a : a + " (1 Layer Unmapped)") << i;
            EXPECT_EQ(seen[i].a.Color == kPink, !mapped) << i;
            EXPECT_EQ(seen[i].b.Text, b) << i;
            EXPECT_NE(seen[i].b.Color, kPink) << i;
            EXPECT_EQ(seen[i].next, mapped) << i;
            // One question for each click on the edit button: 0, 1 and 2 at the three looks, so
            // merely showing the page must not ask the importer.
            EXPECT_EQ(seen[i].asked, static_cast<int>(i)) << i;
        }
        SetClient(nullptr);
        StopPADSOrcadDocIcons();
        if (host::CurrentHost()) host::StopHost();
    });
}

TEST_F(ParapetWizard, StoredPreferencesReachThePageControlsAndTheFolderBrowserAddsFolders) {
    InChild([&] {
        // A, B and C are the folders stored or picked below. The one under cds is there so that a
        // default folder exists too, and the stored list has to win over it.
        for (const char* folder : {"A", "B", "C", "cds/tools/pspice/library"})
            std::filesystem::create_directories(root_ + folder);
        // The stored folders are relative ones: the run works in root_.
        std::filesystem::current_path(root_);
        setenv("CDSROOT", (root_ + "cds").c_str(), 1);
        StartEverything(true);
        {
            // The block ends the store's life before the preferences are started, which read these
            // values.
            TRegistryIniFile store(PADSOrcadImporterPreferenceKey());
            store.WriteString("PADSOrcadImporter", "SCHTitleBlockStyle", "ansi");
            // The stored number is in the host's internal units of 10000 to a mil: 1000000 / 10000
            // gives the "100mil" expected in the edit box.
            store.WriteString("PADSOrcadImporter", "PinToPinSpacing", "1000000");
            // The folders are stored one to a value, numbered from 0, and the grid has to show
            // them in that order.
            store.WriteString("PADSOrcadImporter", "PSpiceModelDirectory0", "A");
            store.WriteString("PADSOrcadImporter", "PSpiceModelDirectory1", "B");
        }
        // Has to follow the writing above and come before the form is created, as the controls are
        // read as soon as the form is shown.
        StartPADSOrcadImporterPreferences();
        ClearShownMessageBoxes();
        TTestDriver driver;
        std::string style, spacing, folders, added;
        int styleIndex = -1;
        std::vector<std::string> warnings;
        driver.QueueModal("OrCAD and PADS Import Wizard", [&](TFormDriver& f) {
            auto* form = static_cast<TImporterWizardFormPADSOrcad*>(TWinControl::FindControl(f.Window()));
            ASSERT_NE(form, nullptr);
            styleIndex = form->Frame_SCHSheetOption->Combo_SCHTitleBlock->ItemIndex();
            style = f.Text("Combo_SCHTitleBlock");
            spacing = f.Text("Edit_SCHSpacingCoord");
            folders = f.Command("nodes", "Grid_PSpiceLibDir");
            // Goes straight to the PSpice page; no files were added, so the script does not step
            // there through the others.
            form->Pages->SetActivePage(form->Sheets[pgPSpiceOption]);
            // The browser's answers: a folder, a folder that is not there, none.
            driver.QueueFolder("C");
            // Each answer is queued just before the click that asks for it. The first folder
            // exists below the working folder and is taken as the relative name it was given.
            f.Click("Button_PSpiceOptionAdd");
            driver.QueueFolder(root_ + "missing");
            f.Click("Button_PSpiceOptionAdd");
            driver.QueueFolderCancel();
            f.Click("Button_PSpiceOptionAdd");
            // Boxes also empties the list of shown messages, so it is called once, after all three
            // clicks.
            warnings = Boxes();
            added = f.Command("nodes", "Grid_PSpiceLibDir");
            f.Click("Button_Cancel");
        });
        TImporterWizardFormPADSOrcad* form = CreatePADSOrcadWizardForm(0);
        form->ShowModal();
        delete form;
        EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
        // Stored as "ansi" in small letters, the style still has to select the entry "ANSI",
        // second in the list.
        EXPECT_EQ(styleIndex, 1);
        EXPECT_EQ(style, "ANSI");
        EXPECT_EQ(spacing, "100mil");
        EXPECT_EQ(folders, "A\nB\n") << "the stored folders, not the default one";
        // Three clicks add one row: the missing folder and the cancelled browser leave the grid as
        // it was.
        EXPECT_EQ(added, "A\nB\nC\n");
        // The cancelled request is counted too, so each click must have opened the browser, with
        // the same caption.
        ASSERT_EQ(driver.Folders().size(), 3u);
        for (const TFolderRequest& r : driver.Folders()) EXPECT_EQ(r.Caption, "Select PSpice Library Folder");
        // The list holds exactly one message, for the missing folder; cancelling must not bring up
        // a warning.
        EXPECT_EQ(warnings, (std::vector<std::string>{"OrCAD and PADS Import Wizard: Folder path '" + root_ +
                                                      "missing' is not valid."}));
        StopPADSOrcadImporterPreferences();
        // With PARAPET_IN_PROCESS set the tests share one process, and the variable would reach
        // those that run later.
        unsetenv("CDSROOT");
        SetClient(nullptr);
        StopPADSOrcadDocIcons();
        if (host::CurrentHost()) host::StopHost();
    });
}

}  // namespace
