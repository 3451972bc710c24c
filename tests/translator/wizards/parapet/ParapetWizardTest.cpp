// The OrCAD and PADS Import Wizard headless, stepped page by page with a
// PNG of each: a Capture design and a real PADS board on the design page
// and a PADS decal library on the library page, analysed by the importers
// that own them, grouped into projects and imported, each project into its
// folder with its log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "HostApi.h"
#include "OutputLibraryFrame.h"
#include "ParapetWizardFixture.h"
#include "PADSOrcadDocIcons.h"
#include "PADSOrcadFiles.h"
#include "PADSOrcadWizardForm.h"
#include "QuorinProgram.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"
#include "TestDriver.h"
#include "WinMessageBox.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

namespace {

using namespace parapetwizard;

// Runs the real wizard form by script. Each test queues a handler on TTestDriver for the form's
// caption and then calls ShowModal; the handler acts on the active page, records its name and
// steps on until it closes the form. What the handler gathered, and the files on disk, are checked
// after ShowModal returns. Here the full route is taken with both kinds of design and library, and
// the documents written are compared with those of the program's import command.
TEST_F(ParapetWizard, DesignsBoardAndLibrariesRunThroughEveryPageAndWriteWhatTheImportersOwnRoadsWrite) {
    InChild([&] {
        StartEverything(true);
        // Boxes() is compared with an exact list on the design page, so messages left over from
        // starting up would break that check.
        ClearShownMessageBoxes();
        TTestDriver driver;
        std::vector<std::string> visited;
        // Has to be queued before ShowModal, which does not return until the form closes. The
        // handler runs inside that call and fills visited by reference.
        driver.QueueModal("OrCAD and PADS Import Wizard", [&](TFormDriver& f) {
            auto* form = static_cast<TImporterWizardFormPADSOrcad*>(TWinControl::FindControl(f.Window()));
            ASSERT_NE(form, nullptr);
            // Bounds the walk, so a wizard that stopped moving forward ends the script instead of
            // repeating a page for ever.
            for (int guard = 0; guard < 20; ++guard) {
                const std::string sheet(form->Pages->ActivePage()->Name());
                visited.push_back(sheet);
                // The name was pushed just before, so the pictures are numbered from 1 in visiting
                // order, starting with 1-Sheet_Start.png.
                f.SavePng("", kPictures + std::to_string(visited.size()) + "-" + sheet + ".png");
                if (sheet == "Sheet_Design") {
                    EXPECT_TRUE(form->AddDesignFile(work_ + "Amp.DSN"));
                    EXPECT_TRUE(form->AddDesignFile(work_ + "carrier.asc"));
                    EXPECT_FALSE(form->AddLibraryFile(work_ + "carrier.asc"));
                    // Exactly one box: the two accepted designs showed none, and the refusal of
                    // carrier.asc names the path as it was passed.
                    EXPECT_EQ(Boxes(), (std::vector<std::string>{"OrCAD and PADS Import Wizard: File '" + work_ +
                                                                 "carrier.asc' has already been added."}));
                }
                if (sheet == "Sheet_Library") {
                    EXPECT_TRUE(form->AddLibraryFile(work_ + "Lib1.OLB"));
                    EXPECT_TRUE(form->AddLibraryFile(work_ + "decal_library_v4.d"));
                }
                if (sheet == "Sheet_Project") {
                    // Both designs come from work_, so their common folder is preset.
                    EXPECT_EQ(f.Text("DirEdit_ProjectDir"), work_);
                    // Position 0 means that the tree starts with this project; a find that merely
                    // succeeded would not show that.
                    EXPECT_EQ(f.Command("nodes", "TreeList_Project").find("Amp.PrjPcb\n"), 0u)
                        << f.Command("nodes", "TreeList_Project");
                }
                if (sheet == "Sheet_IntLib") {
                    // Libraries from one folder preset it; as one PCB
                    // project they all go into "Libraries", without menu.
                    EXPECT_EQ(f.Text("DirEdit_LibraryDir"), work_);
                    // Each source path is followed by the document it will become: the .d file
                    // gives a PcbLib of the same name, the .OLB a SchLib with _Library added.
                    EXPECT_EQ(f.Command("nodes", "TreeList_Library"),
                              "Libraries.PrjPcb\n" + work_ + "decal_library_v4.d\ndecal_library_v4.PcbLib\n" + work_ +
                                  "Lib1.OLB\nLib1_Library.SchLib\n");
                    EXPECT_FALSE(f.Visible("Frame_OutputLibrary.Panel_IntLibCommands"));
                    EXPECT_EQ(form->Frame_OutputLibrary->TreeList_Library->PopupMenu(), nullptr);
                }
                // The decal library has layers to map as well, so it is listed beside the board.
                // Neither row carries an "Unmapped" note, which is why Next can be enabled here
                // without any mapping by hand.
                if (sheet == "Sheet_PCBMapping")
                    EXPECT_EQ(f.Command("nodes", "TreeList_PCBMapping"),
                              work_ + "carrier.asc\n" + work_ + "decal_library_v4.d\n");
                if (sheet == "Sheet_Finish") {
                    EXPECT_TRUE(f.Enabled("Button_Finish"));
                    f.Click("Button_Finish");
                    // Leaves the script, since the click closes the form and there is no page left
                    // to step to.
                    return;
                }
                if (!f.Enabled("Button_Next")) {
                    ADD_FAILURE() << "Next is disabled on " << sheet;
                    // The form is still modal at this point. Without a result ShowModal would not
                    // return, and the test would hang instead of reporting the failure above.
                    f.SetModalResult(2);
                    return;
                }
                f.Step();
            }
        });
        // The argument decides whether the welcome page is shown: with 1 the walk begins on
        // Sheet_Start, with 0, as in the other tests, on Sheet_Design.
        TImporterWizardFormPADSOrcad* form = CreatePADSOrcadWizardForm(1);
        form->ShowModal();
        // The text and the log list are copied because both belong to the form, which is deleted
        // before they are checked.
        const AnsiString finishText = form->Label_FinishText->Caption();
        TStringList logs;
        logs.Assign(form->LogFiles);
        delete form;
        // The message part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
        // Only the PSpice page may be passed over.
        std::vector<std::string> expected{"Sheet_Start",      "Sheet_Design",     "Sheet_Library",
                                          "Sheet_Report",     "Sheet_SCHCommonOption", "Sheet_SCHSheetOption",
                                          "Sheet_PADSOption", "Sheet_PCBOption",  "Sheet_PCBMapping",
                                          "Sheet_IntLibOption", "Sheet_Project",  "Sheet_IntLib",
                                          "Sheet_Finish"};
        std::vector<std::string> seen = visited;
        // Whether this page appears depends on the analysed files needing models, so it is taken
        // out before comparing. The analysis and output pages are not expected either: the script
        // reads the page only after a step has returned, and by then the wizard has moved past
        // them.
        seen.erase(std::remove(seen.begin(), seen.end(), "Sheet_PSpiceOption"), seen.end());
        EXPECT_EQ(seen, expected);
        const std::string extension(HostDefaultExtension("PCBPROJECT"));
        // Three folders for four files: each design has its own project, while the two libraries
        // share "Libraries".
        for (const char* name : {"Amp", "carrier", "Libraries"}) {
            const std::string folder = work_ + "Imported " + name + "." + extension + "/";
            EXPECT_TRUE(std::filesystem::exists(folder + name + ".LOG")) << folder;
        }
        // The real board's messages are errors and warnings.
        EXPECT_EQ(finishText,
                  "You have completed the wizard. Warnings and Errors were generated.\r\rClick Finish to close it and "
                  "review the log file(s).");
        ASSERT_GE(logs.Count(), 1);
        EXPECT_TRUE(logs.IndexOf(work_ + "Imported carrier." + extension + "/carrier.LOG") >= 0) << logs.Text();
        // Finish opened and showed the logs with errors or warnings, no other.
        int shown = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(work_)) {
            if (e.path().extension() != ".LOG") continue;
            const std::string path = e.path().string();
            IServerDocument* raw = nullptr;
            ASSERT_EQ(GetClient()->GetDocumentByPath(AnsiToWide(path), raw), S_OK);
            // Takes over the reference the call handed out, so it is released once. The pointer
            // may be null for a log that is not open, which the next line allows for.
            ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
            const bool open = document && host::CurrentHost()->IsDocumentShown(document.get());
            // Checked in both directions: a listed log must be shown, and one that is not listed
            // must stay closed.
            EXPECT_EQ(open, logs.IndexOf(path) >= 0) << path;
            shown += open ? 1 : 0;
        }
        // The loop sees only logs found on disk below work_. Equal counts also rule out a listed
        // log that does not exist there.
        EXPECT_EQ(shown, logs.Count());

        // Every document equals what the importer that owns the file writes
        // for it on its own road, with the same (default) options.
        const std::string install = std::string(QUORIN_SYSTEM_DIR) + "/../";
        // A folder of its own, so the second import cannot overwrite the wizard's documents, which
        // are still to be compared.
        const std::string road = root_ + "road/";
        std::filesystem::create_directories(road);
        const auto imported = quorintest::RunQuorinProgram(
            install, root_,
            {"import", work_ + "Amp.DSN", work_ + "carrier.asc", work_ + "Lib1.OLB", work_ + "decal_library_v4.d",
             "--out", road});
        ASSERT_EQ(imported.exitCode, 0) << imported.out << imported.err;
        const std::string lib = "Imported Libraries." + extension + "/";
        // The design paths are the same on both sides. The library paths differ, because the
        // import command gives each library its own project, such as "Imported Lib1", where the
        // wizard puts both into "Imported Libraries".
        const struct {
            std::string wizard, own;
        } documents[] = {
            {"Imported Amp." + extension + "/Main.SchDoc", "Imported Amp." + extension + "/Main.SchDoc"},
            {"Imported Amp." + extension + "/Top.SchDoc", "Imported Amp." + extension + "/Top.SchDoc"},
            {"Imported Amp." + extension + "/Amp_Library.SchLib", "Imported Amp." + extension + "/Amp_Library.SchLib"},
            {"Imported carrier." + extension + "/carrier.PcbDoc", "Imported carrier." + extension + "/carrier.PcbDoc"},
            {lib + "Lib1_Library.SchLib", "Imported Lib1." + extension + "/Lib1_Library.SchLib"},
            {lib + "decal_library_v4.PcbLib",
             "Imported decal_library_v4." + extension + "/decal_library_v4.PcbLib"},
        };
        for (const auto& d : documents) {
            const auto mine = quorintest::RunQuorinProgram(install, root_, {"dump", work_ + d.wizard});
            const auto theirs = quorintest::RunQuorinProgram(install, root_, {"dump", road + d.own});
            ASSERT_EQ(mine.exitCode, 0) << d.wizard << ": " << mine.err;
            ASSERT_EQ(theirs.exitCode, 0) << d.own << ": " << theirs.err;
            // Two empty dumps would compare as equal, so a minimum size makes sure there is
            // content to compare.
            EXPECT_GT(mine.out.size(), 200u) << d.wizard;
            // The two copies lie in different folders, so each dump is compared without the parts
            // that depend on its own path.
            EXPECT_EQ(DumpWithoutPlace(mine.out, work_ + d.wizard), DumpWithoutPlace(theirs.out, road + d.own)) << d.wizard;
        }
        SetClient(nullptr);
        StopPADSOrcadDocIcons();
        if (host::CurrentHost()) host::StopHost();
    });
}

// Two boards and nothing else: the schematic and library pages have no file to apply to, and with
// no common source folder the project page has to hold Next back until an existing folder is
// given.
TEST_F(ParapetWizard, BoardsFromTwoFoldersSkipTheSchematicAndLibraryPagesAndWaitForAnOutputFolder) {
    InChild([&] {
        std::filesystem::create_directories(work_ + "other");
        // The content is the same, so the second board imports just like the first; only its name
        // and folder differ, giving a second project and a second source folder.
        std::filesystem::copy_file(work_ + "carrier.asc", work_ + "other/second.asc");
        const std::string out = root_ + "out/";
        std::filesystem::create_directories(out);
        StartEverything();
        ClearShownMessageBoxes();
        TTestDriver driver;
        std::vector<std::string> visited;
        driver.QueueModal("OrCAD and PADS Import Wizard", [&](TFormDriver& f) {
            auto* form = static_cast<TImporterWizardFormPADSOrcad*>(TWinControl::FindControl(f.Window()));
            ASSERT_NE(form, nullptr);
            for (int guard = 0; guard < 20; ++guard) {
                const std::string sheet(form->Pages->ActivePage()->Name());
                visited.push_back(sheet);
                if (sheet == "Sheet_Design") {
                    EXPECT_TRUE(form->AddDesignFile(work_ + "carrier.asc"));
                    EXPECT_TRUE(form->AddDesignFile(work_ + "other/second.asc"));
                }
                if (sheet == "Sheet_Library") EXPECT_TRUE(f.Enabled("Button_Next")) << "designs are listed";
                if (sheet == "Sheet_Project") {
                    EXPECT_EQ(f.Text("DirEdit_ProjectDir"), "") << "designs from two folders";
                    EXPECT_FALSE(f.Enabled("Button_Next"));
                    // Back, answered No: the page stays.
                    SetMessageBoxHook([](const MessageBoxRequest& r) { return r.type == mtConfirmation ? mrNo : -1; });
                    f.Step("Button_Back");
                    SetMessageBoxHook(nullptr);
                    // Because the page stays, the script can go on from here, and Sheet_Project
                    // appears only once in visited.
                    EXPECT_EQ(std::string(form->Pages->ActivePage()->Name()), "Sheet_Project");
                    // A folder that does not exist is no better than an empty one. Next has to
                    // follow each change of the text, as the page is not left in between.
                    f.SetText("DirEdit_ProjectDir", root_ + "missing/");
                    EXPECT_FALSE(f.Enabled("Button_Next"));
                    f.SetText("DirEdit_ProjectDir", out);
                    EXPECT_TRUE(f.Enabled("Button_Next"));
                }
                if (sheet == "Sheet_Finish") {
                    f.Click("Button_Finish");
                    return;
                }
                if (!f.Enabled("Button_Next")) {
                    ADD_FAILURE() << "Next is disabled on " << sheet;
                    f.SetModalResult(2);
                    return;
                }
                f.Step();
            }
        });
        TImporterWizardFormPADSOrcad* form = CreatePADSOrcadWizardForm(0);
        form->ShowModal();
        delete form;
        EXPECT_EQ(visited, (std::vector<std::string>{"Sheet_Design", "Sheet_Library", "Sheet_Report", "Sheet_PADSOption",
                                                     "Sheet_PCBOption", "Sheet_PCBMapping", "Sheet_Project",
                                                     "Sheet_Finish"}));
        const AnsiString extension = HostDefaultExtension("PCBPROJECT");
        EXPECT_TRUE(std::filesystem::exists(out + "Imported carrier." + extension + "/carrier.PcbDoc"));
        EXPECT_TRUE(std::filesystem::exists(out + "Imported second." + extension + "/second.LOG"));
        // The chosen folder replaces the source folder for output, so no project folder may appear
        // in work_.
        EXPECT_FALSE(std::filesystem::exists(work_ + "Imported carrier." + extension)) << "nothing beside the sources";
        SetClient(nullptr);
        StopPADSOrcadDocIcons();
        if (host::CurrentHost()) host::StopHost();
    });
}

// Works the project page's popup menu with two schematic designs and one board, then cancels, so
// nothing is imported. The tree is dumped after each command and the dumps are checked once the
// form is closed.
TEST_F(ParapetWizard, TheProjectMenuOffersOnlyTheDesignsAProjectMayTake) {
    InChild([&] {
        std::filesystem::copy_file(work_ + "design.DSN", work_ + "filter.DSN");
        StartEverything();
        ClearShownMessageBoxes();
        TTestDriver driver;
        std::string offered, afterAdd, afterCreate, afterRemove;
        driver.QueueModal("OrCAD and PADS Import Wizard", [&](TFormDriver& f) {
            auto* form = static_cast<TImporterWizardFormPADSOrcad*>(TWinControl::FindControl(f.Window()));
            ASSERT_NE(form, nullptr);
            for (const char* d : {"design.DSN", "filter.DSN", "carrier.asc"}) EXPECT_TRUE(form->AddDesignFile(work_ + d));
            // Stops at the page by its caption, or after 20 steps. The assertion that follows
            // tells the two endings apart, as the menu commands would make no sense on another
            // page.
            for (int guard = 0; guard < 20 && f.Text("CaptionLabel") != "Output PCB Projects"; ++guard) f.Step();
            ASSERT_EQ(f.Text("CaptionLabel"), "Output PCB Projects");
            f.Choose("TreeList_Project", "design.PrjPcb");
            // The chooser's handler and the menu choice both have to be queued before the click
            // below, which returns only when the chooser has closed.
            driver.QueueModal("TSelectFilesForm", [&](TFormDriver& chooser) {
                EXPECT_EQ(chooser.Text(), "Choose OrCAD and PADS Files");
                offered = chooser.Command("nodes", "Grid_Files");
                chooser.Choose("Grid_Files", work_ + "carrier.asc");
                chooser.Click("Button_Ok");
            });
            driver.QueuePopupChoice("Add Designs to Project");
            f.Click("Button_ProjectMenu");
            afterAdd = f.Command("nodes", "TreeList_Project");
            driver.QueueModal("TProjectNameForm", [&](TFormDriver& d) {
                d.SetText("Edit_Project", "Mine");
                d.Click("Button_Ok");
            });
            driver.QueuePopupChoice("Create Project");
            f.Click("Button_ProjectMenu");
            afterCreate = f.Command("nodes", "TreeList_Project");
            // Removal works on the selection, so filter.PrjPcb is chosen first; Mine.PrjPcb must
            // outlast the command.
            f.Choose("TreeList_Project", "filter.PrjPcb");
            driver.QueuePopupChoice("Remove Selected Projects");
            f.Click("Button_ProjectMenu");
            afterRemove = f.Command("nodes", "TreeList_Project");
            f.Click("Button_Cancel");
        });
        TImporterWizardFormPADSOrcad* form = CreatePADSOrcadWizardForm(0);
        form->ShowModal();
        delete form;
        EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
        // design.PrjPcb holds its design: the other design may not join it,
        // the board (in a project of its own) may.
        EXPECT_EQ(offered, work_ + "carrier.asc\n");
        const std::string carrier = work_ + "carrier.asc";
        auto count = [](const std::string& text, const std::string& what) {
            size_t n = 0;
            for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
            return n;
        };
        // Once under its own project and once under design.PrjPcb: adding a board to a project
        // does not take it away from the one it was in.
        EXPECT_EQ(count(afterAdd, carrier), 2u) << afterAdd;
        // Only "Mine" was typed, so the extension is added by the wizard.
        EXPECT_NE(afterCreate.find("Mine.PrjPcb"), std::string::npos) << afterCreate;
        EXPECT_EQ(afterRemove.find("filter.PrjPcb"), std::string::npos) << afterRemove;
        EXPECT_NE(afterRemove.find("Mine.PrjPcb"), std::string::npos) << afterRemove;
        SetClient(nullptr);
        StopPADSOrcadDocIcons();
        if (host::CurrentHost()) host::StopHost();
    });
}

}  // namespace
