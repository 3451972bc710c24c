// Palisade as its clients see it: loaded by name from a host's System folder,
// with the fixture loaders beside it (or not), its controller asked about
// files, its importer files analysed and imported into a host project, the
// direct import of the host's test mode, the import into a folder, and the
// preferences it loads and saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "DynLib.h"
#include "FrameworkTestHelper.h"
#include "ImporterController.h"
#include "ImporterObject.h"
#include "LogReport.h"
#include "OrcadImporterIntf.h"
#include "RT_PCB.h"
#include "RT_Runtime.h"
#include "Registry.h"
#include "ErrorInfo.h"
#include "StatusHandler.h"
#include "TestDriver.h"

namespace {

using fwtest::Exists;
using fwtest::Fetch;
using fwtest::ReadFile;

// Drives the Palisade library through its exported entry point and its interfaces, inside a host
// started for each test. SetUp copies sample files into the work folder. Load puts the library and
// the chosen loaders into the System folder, starts the host and keeps the controller in
// controller_, which Create, Free and KindOf then use, so they need Load first. The tests compare
// codes, logs, project files and written documents with exact values. One test skips Load and
// reaches the controller through the host's importer registry. The Loaders values are bits: kBoth
// is kPergola | kTrellis, 1 | 2 = 3.
enum Loaders { kNone = 0, kPergola = 1, kTrellis = 2, kBoth = 3 };

// Files that SetUp copies for each test. The recognition test also asks for missing.DSN, which has
// to stay out of this list because its absence is the case being tested.
const char* const kFixtures[] = {"design.DSN",      "plain.DSN",         "library.OLB",      "board.MAX",
                                 "footprints.LLB",  "not_a_design.DSN",  "late_signature.MAX", "broken_design.DSN",
                                 "broken_board.MAX", "design_named_txt.txt", "later_design.DSN"};

// Lies under HKEY_LOCAL_MACHINE. SetTestMode stores no value in it: creating the key turns the
// mode on and deleting it turns the mode off.
const char* const kTestModeKey = "\\Software\\Quorin\\TestMode";

// Keeps the library handle and the controller for one test. Unload releases them in the right
// order, and TearDown calls it even when an ASSERT has ended the test body early.
class Palisade : public fwtest::HostFixture {
protected:
    void SetUp() override {
        fwtest::HostFixture::SetUp();
        // copy_file without options throws when the source is missing or the target exists, so a
        // lost fixture fails here and not later as an unexplained refusal. Working on copies
        // matters because one test overwrites design.DSN.
        for (const char* name : kFixtures)
            std::filesystem::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/orcad/palisade/" + name, work_ + name);
    }
    void TearDown() override {
        // Removes the key while the host's settings store is still there, so that a test that
        // turned the mode on does not leave it on for the next.
        SetTestMode(false);
        // Has to come before the base class takes the host down. Files and options held as locals
        // of the test body are already released at this point, so no pointer of theirs outlives
        // the library's code.
        Unload();
        fwtest::HostFixture::TearDown();
    }

    // Starts the host with Palisade and the chosen loaders in its System
    // folder and loads Palisade from there by name; beforeLoad runs in the
    // started host (whose settings folder holds the registry store).
    IImporterController& Load(Loaders loaders, const std::function<void()>& beforeLoad = nullptr) {
        // The library and its loaders are copied before the host starts and before LoadLibrary, so
        // whatever looks for a loader finds the folder in its final state for this test.
        std::filesystem::copy_file(PALISADE_LIBRARY, SystemFolder() + "Palisade.IWZ");
        // Tests one bit for each loader: with kBoth, 3 & 1 and 3 & 2 are both non-zero and both
        // files are copied; with kNone neither is.
        if (loaders & kPergola) std::filesystem::copy_file(PERGOLA_FIXTURE, SystemFolder() + "Pergola.dll");
        if (loaders & kTrellis) std::filesystem::copy_file(TRELLIS_FIXTURE, SystemFolder() + "Trellis.dll");
        StartHost(false);
        // Runs between the start of the host and LoadLibrary, the only moment at which a test can
        // store preferences that the plug-in will read while it loads.
        if (beforeLoad) beforeLoad();
        module_ = LoadLibrary(SystemFolder() + "Palisade.IWZ");
        // EXPECT is used in this method because the ASSERT macros can only return from a function
        // of type void, and this one returns a reference.
        EXPECT_NE(module_, nullptr) << LastDynLibError();
        auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(module_, "GetImporterController"));
        EXPECT_NE(entry, nullptr);
        IImporterController* raw = nullptr;
        if (entry) entry(&raw);
        // attach takes over the reference that the entry point stored in raw without adding
        // another. An ordinary ComPtr copy would add one that nobody gives back, and the
        // controller would outlive Unload.
        controller_ = ComPtr<IImporterController>::attach(raw);
        EXPECT_TRUE(controller_);
        return *controller_;
    }
    void Unload() {
        // The last release runs code inside the library, so the controller has to go before
        // FreeLibrary removes that code.
        controller_ = nullptr;
        if (module_) FreeLibrary(module_);
        // Clearing the handle lets Unload run twice: the preferences test calls it in its body and
        // TearDown calls it again, which then frees nothing.
        module_ = nullptr;
    }

    // Switches between the two roads of ImportFile: with the key present it imports directly,
    // without it the wizard form opens and waits for input.
    static void SetTestMode(bool on) {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        // A failed ASSERT here returns from SetTestMode only; the calling test is marked as failed
        // but carries on.
        if (on) ASSERT_TRUE(registry.OpenKey(kTestModeKey, true));
        else registry.DeleteKey(kTestModeKey);
    }

    // Gets the file through the general importer interface and then queries the same object for
    // IOrcadFile. A refused file gives an empty pointer, not a test failure, because the
    // recognition test expects that for several names.
    ComPtr<IOrcadFile> Create(const std::string& name) {
        ComPtr<IImporterFile> file =
            Fetch<IImporterFile>([&](IImporterFile*& f) { return controller_->CreateImporterFile(AnsiToWide(work_ + name), f); });
        return file ? file.as<IOrcadFile>() : ComPtr<IOrcadFile>();
    }
    // Takes the pointer by reference so that the caller's own ComPtr ends up empty. detach gives
    // up the pointer without releasing it, and the controller receives it to free.
    void Free(ComPtr<IOrcadFile>& file) {
        IImporterFile* raw = file.detach();
        EXPECT_EQ(controller_->FreeImporterFile(raw), S_OK);
    }

    // Reads the list by index and so keeps its order, which the callers compare exactly. After a
    // good analysis it holds the names of the documents that the import will write, and after a
    // failed one it is empty.
    static std::vector<std::string> Messages(IImporterFile& file) {
        int32_t count = 0;
        EXPECT_EQ(file.GetMessageCount(count), S_OK);
        std::vector<std::string> messages;
        for (int32_t i = 0; i < count; ++i) {
            WideString m;
            EXPECT_EQ(file.GetMessage(i, m), S_OK);
            messages.push_back(WideToAnsiString(m));
        }
        return messages;
    }
    static int32_t ModelCount(IOrcadFile& file) {
        // Starts at -1, which is no valid count, so a call that answers S_OK without setting the
        // value is noticed.
        int32_t count = -1;
        EXPECT_EQ(file.GetRequiredModelCount(count), S_OK);
        return count;
    }
    static bool ImportFlag(IOrcadFile& file) {
        // Starts at true because a new file is expected to answer false; a call that leaves the
        // variable alone would otherwise pass.
        bool flag = true;
        EXPECT_EQ(file.GetImportFlag(flag), S_OK);
        return flag;
    }
    std::string KindOf(const std::string& name) {
        // An unrecognised file has to answer S_OK and an empty kind. Starting from a question mark
        // proves that the empty text was really written.
        WideString kind = u"?";
        EXPECT_EQ(controller_->GetDocKindOfFile(AnsiToWide(work_ + name), kind), S_OK);
        return WideToAnsiString(kind);
    }

    HMODULE module_ = nullptr;
    // Points into the library behind module_, so it has to be emptied before that handle is freed.
    ComPtr<IImporterController> controller_;
};

// Gives the number the fixture loaders write after the arrow of a layer line: the legacy number is
// turned into a layer and that into its decimal value. The tests expect legacy layer 1 for Top and
// 32 for Bot.
std::string LayerText(uint8_t legacy) { return std::to_string(LayerValue(LegacyLayerToLayer(legacy))); }

TEST_F(Palisade, NamesItsKindsAndRecognisesFilesThroughItsLoaders) {
    IImporterController& c = Load(kBoth);
    WideString text;
    EXPECT_EQ(c.GetName(text), S_OK);
    EXPECT_EQ(text, u"Orcad");
    EXPECT_EQ(c.GetDescription(text), S_OK);
    EXPECT_EQ(text, u"Orcad Designs and Libraries Files");
    // Each row pairs a kind with its description, and the row number is the index passed to the
    // controller, so the order of the rows is part of what is checked.
    const char16_t* kinds[][2] = {{u"ORCAD7_DSN", u"Orcad Designs (*.DSN)"},
                                  {u"ORCAD7_MAX", u"Orcad PCB (*.MAX)"},
                                  {u"ORCAD7_OLB", u"Orcad Design Libraries (*.OLB)"},
                                  {u"ORCAD7_LLB", u"Orcad PCB Libraries (*.LLB)"}};
    int32_t count = 0;
    EXPECT_EQ(c.GetDocKindCount(count), S_OK);
    // Has to be fatal, since the loop below uses the same index for the controller and for the
    // four rows of kinds.
    ASSERT_EQ(count, 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c.GetDocKind(i, text), S_OK);
        EXPECT_EQ(text, kinds[i][0]);
        EXPECT_EQ(c.GetDocKindDescription(i, text), S_OK);
        EXPECT_EQ(text, kinds[i][1]);
    }

    // A number of -1 marks a file that has to be refused, together with an empty kind. The right
    // extension is not enough: not_a_design.DSN and late_signature.MAX carry one and are refused
    // all the same.
    const struct {
        const char* file;
        const char* kind;
        int number;
    } cases[] = {{"design.DSN", "ORCAD7_DSN", cOrcadKindDSN},  {"library.OLB", "ORCAD7_OLB", cOrcadKindOLB},
                 {"board.MAX", "ORCAD7_MAX", cOrcadKindMAX},   {"footprints.LLB", "ORCAD7_LLB", cOrcadKindLLB},
                 {"not_a_design.DSN", "", -1},                 {"late_signature.MAX", "", -1},
                 {"design_named_txt.txt", "", -1},             {"missing.DSN", "", -1}};
    for (const auto& k : cases) {
        EXPECT_EQ(KindOf(k.file), k.kind) << k.file;
        // Starts as the opposite of the expected answer. For board.MAX it is false and has to
        // become true; for missing.DSN it is true and has to become false.
        bool can = k.number < 0;
        EXPECT_EQ(c.CanImportFile(AnsiToWide(work_ + k.file), can), S_OK);
        EXPECT_EQ(can, k.number >= 0) << k.file;
        ComPtr<IOrcadFile> file = Create(k.file);
        // Compares both ways: a recognised file has to give an object and a refused one must not.
        // The refused cases end here, as there is no file to question.
        ASSERT_EQ(static_cast<bool>(file), k.number >= 0) << k.file;
        if (!file) continue;
        uint8_t kind = 99;
        EXPECT_EQ(file->GetKind(kind), S_OK);
        EXPECT_EQ(kind, k.number) << k.file;
        // Checking a file asks its loader again.
        bool valid = false;
        EXPECT_EQ(file->IsValid(valid), S_OK);
        EXPECT_TRUE(valid) << k.file;
        // Creating a file does not raise its import flag. The import test further down expects it
        // raised for design.DSN alone among its four files.
        EXPECT_FALSE(ImportFlag(*file));
        Free(file);
    }

    // The controller's second interface, on the same object.
    ComPtr<IOrcadImporterController> orcad = controller_.as<IOrcadImporterController>();
    ASSERT_TRUE(orcad);
    // Going to the second interface and back has to return the very pointer the test holds, so
    // clients may compare controllers by address.
    EXPECT_EQ(orcad.as<IImporterController>().get(), controller_.get());
}

// Names the installed loaders and the outcome: design covers the DSN and OLB files, which need
// Pergola, and board covers the MAX and LLB files, which need Trellis.
struct LoaderCase {
    Loaders loaders;
    bool design, board;
};

class PalisadeWithLoaders : public Palisade, public ::testing::WithParamInterface<LoaderCase> {};

// Runs once for each LoaderCase and checks that recognition and direct import agree on what is
// available.
TEST_P(PalisadeWithLoaders, AMissingLoaderTakesOnlyItsOwnKindsAway) {
    const LoaderCase& k = GetParam();
    IImporterController& c = Load(k.loaders);
    int32_t count = 0;
    EXPECT_EQ(c.GetDocKindCount(count), S_OK);
    // The list of kinds stays at four even with no loader at all, so a client cannot read from it
    // what can be imported; only asking about a file tells that.
    EXPECT_EQ(count, 4);
    for (const char* name : {"design.DSN", "library.OLB"}) EXPECT_EQ(KindOf(name).empty(), !k.design) << name;
    for (const char* name : {"board.MAX", "footprints.LLB"}) EXPECT_EQ(KindOf(name).empty(), !k.board) << name;

    // The direct import of an unrecognised file does nothing and fails nothing.
    SetTestMode(true);
    EXPECT_EQ(c.ImportFile(AnsiToWide(work_ + "board.MAX")), S_OK);
    // Exists has to equal the flag, so the same line checks that the document was written when
    // Trellis is there and that none appears when it is not.
    EXPECT_EQ(Exists(work_ + "Imported board/board.PcbDoc"), k.board);
    EXPECT_EQ(c.ImportFile(AnsiToWide(work_ + "design.DSN")), S_OK);
    EXPECT_EQ(Exists(work_ + "Imported design/design_Library.SchLib"), k.design);
    // Looks at the folder itself as well: a refused file must not leave an empty import folder
    // behind.
    EXPECT_EQ(Exists(work_ + "Imported design"), k.design);
}

// The case with both loaders is left to the other tests, which load kBoth.
INSTANTIATE_TEST_SUITE_P(OneOrNone, PalisadeWithLoaders,
                         ::testing::Values(LoaderCase{kNone, false, false}, LoaderCase{kPergola, true, false},
                                           LoaderCase{kTrellis, false, true}));

// Follows four files of different kinds through analysis, a change of options, import into one
// shared project and the saving of the log, then compares what lies on disk.
TEST_F(Palisade, AnalysesAndImportsEveryKindIntoAHostProjectWithItsLog) {
    Load(kBoth);
    ComPtr<IHandler_Status> status = NewStatusHandler();
    struct Case {
        const char* file;
        std::vector<std::string> messages;
        int32_t models;
        bool flag;
    };
    // For each file, the documents its analysis announces in order, the number of models it says
    // it needs, and its import flag after the import. The design lists its library before its
    // sheets.
    const Case cases[] = {{"design.DSN", {"design_Library.SchLib", "Main.SchDoc", "Power.SchDoc"}, 1, true},
                          {"library.OLB", {"library_Library.SchLib"}, 1, false},
                          {"board.MAX", {"board.PcbDoc"}, 0, false},
                          {"footprints.LLB", {"footprints.PcbLib"}, 0, false}};
    // Runs parallel to cases, so files[0] is the design. The ASSERT on creation keeps the two in
    // step, because a skipped file would shift the later indexes.
    std::vector<ComPtr<IOrcadFile>> files;
    for (const Case& k : cases) {
        ComPtr<IOrcadFile> file = Create(k.file);
        ASSERT_TRUE(file) << k.file;
        EXPECT_EQ(file->Analyze(status.get()), S_OK);
        EXPECT_EQ(Messages(*file), k.messages) << k.file;
        EXPECT_EQ(ModelCount(*file), k.models) << k.file;
        files.push_back(file);
    }
    // Options changed through the file reach its loader.
    ComPtr<IOrcadImporterOption> option = Fetch<IOrcadImporterOption>([&](IOrcadImporterOption*& o) { return files[0]->GetOption(o); });
    ASSERT_TRUE(option);
    // Changes the options of the design only. library.OLB is imported in the same loop and still
    // has to write the spacing 1000000 and style 0, which shows that each file keeps its own
    // options.
    EXPECT_EQ(option->SetPinToPinSpacing(2000000), S_OK);
    EXPECT_EQ(option->SetSCHTitleBlockStyle(1), S_OK);

    // The client's road: a fresh folder, a host project in it, one log section a file.
    const AnsiString folder = CreateImportedFolder(work_, "Mixed", false) + "/";
    const AnsiString projectPath = folder + "Mixed.PrjPcb";
    // The project file has to exist on disk before the workspace can open it by path.
    ASSERT_TRUE(CreateEmptyFile(projectPath, true));
    ComPtr<IWorkspace> workspace = Workspace();
    ComPtr<IProject> project =
        Fetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(projectPath), 1, p); });
    ASSERT_TRUE(project);
    // Declared before the log pointer on purpose: locals are destroyed in reverse order, so the
    // interface is released while the report it refers to still exists.
    TLogReport report("Mixed.PrjPcb");
    // Set before the imports because the saved log is later searched for Event lines, not only for
    // warnings.
    report.Option->LogAllEvents = true;
    ComPtr<ILogReport> log;
    ASSERT_TRUE(fwtest::TestManager().GetInterface(&report, log));
    for (auto& file : files) {
        WideString name;
        ASSERT_EQ(file->GetFileName(name), S_OK);
        ComPtr<ILogSection> section =
            Fetch<ILogSection>([&](ILogSection*& s) { return log->AddSection(u"Document - " + name, s); });
        EXPECT_EQ(file->Import(status.get(), section.get(), AnsiToWide(folder), project.get()), S_OK);
    }
    bool saved = false;
    // Success is told in two ways: the code says that the call worked, and saved says whether the
    // file was written. Both are needed before the log is added to the project.
    EXPECT_EQ(log->SaveToFile(AnsiToWide(folder + "Mixed.LOG"), saved), S_OK);
    ASSERT_TRUE(saved);
    EXPECT_EQ(project->AddGeneratedDocument(AnsiToWide(folder + "Mixed.LOG")), S_OK);
    // The project file is read back from disk below, so the documents added during the imports
    // have to be saved first.
    SaveProjectDocument(project.get(), true);

    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(ImportFlag(*files[i]), cases[i].flag) << cases[i].file;
    // The first two values are the ones set on the design above, the rest are defaults. The
    // loaders write this line into each schematic document, so the comparison shows which options
    // reached them.
    const std::string designOptions = "PinToPinSpacing=2000000 SCHTitleBlockStyle=1 ImportJunctionType=0 ResizeSheet=1 PSpiceModelDirectories=0";
    const std::string defaultOptions = "PinToPinSpacing=1000000 SCHTitleBlockStyle=0 ImportJunctionType=0 ResizeSheet=1 PSpiceModelDirectories=0";
    EXPECT_EQ(ReadFile(folder + "design_Library.SchLib"), "SchLib\n" + designOptions + "\npart U1\n");
    EXPECT_EQ(ReadFile(folder + "Power.SchDoc"), "SchDoc Power\n" + designOptions + "\n");
    EXPECT_EQ(ReadFile(folder + "library_Library.SchLib"), "SchLib\n" + defaultOptions + "\npart R\npart C\n");
    // The analysis filled the layer map: Top and Bot mapped, the others not.
    const std::string pcbOptions = "AllowViaUnderPad=1 ImportSolderMaskRules=1 PlacementOutlineLayer=" +
                                   std::to_string(LayerValue(TopOverlay)) + " PlacementOutlineLineWidth=10000";
    // Each line gives number, name and type, with the target layer after the arrow, where 0 stands
    // for not mapped. Top and Bot get the values of legacy layers 1 and 32; Gnd, Silk and Holes
    // stay at 0.
    EXPECT_EQ(ReadFile(folder + "board.PcbDoc"), "PcbDoc\n" + pcbOptions + "\nlayer 1 Top type 0 -> " + LayerText(1) +
                                                     "\nlayer 2 Bot type 0 -> " + LayerText(32) +
                                                     "\nlayer 3 Gnd type 0 -> 0\nlayer 4 Silk type 2 -> 0\nlayer 5 Holes type 4 -> 0\n");
    EXPECT_EQ(ReadFile(folder + "footprints.PcbLib"),
              "PcbLib\n" + pcbOptions + "\nlayer 1 Top type 0 -> " + LayerText(1) + "\nlayer 2 Drill type 4 -> 0\n");

    const std::string projectFile = ReadFile(projectPath);
    for (const char* doc : {"design_Library.SchLib", "Main.SchDoc", "Power.SchDoc", "library_Library.SchLib",
                            "board.PcbDoc", "footprints.PcbLib", "Mixed.LOG"})
        EXPECT_NE(projectFile.find(doc), std::string::npos) << doc << " in " << projectFile;

    const std::string logText = ReadFile(folder + "Mixed.LOG");
    // The log is searched for single lines and not compared as a whole. The options line is among
    // them because the loader also reports the options it was given.
    for (const std::string& line : std::vector<std::string>
         {"Section : Importing Library - design_Library.SchLib", "Event   : Part U1 imported",
          "Warning : PSpice model Q2N2222 is needed", "Warning : Layer Gnd is not mapped",
          "Event   : Translated 2 layers into footprints.PcbLib", designOptions})
        EXPECT_NE(logText.find(line), std::string::npos) << line << " in\n" << logText;
    for (auto& file : files) Free(file);
}

// Walks through files that go bad after creation, files that are recognised but cannot be loaded,
// and a board whose analysis was left out.
TEST_F(Palisade, FailedLoadsAndMissingAnalysesLeaveTheFilesAsTheLoadersSay) {
    Load(kBoth);
    ComPtr<IHandler_Status> status = NewStatusHandler();
    // A Capture analysis that answers false keeps no messages and the models it had.
    ComPtr<IOrcadFile> design = Create("design.DSN");
    ASSERT_TRUE(design);
    EXPECT_EQ(design->Analyze(status.get()), S_OK);
    EXPECT_EQ(ModelCount(*design), 1);
    // Changes the file on disk behind an existing file object that has already been analysed.
    // IsValid then has to read the file again and not repeat the answer given at creation.
    fwtest::WriteFile(work_ + "design.DSN", "no longer a design\n");
    bool valid = true;
    EXPECT_EQ(design->IsValid(valid), S_OK);
    EXPECT_FALSE(valid);
    EXPECT_EQ(design->Analyze(status.get()), S_OK);
    EXPECT_TRUE(Messages(*design).empty());
    EXPECT_EQ(ModelCount(*design), 1);

    // Loads that fail part way: nothing listed; the Capture import logs the error.
    ComPtr<IOrcadFile> broken = Create("broken_design.DSN");
    ComPtr<IOrcadFile> brokenBoard = Create("broken_board.MAX");
    // Both files are created without trouble: recognition accepts them, and only the full load
    // done by Analyze or Import fails.
    ASSERT_TRUE(broken && brokenBoard);
    for (IOrcadFile* f : {broken.get(), brokenBoard.get()}) {
        // Analyze answers S_OK even though the load fails, so a client can tell the failure only
        // by the empty message list.
        EXPECT_EQ(f->Analyze(status.get()), S_OK);
        EXPECT_TRUE(Messages(*f).empty());
    }
    TLogReport report("Broken");
    ComPtr<ILogSection> section;
    ASSERT_TRUE(fwtest::TestManager().GetInterface(report.AddSection("Document"), section));
    const AnsiString out = work_ + "out/";
    fwtest::MakeFolder(out);
    // With no project passed, the failed import still answers S_OK and shows its failure in the
    // log alone. The same file imported into a project answers E_UNEXPECTED, as a later test
    // checks.
    EXPECT_EQ(broken->Import(status.get(), section.get(), AnsiToWide(out), nullptr), S_OK);
    EXPECT_TRUE(fwtest::FolderEntries(out).empty());
    int32_t errors = 0, warnings = 0, events = 0;
    report.GetCounts(errors, warnings, events);
    EXPECT_EQ(errors, 1);
    // Fatal, because the next line reads the first text of the section and needs it to exist.
    ASSERT_EQ(report.Top->Section(0)->TextCount(), 1);
    EXPECT_EQ(report.Top->Section(0)->Text(0)->Text, "File format error in " + work_ + "broken_design.DSN");

    // A board imported without an analysis gives its loader an empty layer map.
    ComPtr<IOrcadFile> board = Create("board.MAX");
    ASSERT_TRUE(board);
    // The section may be null too: the import then runs without a log and still writes its
    // document.
    EXPECT_EQ(board->Import(status.get(), nullptr, AnsiToWide(out), nullptr), S_OK);
    const std::string document = ReadFile(out + "board.PcbDoc");
    // The search text ends in a blank and has a small l, so it finds layer lines only and not the
    // PlacementOutlineLayer= entry of the options line.
    EXPECT_EQ(document.find("layer "), std::string::npos) << document;
    // The list holds addresses because Free has to empty the original pointers; a list of ComPtr
    // values would hold copies with references of their own.
    for (auto* f : {&design, &broken, &brokenBoard, &board}) Free(*f);
}

// A refusal says why when the loader can: the reason is left as the
// thread's error information for the client that asked.
TEST_F(Palisade, ARefusedFileOfAVersionTheLoaderDoesNotReadLeavesTheReason) {
    IImporterController& c = Load(kBoth);
    ::SetErrorInfo(0, nullptr);
    // The thread's error information is cleared just above, so a reason found after this call can
    // only come from the call.
    bool can = true;
    EXPECT_EQ(c.CanImportFile(AnsiToWide(work_ + "later_design.DSN"), can), S_OK);
    EXPECT_FALSE(can);
    IErrorInfo* raw = nullptr;
    // GetErrorInfo hands over the error object and clears it for the thread. The second half of
    // the test therefore starts with none, and the reference received here belongs to the caller.
    ASSERT_EQ(::GetErrorInfo(0, &raw), S_OK);
    ASSERT_TRUE(raw);
    ComPtr<IErrorInfo> info = ComPtr<IErrorInfo>::attach(raw);
    WideString description;
    EXPECT_EQ(info->GetDescription(description), S_OK);
    EXPECT_EQ(WideToAnsiString(description),
              "a Capture design, but its header version 0x20003 is not read: this importer reads Capture files of "
              "versions 1, 2, 0x10001 and 0x10002");
    // A file no loader knows leaves nothing.
    EXPECT_EQ(c.CanImportFile(AnsiToWide(work_ + "not_a_design.DSN"), can), S_OK);
    EXPECT_FALSE(can);
    // The earlier object now belongs to info, so raw is reset to show that the next call leaves it
    // null.
    raw = nullptr;
    // S_FALSE is the system's answer for a thread without error information, so a plain refusal
    // has to set none.
    EXPECT_EQ(::GetErrorInfo(0, &raw), S_FALSE);
    EXPECT_EQ(raw, nullptr);
}

// An import into a project that adds no document to it failed, with the
// loader's own error as the reason; one that adds some did not.
TEST_F(Palisade, AnImportThatMakesNoDocumentFailsWithTheLoadersReason) {
    Load(kBoth);
    ComPtr<IHandler_Status> status = NewStatusHandler();
    const AnsiString folder = CreateImportedFolder(work_, "Broken", false) + "/";
    const AnsiString projectPath = folder + "Broken.PrjPcb";
    ASSERT_TRUE(CreateEmptyFile(projectPath, true));
    ComPtr<IWorkspace> workspace = Workspace();
    ComPtr<IProject> project = Fetch<IProject>(
        [&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(projectPath), 1, p); });
    ASSERT_TRUE(project);
    TLogReport report("Broken");
    ComPtr<ILogSection> section;
    ASSERT_TRUE(fwtest::TestManager().GetInterface(report.AddSection("Document"), section));
    ComPtr<IOrcadFile> broken = Create("broken_design.DSN");
    ComPtr<IOrcadFile> good = Create("plain.DSN");
    // The broken file is still recognised and gets an object; what this test is about is the
    // failure of its import.
    ASSERT_TRUE(broken && good);
    ::SetErrorInfo(0, nullptr);
    // The difference from the import without a project is the last argument. Here the client can
    // see that no document arrived, so the call itself fails.
    EXPECT_EQ(broken->Import(status.get(), section.get(), AnsiToWide(folder), project.get()), E_UNEXPECTED);
    IErrorInfo* raw = nullptr;
    ASSERT_EQ(::GetErrorInfo(0, &raw), S_OK);
    ComPtr<IErrorInfo> info = ComPtr<IErrorInfo>::attach(raw);
    WideString description;
    info->GetDescription(description);
    // The reason carries the full path of the file, the same text that an import without a project
    // writes to the log.
    EXPECT_EQ(WideToAnsiString(description), "File format error in " + work_ + "broken_design.DSN");
    int32_t count = 0;
    EXPECT_EQ(project->GetDocumentCount(count), S_OK);
    EXPECT_EQ(count, 0);
    // Uses the same project, section and status handler as the failed import, so one bad file must
    // not spoil the ones after it.
    EXPECT_EQ(good->Import(status.get(), section.get(), AnsiToWide(folder), project.get()), S_OK);
    EXPECT_EQ(project->GetDocumentCount(count), S_OK);
    EXPECT_GT(count, 0);
    for (auto* f : {&broken, &good}) Free(*f);
}

TEST_F(Palisade, AFreedFileAndItsOptionsAnswerFailure) {
    Load(kBoth);
    ComPtr<IOrcadFile> file = Create("plain.DSN");
    ASSERT_TRUE(file);
    // Taken before the file is freed, to check further down that the options stop answering
    // together with their file.
    ComPtr<IOrcadImporterOption> option = Fetch<IOrcadImporterOption>([&](IOrcadImporterOption*& o) { return file->GetOption(o); });
    // A second reference keeps the interface object alive after Free, so it can still be called
    // and has to answer with an error.
    ComPtr<IOrcadFile> second = file;
    Free(file);
    // Starts at a value other than 0 to show that a failing getter also resets its result.
    uint8_t kind = 7;
    EXPECT_EQ(second->GetKind(kind), E_UNEXPECTED);
    EXPECT_EQ(kind, 0);
    // A marker that is not null and is never followed. The failing call has to overwrite it with
    // null, so a client that ignores the code is not left with a stray pointer.
    IOrcadImporterOption* again = reinterpret_cast<IOrcadImporterOption*>(1);
    EXPECT_EQ(second->GetOption(again), E_UNEXPECTED);
    EXPECT_EQ(again, nullptr);
    bool flag = true;
    EXPECT_EQ(option->GetResizeSheet(flag), E_UNEXPECTED);
    EXPECT_FALSE(flag);
}

TEST_F(Palisade, TheTestModeImportGoesIntoAFreshFolderAndReplacesNothing) {
    IImporterController& c = Load(kBoth);
    // These two stand next to the source file under the names the import uses for its own project
    // and log. They have to survive, since the import writes into a folder of its own.
    fwtest::WriteFile(work_ + "design.PrjPcb", "an earlier project");
    fwtest::WriteFile(work_ + "design.LOG", "an earlier log");
    SetTestMode(true);
    EXPECT_EQ(c.ImportFile(AnsiToWide(work_ + "design.DSN")), S_OK);
    EXPECT_EQ(ReadFile(work_ + "design.PrjPcb"), "an earlier project");
    EXPECT_EQ(ReadFile(work_ + "design.LOG"), "an earlier log");
    const std::string folder = work_ + "Imported design/";
    // Besides the host's lock file of the open project:
    std::vector<std::string> entries = fwtest::FolderEntries(folder);
    // rfind with position 0 matches only at the start, so this removes exactly the names that
    // begin with ~$.
    std::erase_if(entries, [](const std::string& e) { return e.rfind("~$", 0) == 0; });
    // Compares the whole folder, so an extra file fails the test as well. The names stand in byte
    // order: capitals come before small letters, and the dot of design.LOG before the underscore
    // of design_Library.SchLib.
    EXPECT_EQ(entries,
              (std::vector<std::string>{"Main.SchDoc", "Power.SchDoc", "design.LOG", "design.PrjPcb", "design_Library.SchLib"}));
    const std::string projectFile = ReadFile(folder + "design.PrjPcb");
    for (const char* doc : {"design_Library.SchLib", "Main.SchDoc", "Power.SchDoc", "design.LOG"})
        EXPECT_NE(projectFile.find(doc), std::string::npos) << doc << " in " << projectFile;
    const std::string log = ReadFile(folder + "design.LOG");
    EXPECT_NE(log.find("Project : design.PrjPcb"), std::string::npos) << log;
    EXPECT_NE(log.find("Section : Document - design.DSN"), std::string::npos) << log;
    EXPECT_NE(log.find("Warning : PSpice model Q2N2222 is needed"), std::string::npos) << log;
    // The direct road keeps the built-in options.
    EXPECT_NE(ReadFile(folder + "Main.SchDoc").find("PinToPinSpacing=1000000"), std::string::npos);

    // Again: the next folder of the series; a board is analysed first.
    EXPECT_EQ(c.ImportFile(AnsiToWide(work_ + "design.DSN")), S_OK);
    // The first folder is taken, so the second import gets a number in its folder name while the
    // document names inside stay the same.
    EXPECT_TRUE(Exists(work_ + "Imported (1) design/design.LOG"));
    EXPECT_EQ(c.ImportFile(AnsiToWide(work_ + "board.MAX")), S_OK);
    // A mapped Top layer proves the analysis: a board imported without one writes no layer lines
    // at all.
    EXPECT_NE(ReadFile(work_ + "Imported board/board.PcbDoc").find("layer 1 Top type 0 -> " + LayerText(1)), std::string::npos);

    // Outside the test mode the wizard opens with the file listed; left as
    // it opens, it imports nothing. A file no loader takes shows nothing.
    SetTestMode(false);
    TTestDriver driver;
    std::string listed;
    // Queued before ImportFile because a modal form keeps that call from returning until it is
    // closed. The callback works the form while it is open, reads the listed files and cancels.
    driver.QueueModal("TImporterWizardFormOrcad", [&](TFormDriver& f) {
        f.Step();
        listed = f.Command("nodes", "Tree_Design");
        f.Click("Button_Cancel");
    });
    EXPECT_EQ(c.ImportFile(AnsiToWide(work_ + "plain.DSN")), S_OK);
    // Only one form was queued. The single modal run counted below shows that this unrecognised
    // file opened none.
    EXPECT_EQ(c.ImportFile(AnsiToWide(work_ + "not_a_design.DSN")), S_OK);
    EXPECT_EQ(listed, work_ + "plain.DSN\n");
    ASSERT_EQ(driver.ModalRuns().size(), 1u);
    EXPECT_EQ(driver.ModalRuns()[0].Result, mrCancel);
    EXPECT_FALSE(Exists(work_ + "Imported plain"));
}

// Checks the import that needs no project, where a refusal is reported through the message and the
// call still answers S_OK.
TEST_F(Palisade, ImportsOneFileIntoAFolderOrSaysWhyNot) {
    Load(kBoth);
    ComPtr<IOrcadImporterController> c = controller_.as<IOrcadImporterController>();
    ASSERT_TRUE(c);
    fwtest::WriteFile(work_ + "it's.txt", "text");
    const struct {
        const char* file;
        std::string message;
    } refused[] = {{"it's.txt", "'" + work_ + "it''s.txt' is not a valid Orcad File."},
                   {"not_a_design.DSN", "'" + work_ + "not_a_design.DSN' is not a valid Orcad File."}};
    for (const auto& k : refused) {
        WideString message;
        EXPECT_EQ(c->ImportFileToFolder(AnsiToWide(work_ + k.file), AnsiToWide(work_), message), S_OK);
        EXPECT_EQ(WideToAnsiString(message), k.message);
    }
    const AnsiString out = work_ + "into/";
    fwtest::MakeFolder(out);
    // Starts with old text because success is signalled by an empty message; an import that left
    // the variable alone would look like a refusal.
    WideString message = u"stale";
    EXPECT_EQ(c->ImportFileToFolder(AnsiToWide(work_ + "board.MAX"), AnsiToWide(out), message), S_OK);
    EXPECT_EQ(message, u"");
    // The mapped Bot layer shows that this road analyses the board before importing it, as the
    // test mode does.
    EXPECT_NE(ReadFile(out + "board.PcbDoc").find("layer 2 Bot type 0 -> " + LayerText(32)), std::string::npos);
    EXPECT_EQ(c->ImportFileToFolder(AnsiToWide(work_ + "library.OLB"), AnsiToWide(out), message), S_OK);
    EXPECT_TRUE(Exists(out + "library_Library.SchLib"));
}

// Does not call Load: the host's own registry has to find and load the wizard. controller_ and
// module_ stay empty, so Unload in TearDown has nothing to release.
TEST_F(Palisade, TheImportManagerRegistersItAsOrcadAndFindsItsFiles) {
    std::filesystem::copy_file(ATRIUM_LIBRARY, SystemFolder() + "Atrium.dll");
    std::filesystem::copy_file(PALISADE_LIBRARY, SystemFolder() + "Palisade.IWZ");
    std::filesystem::copy_file(PERGOLA_FIXTURE, SystemFolder() + "Pergola.dll");
    std::filesystem::copy_file(TRELLIS_FIXTURE, SystemFolder() + "Trellis.dll");
    // Comes after the four copies, so the libraries are in the System folder when the registry is
    // asked for its importers.
    StartHost(false);
    ComPtr<IImporterRegistry> registry = GetImporterRegistry();
    ASSERT_TRUE(registry);
    // The controller calls itself Orcad and is asked for here as orcad, so the lookup must not
    // depend on letter case.
    ComPtr<IImporterController> orcad =
        Fetch<IImporterController>([&](IImporterController*& c) { return registry->GetImporterByName(u"orcad", c); });
    ASSERT_TRUE(orcad);
    const struct {
        const char* file;
        const char16_t* kind;
    } cases[] = {{"design.DSN", u"ORCAD7_DSN"}, {"footprints.LLB", u"ORCAD7_LLB"}, {"not_a_design.DSN", u""}};
    for (const auto& k : cases) {
        IImporterController* found = nullptr;
        EXPECT_EQ(registry->FindImporterForFile(AnsiToWide(work_ + k.file), found), S_OK);
        // Takes over the reference that the registry returned; for a file nobody knows, both
        // pointers are null.
        ComPtr<IImporterController> held = ComPtr<IImporterController>::attach(found);
        // The first character of an empty kind is the terminating 0, so not_a_design.DSN expects
        // null, and the other two expect the same controller that the lookup by name gave.
        EXPECT_EQ(held.get(), k.kind[0] ? orcad.get() : nullptr) << k.file;
        WideString kind = u"?";
        EXPECT_EQ(registry->GetDocKindOfFile(AnsiToWide(work_ + k.file), kind), S_OK);
        EXPECT_EQ(kind, k.kind) << k.file;
    }
    // The way the combined wizard reaches it: the OrCAD controller and files.
    ComPtr<IOrcadImporterController> controller = orcad.as<IOrcadImporterController>();
    ASSERT_TRUE(controller);
    ComPtr<IImporterFile> file =
        Fetch<IImporterFile>([&](IImporterFile*& f) { return controller->CreateImporterFile(AnsiToWide(work_ + "board.MAX"), f); });
    ASSERT_TRUE(file);
    ComPtr<IOrcadFile> board = file.as<IOrcadFile>();
    ASSERT_TRUE(board);
    uint8_t kind = 0;
    EXPECT_EQ(board->GetKind(kind), S_OK);
    EXPECT_EQ(kind, cOrcadKindMAX);
    // Drops the extra reference first, so that only the pointer handed to FreeImporterFile is
    // left.
    board = nullptr;
    IImporterFile* raw = file.detach();
    EXPECT_EQ(controller->FreeImporterFile(raw), S_OK);
}

TEST_F(Palisade, LoadsItsPreferencesWhenLoadedAndSavesThemWhenUnloaded) {
    // Written before the plug-in loads: a style in other letter case, three
    // model folders, no layer key.
    const AnsiString key = GetVantorConsoleRegistryKey() + "\\Preferences\\Palisade\\Preferences";
    // No loader is needed, as the preferences belong to the wizard itself. The callback writes the
    // store after the host has started and before the library loads.
    Load(kNone, [&] {
        TRegistryIniFile ini(key);
        // Removes what an earlier run may have stored, so that keys not written here, such as
        // PlacementOutlineLayer, are really missing when the wizard loads.
        ini.EraseSection("OrcadImporter");
        ini.WriteString("OrcadImporter", "SCHTitleBlockStyle", "ansi");
        for (int n = 0; n < 3; ++n) ini.WriteString("OrcadImporter", "PSpiceModelDirectory" + IntToStr(n), "/m" + IntToStr(n) + "/");
        ini.WriteString("OrcadImporter", "PlacementOutlineLineWidth", "0.5mm");
    });
    // Unloading is what writes the preferences back, so the store may be read only after this
    // line.
    Unload();
    TRegistryIniFile ini(key);
    // The style was stored as ansi and comes back as ANSI, which shows that the text was read into
    // an option and written again, not just left alone.
    EXPECT_EQ(ini.ReadString("OrcadImporter", "SCHTitleBlockStyle", ""), "ANSI");
    // The key was missing when the wizard loaded; the default was used and is now written out.
    EXPECT_EQ(ini.ReadString("OrcadImporter", "PlacementOutlineLayer", ""), "TopOverlay");
    EXPECT_EQ(ini.ReadString("OrcadImporter", "PlacementOutlineLineWidth", ""), "0.5mm");
    EXPECT_EQ(ini.ReadString("OrcadImporter", "PSpiceModelDirectory2", ""), "/m2/");
    // Folders are numbered from 0, so three of them end at key 2. The marker default tells a
    // missing key from one that holds an empty text.
    EXPECT_EQ(ini.ReadString("OrcadImporter", "PSpiceModelDirectory3", "<none>"), "<none>");
    EXPECT_EQ(ini.ReadString("OrcadImporter", "ResizeSheet", ""), "1");
    EXPECT_EQ(ini.ReadString("Report", "LogAllErrors", ""), "1");
}

}  // namespace
