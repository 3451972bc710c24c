// The CADSTAR import wizard driven headless as a user would, in a host
// started by this program: every page of a run (a PNG of each, no control
// cut off or covered), the documents it writes against what `quorin import`
// writes for the same file (read back by `quorin dump`), the parts library
// road, the page rules and files it refuses or cannot read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "CorbelTestSupport.h"
#include "CsImporterController.h"
#include "CsLayerMappingFrame.h"
#include "CsOutputLibraryFrame.h"
#include "CsWizardForm.h"
#include "LayoutFaults.h"
#include "TestDriver.h"
#include "WinHeadless.h"
#include "WinMessageBox.h"
#include "XPExtEdits.h"
#include "XPTabs.h"
#include "dxTL.h"

namespace {

using namespace corbeltest;
namespace fs = std::filesystem;

const std::string kPictures = QUORIN_BINARY_DIR "/test-output/corbel-wizard/";

// The caption and text of every box shown since the last call.
std::vector<std::string> TakeShownBoxes() {
    std::vector<std::string> boxes;
    for (const ShownMessageBox& b : ShownMessageBoxes()) boxes.push_back(b.request.caption + ": " + b.request.text);
    ClearShownMessageBoxes();
    return boxes;
}

// Answers every confirmation with No while it lives.
class TAnswerNo {
public:
    TAnswerNo() : previous_(SetMessageBoxHook([](const MessageBoxRequest& r) { return r.type == mtConfirmation ? mrNo : -1; })) {}
    ~TAnswerNo() { SetMessageBoxHook(previous_); }

private:
    MessageBoxHook previous_;
};

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> entries;
    if (!fs::is_directory(folder)) return entries;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("~$", 0) != 0) entries.push_back(name);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A layout whose file cannot be opened at all, as a locked or vanished file.
class TFailingArchive : public TPcbDesignArchive {
public:
    using TPcbDesignArchive::TPcbDesignArchive;
    void Analyze(IHandler_Status*) override { throw Exception("the archive cannot be opened"); }
    void Import(IHandler_Status*, ILogSection*, const AnsiString&, IProject*) override {
        throw Exception("the archive cannot be opened");
    }
};

class CorbelWizard : public CorbelInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        StartHost();
        StartCorbelObjectManager();
        fs::create_directories(kPictures);
        ClearShownMessageBoxes();
    }
    void TearDown() override {
        StopCorbelObjectManager();
        CorbelInstall::TearDown();
    }
    std::string Copy(const std::string& fixture, const std::string& as = std::string()) {
        return WorkCopy(Fixture(fixture), as);
    }
    std::string Dump(const std::string& document) {
        const Outcome dump = Quorin({"dump", document});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        return dump.out;
    }
    std::unique_ptr<TImporterWizardFormCadstar> Form(int32_t mode) {
        return std::unique_ptr<TImporterWizardFormCadstar>(CreateCadstarWizardForm(mode));
    }
    // Steps on with Next until the page of that caption (or a page whose
    // Next is off), answering the output folder when the output page shows.
    static void StepTo(TFormDriver& f, const std::string& caption, const std::string& outputFolder = std::string()) {
        for (int guard = 0; guard < 12 && f.Text("CaptionLabel") != caption; ++guard) {
            if (f.Text("CaptionLabel") == "Output Projects" && !outputFolder.empty())
                f.SetText("Frame_OutputLibrary.DirEdit_IntLib", outputFolder);
            if (!f.Enabled("Button_Next")) break;
            f.Step();
        }
        EXPECT_EQ(f.Text("CaptionLabel"), caption);
    }
};

TEST_F(CorbelWizard, EveryPageOfALayoutRunWritesWhatQuorinImportWrites) {
    const std::string layout = Copy("layout_components_nets.cpa", "board.cpa");
    const std::string out = work_ + "wizard/";
    fs::create_directories(out);
    auto form = Form(1);
    TTestDriver driver;
    std::vector<std::string> captions, faults;
    int step = 0;
    auto png = [&](TFormDriver& f) {
        f.SavePng("", kPictures + "run-" + std::to_string(++step) + ".png");
        const std::string caption = f.Text("CaptionLabel");
        captions.push_back(caption);
        for (const std::string& fault : quorintest::LayoutFaults(form.get())) faults.push_back(caption + ": " + fault);
    };
    driver.QueueModal("TImporterWizardFormCadstar", [&](TFormDriver& f) {
        EXPECT_EQ(f.Text(""), "CADSTAR Import Wizard");
        EXPECT_EQ(f.Text("Label_StartTitle"), "CADSTAR Import Wizard");
        EXPECT_FALSE(f.Visible("CaptionPanel"));
        EXPECT_FALSE(f.Enabled("Button_Back"));
        png(f);
        f.Step();
        // Designs are optional, yet the Welcome page is not reached again.
        EXPECT_TRUE(f.Enabled("Button_Next"));
        EXPECT_FALSE(f.Enabled("Button_Back"));
        driver.QueueFileDialog({layout});
        f.Click("Button_DesignAdd");
        EXPECT_EQ(f.Command("nodes", "Grid_Design"), layout + "\n");
        png(f);
        f.Step();
        EXPECT_TRUE(f.Enabled("Button_Next"));
        png(f);
        f.Step();  // the analysis runs and moves on by itself
        EXPECT_EQ(f.Text("CaptionLabel"), "Reporting Options");
        for (const char* button : {"Button_Back", "Button_Next", "Button_Cancel"}) EXPECT_TRUE(f.Enabled(button)) << button;
        png(f);
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Current Layer Mappings");
        EXPECT_EQ(f.Text("fLayerMappingFrame.Label_UnmappedLayers"), "All layers are mapped.");
        png(f);
        f.Step();
        EXPECT_EQ(f.Text("CaptionLabel"), "Output Projects");
        EXPECT_EQ(f.Command("nodes", "Grid_IntLib"), "board.PrjPcb\n" + layout + "\nboard.PcbDoc\n");
        EXPECT_EQ(f.Text("Frame_OutputLibrary.DirEdit_IntLib"), work_);
        f.SetText("Frame_OutputLibrary.DirEdit_IntLib", work_ + "nowhere");
        EXPECT_FALSE(f.Enabled("Button_Next"));
        f.SetText("Frame_OutputLibrary.DirEdit_IntLib", out);
        EXPECT_TRUE(f.Enabled("Button_Next"));
        png(f);
        f.Step();  // the import runs and moves on to the finish
        EXPECT_EQ(f.Text("CaptionLabel"), "Finish");
        EXPECT_FALSE(f.Visible("CaptionPanel"));
        EXPECT_TRUE(f.Enabled("Button_Finish"));
        for (const char* button : {"Button_Back", "Button_Next", "Button_Cancel"}) EXPECT_FALSE(f.Enabled(button)) << button;
        png(f);
        f.Click("Button_Finish");
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(driver.PendingModalScripts(), 0);
    EXPECT_EQ(captions, (std::vector<std::string>{"Welcome", "Importing CADSTAR Design Files", "Importing CADSTAR Library Files",
                                                  "Reporting Options", "Current Layer Mappings", "Output Projects", "Finish"}));
    EXPECT_TRUE(faults.empty()) << faults.front();
    for (int i = 1; i <= step; ++i) EXPECT_GT(fs::file_size(kPictures + "run-" + std::to_string(i) + ".png"), 1000u);

    const std::string folder = out + "Imported board.PrjPcb/";
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"board.LOG", "board.PcbDoc", "board.PrjPcb"}));
    EXPECT_TRUE(Contains(ReadFile(folder + "board.PrjPcb"), "board.PcbDoc"));
    const Outcome import = Quorin({"import", layout, "--out", work_ + "command/"});
    ASSERT_EQ(import.exitCode, 0) << import.out << import.err;
    // The same document but for the path in its first line.
    auto body = [](const std::string& dump) { return dump.substr(dump.find('\n') + 1); };
    const std::string byWizard = body(Dump(folder + "board.PcbDoc"));
    EXPECT_FALSE(LinesWith(byWizard, "Component #").empty()) << byWizard;
    EXPECT_EQ(byWizard, body(Dump(work_ + "command/Imported board.PrjPcb/board.PcbDoc")));
    // Events are left out of the log unless asked for.
    EXPECT_FALSE(Contains(ReadFile(folder + "board.LOG"), "Event   :")) << ReadFile(folder + "board.LOG");
}

TEST_F(CorbelWizard, ModeZeroStartsOnTheDesignPageAndASecondRunGoesBesideTheFirst) {
    const std::string layout = Copy("layout_dimensions.cpa");
    std::vector<std::string> faults;
    for (int run = 0; run < 2; ++run) {
        auto form = Form(0);
        ASSERT_TRUE(form->AddDesignFile(layout));
        TTestDriver driver;
        driver.QueueModal("", [&](TFormDriver& f) {
            EXPECT_FALSE(f.Exists("Sheet_Start"));
            EXPECT_TRUE(f.Visible("CaptionPanel"));
            EXPECT_EQ(f.Text("CaptionLabel"), "Importing CADSTAR Design Files");
            // A picture of every page of the first run.
            for (int page = 1; run == 0 && page < 10; ++page) {
                f.SavePng("", kPictures + "mode0-" + std::to_string(page) + ".png");
                for (const std::string& fault : quorintest::LayoutFaults(form.get()))
                    faults.push_back(std::string(f.Text("CaptionLabel")) + ": " + fault);
                if (f.Text("CaptionLabel") == "Finish") break;
                if (f.Text("CaptionLabel") == "Output Projects") f.SetText("Frame_OutputLibrary.DirEdit_IntLib", work_);
                f.Step();
            }
            StepTo(f, "Finish", work_);
            f.Click("Button_Finish");
        });
        EXPECT_EQ(form->ShowModal(), mrOk);
        EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    }
    EXPECT_TRUE(faults.empty()) << faults.front();
    // Nothing of the first run is written over.
    EXPECT_TRUE(Exists(work_ + "Imported layout_dimensions.PrjPcb/layout_dimensions.PcbDoc"));
    EXPECT_TRUE(Exists(work_ + "Imported (1) layout_dimensions.PrjPcb/layout_dimensions.PcbDoc"));
    EXPECT_EQ(Entries(work_), (std::vector<std::string>{"Imported (1) layout_dimensions.PrjPcb",
                                                        "Imported layout_dimensions.PrjPcb", "layout_dimensions.cpa"}));
}

TEST_F(CorbelWizard, APartsLibraryWithItsArchivesBecomesTheLibrariesProject) {
    // One part whose pins are named, on the archives' footprint.
    const std::string parts = work_ + "gates.lib";
    WriteFile(parts, "#\n# FORMAT 32\n#\n.PAIR (FP1) ;Two gates\n*STM U\n*PNM 1=A 3=C\nFP1\nRES\n1.1!T 2.2!N\nRES\n"
                     "3.1!Q 4.2!X\n.END\n");
    const std::string symbols = Copy("parts_road_symbols.csa"),
                      footprints = Copy("parts_road_footprints.cpa");
    const std::string out = work_ + "out/";
    fs::create_directories(out);
    auto form = Form(0);
    TTestDriver driver;
    std::string tree;
    driver.QueueModal("", [&](TFormDriver& f) {
        f.Step();
        EXPECT_FALSE(f.Enabled("Button_Next"));
        driver.QueueFileDialog({parts, symbols, footprints});
        f.Click("Button_LibraryAdd");
        EXPECT_EQ(f.Command("nodes", "Grid_Library"), parts + "\n" + footprints + "\n" + symbols + "\n");
        StepTo(f, "Output Projects");
        // The symbol archive reaches the output only through the parts library.
        tree = f.Command("nodes", "Grid_IntLib");
        StepTo(f, "Finish", out);
        f.Click("Button_Finish");
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(tree, "Libraries.PrjPcb\n" + parts + "\ngates.SchLib\n" + footprints + "\nparts_road_footprints.PcbLib\n");
    const std::string folder = out + "Imported Libraries.PrjPcb/";
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"Libraries.LOG", "Libraries.PrjPcb", "gates.SchLib",
                                                         "parts_road_footprints.PcbLib"}));
    const std::string project = ReadFile(folder + "Libraries.PrjPcb");
    for (const char* document : {"gates.SchLib", "parts_road_footprints.PcbLib", "Libraries.LOG"})
        EXPECT_TRUE(Contains(project, document)) << document << "\n" << project;
    const std::string library = Dump(folder + "gates.SchLib");
    EXPECT_TRUE(Contains(library, "LibReference=\"PAIR\"")) << library;
    // The footprint's pad takes the pin name of the part that uses it.
    const std::vector<std::string> pads = LinesWith(Dump(folder + "parts_road_footprints.PcbLib"), "Pad #");
    ASSERT_EQ(pads.size(), 1u);
    EXPECT_TRUE(Contains(pads[0], "Name=\"A\"")) << pads[0];
}

TEST_F(CorbelWizard, ThePageRulesFollowTheListedFiles) {
    const std::string design = Copy("sch_design.csa"), library = Copy("sch_library.csa"), text = Copy("parts.lib", "notes.txt");
    const std::string layout = Copy("layout_dimensions.cpa");
    std::string deepFolder = work_;
    while (deepFolder.size() < 260) deepFolder += "a_rather_long_folder_name/";
    fs::create_directories(deepFolder);
    const std::string deep = deepFolder + "symbols.csa";
    fs::copy_file(Fixture("sch_library.csa"), deep);
    auto form = Form(0);
    TTestDriver driver;
    std::vector<std::string> pages, boxes;
    driver.QueueModal("", [&](TFormDriver& f) {
        // One dialog selection: the design listed, the other two named in one box.
        driver.QueueFileDialog({design, library, text});
        f.Click("Button_DesignAdd");
        EXPECT_EQ(f.Command("nodes", "Grid_Design"), design + "\n");
        boxes = TakeShownBoxes();
        // A path listed already, in other letter case, changes nothing and shows nothing.
        std::string upper = design;
        std::transform(upper.begin() + upper.rfind('/'), upper.end(), upper.begin() + upper.rfind('/'), ::toupper);
        driver.QueueFileDialog({upper});
        f.Click("Button_DesignAdd");
        EXPECT_EQ(f.Command("nodes", "Grid_Design"), design + "\n");
        EXPECT_TRUE(TakeShownBoxes().empty());
        // Files dropped on the library page go to its list; on another page nowhere.
        f.Step();
        const std::string dropped[] = {library, deep};
        headless::DropFiles(form->Handle(), 100, 100, dropped, 2);
        headless::PumpMessages();
        // A path longer than 255 characters is taken whole.
        EXPECT_EQ(f.Command("nodes", "Grid_Library"), deep + "\n" + library + "\n");
        // Only schematic files: the mapping page is skipped both ways.
        f.Step();
        pages.push_back(f.Text("CaptionLabel"));
        const std::string late[] = {layout};
        headless::DropFiles(form->Handle(), 100, 100, late, 1);
        headless::PumpMessages();
        EXPECT_EQ(form->FindFile(layout), nullptr);
        f.Step();
        pages.push_back(f.Text("CaptionLabel"));
        {
            TAnswerNo no;
            f.Click("Button_Back");
        }
        pages.push_back(f.Text("CaptionLabel"));
        f.Click("Button_Back");
        pages.push_back(f.Text("CaptionLabel"));
        // Back from the reporting page lands on the library page.
        f.Click("Button_Back");
        pages.push_back(f.Text("CaptionLabel"));
        f.Click("Button_Cancel");
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "CADSTAR Import Wizard: The following files are not archived CADSTAR PCB layout or Schematic "
                         "design files:\r\n" + library + "\r\n" + text +
                         "\r\n\r\nPlease add an archived CADSTAR PCB layout (.cpa) or Schematic design (.csa) file"});
    EXPECT_EQ(pages, (std::vector<std::string>{"Reporting Options", "Output Projects", "Output Projects",
                                               "Reporting Options", "Importing CADSTAR Library Files"}));
    // The No kept the page and asked once; the Yes asked again.
    EXPECT_EQ(TakeShownBoxes(), (std::vector<std::string>(2, "Confirm: Project settings, including output directory "
                                                             "path, will be reset.\r\nDo you wish to continue?")));
    // On the library page a design archive is refused, as a library archive on the design page.
    EXPECT_FALSE(form->AddLibraryFile(layout));
    EXPECT_FALSE(form->AddDesignFile(library));
}

TEST_F(CorbelWizard, AFileThatCannotBeReadIsNamedAndTheOthersImportWithTheirEvents) {
    const std::string good = Copy("layout_dimensions.cpa"), bad = Copy("truncated.cpa");
    const std::string out = work_ + "out/";
    fs::create_directories(out);
    auto form = Form(1);
    ASSERT_TRUE(form->AddDesignFile(good));
    ASSERT_TRUE(form->AddDesignFile(bad));
    const std::string broken = Copy("layout_dimensions.cpa", "broken.cpa");
    ASSERT_TRUE(form->AddFileObject(std::make_unique<TFailingArchive>(broken)));
    TTestDriver driver;
    driver.QueueModal("", [&](TFormDriver& f) {
        StepTo(f, "Reporting Options");
        EXPECT_EQ(f.Text("CheckBox_LogEvents"), "Log All E&vents");
        f.Click("CheckBox_LogEvents");
        StepTo(f, "Finish", out);
        f.Click("Button_Finish");
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    ASSERT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_TRUE(Exists(out + "Imported layout_dimensions.PrjPcb/layout_dimensions.PcbDoc"));
    const std::string log = ReadFile(out + "Imported layout_dimensions.PrjPcb/layout_dimensions.LOG");
    EXPECT_TRUE(Contains(log, "Document - " + good)) << log;
    EXPECT_TRUE(Contains(log, "Event   : Imported " + good)) << log;
    // The cut archive keeps what could be read, and its log says what could not.
    const std::string cutLog = ReadFile(out + "Imported truncated.PrjPcb/truncated.LOG");
    EXPECT_TRUE(Contains(cutLog, "Warning")) << cutLog;
    // The file that failed is named once, and its project's log says why.
    EXPECT_EQ(TakeShownBoxes(), std::vector<std::string>{"CADSTAR Import Wizard: These files could not be analysed:\r\n" +
                                                         broken + ": the archive cannot be opened\r\n"});
    const std::string brokenLog = ReadFile(out + "Imported broken.PrjPcb/broken.LOG");
    EXPECT_TRUE(Contains(brokenLog, "The import of " + broken + " failed: the archive cannot be opened")) << brokenLog;
    // Nothing lands outside the chosen folder.
    EXPECT_EQ(Entries(work_), (std::vector<std::string>{"broken.cpa", "layout_dimensions.cpa", "out", "truncated.cpa"}));
}

}  // namespace
