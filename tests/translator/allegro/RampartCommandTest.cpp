// Rampart as the user meets it: `quorin import` of extract files and of a
// binary board (through the fake extract tool) with the saved board read
// back by `quorin dump`, damaged and foreign extracts, and the direct import
// of the host's test mode.
#include <stdlib.h>

#include <filesystem>

#include "AllegroImporterFile.h"
#include "DynLib.h"
#include "ImporterController.h"
#include "RT_Runtime.h"
#include "RampartTestHelper.h"
#include "Registry.h"

namespace {

using namespace rampartest;
namespace fs = std::filesystem;

// Lists folders as well as files, at any depth and relative to the given folder. The sort is
// needed because the iteration order is unspecified and the tests compare whole lists.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the command line as a user would and judges it by exit code, printed text and the files
// left behind.
class RampartCommand : public RampartInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        // The output folder lies inside the work folder; the damaged extract test counts on its
        // name when it filters what an import has written.
        out_ = work_ + "out/";
    }
    std::string out_;
};

TEST_F(RampartCommand, ImportsAnExtractIntoABoardWithStackNetsAndRules) {
    for (const char* fixture : {"board.alg", "board_lf.alg"}) {
        // Both fixtures take the name board.alg, so one set of expected folder, document and log
        // names serves both passes.
        const std::string source = WorkCopy(fixture, "board.alg");
        const std::string before = ReadFile(source);
        const Outcome run = Quorin({"import", source, "--out", out_});
        // An assertion and not an expectation, since everything after it reads the files of a
        // successful import.
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string folder = out_ + "Imported board.PrjPcb/";
        EXPECT_TRUE(Contains(run.out, "  Importer: AllegroPCB\n")) << run.out;
        EXPECT_TRUE(Contains(run.out, "  Document: " + folder + "board.PcbDoc\n")) << run.out;
        // Its one instance has no symbol definition: said, and skipped; its
        // outline, one line, closes no board shape: said, and kept as a line.
        EXPECT_TRUE(Contains(run.out, "  Errors: 0, warnings: 2")) << run.out;
        const Outcome dump = Quorin({"dump", folder + "board.PcbDoc"});
        ASSERT_EQ(dump.exitCode, 0) << dump.err;
        // Each part is searched for by itself, so the order of the parts in the dump is not
        // checked; only the stack string fixes an order, that of the layers.
        for (const char* part : {"Layer stack: TopLayer > InternalPlane1 > BottomLayer\n",
                                 "Layer TopLayer: Name=\"TOP\" CopperThickness=12000 ",
                                 "Layer InternalPlane1: Name=\"GND\" CopperThickness=14000 ",
                                 "Material=\"FR-4\" DielectricByte=1 Constant=4.2 Height=200000",
                                 "Layer Mechanical1: Name=\"OUTLINE\"", "DisplayUnit=1",
                                 "Nets (3)\n  Net #", "Name=\"GND\"\n", "Name=\"SIG1\"\n", "Name=\"SIG2\"\n",
                                 "Name=\"Net_Clearance_1\" RuleKind=0 Scope1Expression=\"InNet('SIG1')\"",
                                 "Name=\"Net_Clearance_2\" RuleKind=0 Scope1Expression=\"InNet('SIG2')\"",
                                 "QueryRuleClearanceConstraint.gap=80000"})
            EXPECT_TRUE(Contains(dump.out, part)) << fixture << ": " << part << "\n" << dump.out;
        const std::string log = ReadFile(folder + "board.LOG");
        EXPECT_TRUE(Contains(log, "Section : Document - " + source + "\r\n")) << log;
        EXPECT_TRUE(Contains(log, "    Section : Load Messages\r\n")) << log;
        EXPECT_TRUE(Contains(log, "    Section : Import Messages\r\n")) << log;
        EXPECT_TRUE(Contains(log, "1 piece(s) of the board geometry's OUTLINE subclass close no contour")) << log;
        // The extract stays as it was.
        EXPECT_EQ(ReadFile(source), before);
        // Clears the first pass's output, so that the second fixture is judged by its own files
        // and not by leftovers of the same names.
        fs::remove_all(out_);
    }
}

TEST_F(RampartCommand, ImportsABinaryBoardThroughTheExtractTool) {
    // The fake tool answers each view with the fixture's view.
    const std::string views = root_ + "views/";
    fs::create_directories(views);
    // Listed in the order in which the views stand in the fixture: the loop below numbers the
    // views as it meets them, and text[i] is saved as files[i].
    const char* files[8] = {"AllegroBoardview.txt",    "AllegroLayerview.txt",    "AllegroConnectivityview.txt",
                            "AllegroNetRulesview.txt", "AllegroPadStackview.txt", "AllegroGeometryview.txt",
                            "AllegroSymbolDefinitionsview.txt", "AllegroSymbolInstancesview.txt"};
    std::string text[8];
    // Starts at -1 so that the first "A!" line moves it to 0; each further header line moves on to
    // the next view.
    int view = -1;
    const std::string whole = ReadFile(Fixture("board_lf.alg"));
    for (size_t start = 0, end = 0; start < whole.size(); start = end + 1) {
        end = whole.find('\n', start);
        const std::string line = whole.substr(start, end - start);
        if (line.rfind("A!", 0) == 0) ++view;
        // The split drops the newline, so it is put back; lines up to the next header gather under
        // the current view.
        text[view] += line + "\n";
    }
    for (int i = 0; i < 8; ++i) WriteFile(views + files[i], text[i]);
    const char* path = std::getenv("PATH");
    // Copied into a string because a later setenv may overwrite or free what getenv returned. PATH
    // is put back right after the run, before the first assertion that could leave the test early.
    const std::string savedPath = path ? path : "";
    ::setenv("PATH", fs::path(RAMPART_FAKE_EXTRACTA).parent_path().c_str(), 1);
    ::setenv("FAKE_EXTRACTA_VIEWS", views.c_str(), 1);
    const std::string calls = work_ + "calls.txt";
    ::setenv("FAKE_EXTRACTA_LOG", calls.c_str(), 1);
    const std::string boards = work_ + "boards/";
    fs::create_directories(boards);
    // The least that passes for a binary board here: 400 zero bytes with the version mark at
    // offset 248. The mark replaces six bytes by six, so the size stays 400.
    std::string bytes(400, '\0');
    bytes.replace(248, 6, "allv16");
    WriteFile(boards + "panel.brd", bytes);
    const Outcome run = Quorin({"import", boards + "panel.brd", "--out", out_});
    ::setenv("PATH", savedPath.c_str(), 1);
    ::unsetenv("FAKE_EXTRACTA_LOG");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // The analysis and the import read one extraction: one run per view.
    int runs = 0;
    // Looks for each "call " one character past the last hit, until none is left; the log is read
    // anew for each search.
    for (size_t at = ReadFile(calls).find("call "); at != std::string::npos; at = ReadFile(calls).find("call ", at + 1))
        ++runs;
    // A second extraction, one for the analysis and one for the import, would show as 16 calls.
    EXPECT_EQ(runs, 8);
    // The tool answered with the text fixture's own views, so the board must show the stack and
    // the rule that the direct import of that fixture gives.
    const Outcome dump = Quorin({"dump", out_ + "Imported panel.PrjPcb/panel.PcbDoc"});
    EXPECT_TRUE(Contains(dump.out, "Layer stack: TopLayer > InternalPlane1 > BottomLayer\n")) << dump.out;
    EXPECT_TRUE(Contains(dump.out, "Name=\"Net_Clearance_2\"")) << dump.out;
    // Nothing of the extraction is left beside the board.
    EXPECT_EQ(Entries(boards), (std::vector<std::string>{"panel.brd"}));
}

TEST_F(RampartCommand, ABinaryBoardWithoutTheExtractToolFailsSayingWhatToDo) {
    // An existing but empty folder becomes the whole search path, so the lookup of the tool has
    // nowhere to succeed.
    const std::string boards = work_ + "boards/", empty = work_ + "no-tool/";
    fs::create_directories(boards);
    fs::create_directories(empty);
    std::string bytes(400, '\0');
    bytes.replace(248, 6, "allv16");
    WriteFile(boards + "panel.brd", bytes);
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    ::setenv("PATH", empty.c_str(), 1);
    const Outcome run = Quorin({"import", boards + "panel.brd", "--out", out_});
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    // Kept in one place because the same words are expected twice, on the error output and in the
    // log.
    const char* reason = "The Allegro extract tool extracta.exe was not found on the program search path";
    EXPECT_TRUE(Contains(run.err, reason)) << run.err;
    EXPECT_TRUE(Contains(run.err, "export the board from Allegro as an extract (.alg)")) << run.err;
    // The log says it as an error, which the summary counts; no board.
    const std::string folder = out_ + "Imported panel.PrjPcb/";
    const std::string log = ReadFile(folder + "panel.LOG");
    EXPECT_TRUE(Contains(log, reason)) << log;
    EXPECT_TRUE(Contains(run.out, "  Errors: 1,")) << run.out;
    // The folder and its log are there even though the import failed; only the board document must
    // be missing.
    EXPECT_FALSE(Exists(folder + "panel.PcbDoc"));
    // The failed run, too, must leave nothing beside the source board.
    EXPECT_EQ(Entries(boards), (std::vector<std::string>{"panel.brd"}));
}

// An extract is known by its content whatever its name (the extract tool
// names its files ".txt"); one of views that hold no board is refused with
// what it holds, and leaves no document.
TEST_F(RampartCommand, AnExtractIsKnownByItsContentAndOneWithoutABoardIsRefused) {
    // The content is that of the first test's extract; only the extension differs, so the importer
    // cannot have been chosen by name.
    const std::string source = WorkCopy("board.alg", "board.txt");
    const Outcome run = Quorin({"import", source, "--out", out_});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "  Importer: AllegroPCB\n")) << run.out;
    const Outcome dump = Quorin({"dump", out_ + "Imported board.PrjPcb/board.PcbDoc"});
    EXPECT_TRUE(Contains(dump.out, "Layer stack: TopLayer > InternalPlane1 > BottomLayer\n")) << dump.out;

    // A job line shared by all cases. It follows each header, so the files differ from a board
    // extract in the views they hold and not in their form.
    const char* job = "J!C:/boards/encoder.brd!Tue Mar 31 14:55:02 2020!-20.0000!-20.0000!20.0000!20.0000!0.0001!"
                      "millimeters!ENCODER!1.6 mm!2!UP TO DATE!\n";
    // Text is a std::string because it is joined from pieces; Holds is the full sentence the error
    // output must contain. The third case has two views and expects both to be named.
    const struct {
        const char* Name;
        std::string Text;
        const char* Holds;
    } cases[] = {
        {"netlist.txt", std::string("A!NET_NAME!REFDES!PIN_NUMBER!PIN_NAME!PIN_GROUND!PIN_POWER!\n") + job +
                            "S!VIN!C1!1!+!!!\nS!0!C1!2!-!!!\n",
         "netlist.txt is an Allegro extract of the netlist view: no board placement in it."},
        {"nets.txt", std::string("A!NET_NAME!NET_LOGICAL_PATH!NET_STATUS!\n") + job + "S!VIN!@top.vin!!\n",
         "nets.txt is an Allegro extract of the net view: no board placement in it."},
        {"parts.alg", std::string("A!REFDES!COMP_VOLTAGE!COMP_ROOM!\n") + job + "S!C1!!!\n" +
                          "A!NET_NAME!NET_LOGICAL_PATH!\n" + job + "S!VIN!@top.vin!\n",
         "parts.alg is an Allegro extract of the component view and the net view: no board placement in it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(work_ + c.Name, c.Text);
        const Outcome refused = Quorin({"import", work_ + c.Name, "--out", out_});
        EXPECT_EQ(refused.exitCode, 1) << refused.out << refused.err;
        EXPECT_TRUE(Contains(refused.err, c.Holds)) << refused.err;
        // The folder and the document are both named after the file without its extension:
        // netlist.txt would give "Imported netlist.PrjPcb/netlist.PcbDoc".
        const std::string base = fs::path(c.Name).stem().string();
        EXPECT_FALSE(Exists(out_ + "Imported " + base + ".PrjPcb/" + base + ".PcbDoc"));
    }
}

TEST_F(RampartCommand, DamagedExtractsFailSayingWhyAndLeaveNoBoard) {
    const std::string whole = ReadFile(Fixture("board.alg"));
    // Keeps the views before the net rules. What is appended has a sound net rules view and then a
    // pad view with PAD_NAME as its only column, so reading stops at the missing layer column.
    const std::string cut = whole.substr(0, whole.find("A!NET_NAME!NET_SPACING_TYPE"));
    WriteFile(work_ + "cut.alg", cut + "A!NET_NAME!NET_SPACING_TYPE!\r\nJ!job!\r\nS!SIG1!8MIL!\r\n"
                                       "A!PAD_NAME!\r\nJ!job!\r\nS!P1!\r\n");
    // Taken after cut.alg is written, so the file belongs to both lists and only what the import
    // adds could make them differ.
    const std::vector<std::string> before = Entries(work_);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"cut.alg", "Error   : Missing Layer keyword in Pad Stack view, stopping translation."}};
    for (const auto& c : cases) {
        // The import fails, and leaves no board document.
        const Outcome run = Quorin({"import", work_ + c.name, "--out", out_});
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_TRUE(Contains(run.err, "could not be read; the reason is in the log.")) << run.err;
        const std::string base = fs::path(c.name).stem().string();
        const std::string folder = out_ + "Imported " + base + ".PrjPcb/";
        // The error output only points to the log, so the actual reason has to be looked for
        // there.
        const std::string log = ReadFile(folder + base + ".LOG");
        EXPECT_TRUE(Contains(log, c.reason)) << log;
        EXPECT_FALSE(Exists(folder + base + ".PcbDoc"));
    }
    // Only the output folder was written.
    std::vector<std::string> after = Entries(work_);
    // Drops the output folder and everything below it, as all those relative paths begin with
    // "out". A work file whose name began that way would be dropped too.
    after.erase(std::remove_if(after.begin(), after.end(), [](const std::string& e) { return e.rfind("out", 0) == 0; }),
                after.end());
    EXPECT_EQ(after, before);
}

// A layer view that lacks a column its reader needs, or whose header is
// lost so that its records follow another view's, is said with the view
// and the column; a record with another count of fields than its header,
// with its line.
TEST_F(RampartCommand, AViewWithoutTheColumnsItNeedsIsNamedWithItsColumn) {
    const std::string whole = ReadFile(Fixture("board.alg"));
    // Each line keeps its newline, so joining chosen lines again gives a valid extract without
    // further care.
    std::vector<std::string> lines;
    for (size_t at = 0; at < whole.size();) {
        const size_t end = whole.find('\n', at);
        lines.push_back(whole.substr(at, end - at + 1));
        at = end == std::string::npos ? whole.size() : end + 1;
    }
    std::string misspelt = whole;
    // Swaps the R for a two-byte UTF-8 letter. The header still names the same number of columns,
    // so the records match it and only the lost column is there to report.
    misspelt.replace(misspelt.find("LAYER_CONDUCTOR"), 15, "LAYE\xC3\xBC_CONDUCTOR");
    std::string headerless;
    for (size_t i = 0; i < lines.size(); ++i)
        if (i < 2 || i > 6) headerless += lines[i];  // the board's record and the layer view's header, job, two records
    const struct {
        const char* Name;
        std::string Text;
        std::vector<const char*> Said;
    } cases[] = {
        {"misspelt.alg", misspelt,
         {"Warning : The layer view (line 4) has no LAYER_CONDUCTOR column: none of its layers is read as a "
          "conductor layer."}},
        {"headerless.alg", headerless,
         {"Warning : Line 3 of the board view holds 10 field(s) where its header names 7.",
          "Warning : The layer view has no header at line 4 (a record stands there): its records are not read, and "
          "no conductor layer comes from it."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(work_ + c.Name, c.Text);
        const Outcome run = Quorin({"import", work_ + c.Name, "--out", out_});
        // These are warnings and not errors, so the import must still succeed.
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string base = fs::path(c.Name).stem().string();
        const std::string log = ReadFile(out_ + "Imported " + base + ".PrjPcb/" + base + ".LOG");
        for (const char* said : c.Said) EXPECT_TRUE(Contains(log, said)) << log;
    }
    // Past ten such records of a view, their number.
    std::string rows = ReadFile(Fixture("other_views.alg"));
    const size_t first = rows.find("S!VIN!C1!1!+!!!");
    std::string many;
    // One field too many: VIN, C1, 1, +, two empty ones and "extra" make 7, where the header names
    // 6.
    for (int i = 0; i < 12; ++i) many += "S!VIN!C1!1!+!!!extra!\n";
    rows.insert(first, many);
    WriteFile(work_ + "many.alg", rows);
    const Outcome manyRun = Quorin({"import", work_ + "many.alg", "--out", out_});
    const std::string manyLog = ReadFile(out_ + "Imported many.PrjPcb/many.LOG");
    EXPECT_TRUE(Contains(manyLog, "Warning : Line 7 of the connectivity view holds 7 field(s) where its header names 6."))
        << manyLog;
    EXPECT_TRUE(Contains(manyLog, "Line 16 of the connectivity view holds 7 field(s)")) << manyLog;
    EXPECT_FALSE(Contains(manyLog, "Line 17 of the connectivity view")) << manyLog;
    EXPECT_TRUE(Contains(manyLog, "Warning : 2 more line(s) of the connectivity view hold another count of fields than "
                                  "its header."))
        << manyLog;
    // The whole fixture's records all match their headers.
    const Outcome whole_run = Quorin({"import", WorkCopy("board.alg"), "--out", out_ + "whole/"});
    EXPECT_FALSE(Contains(ReadFile(out_ + "whole/Imported board.PrjPcb/board.LOG"), "field(s) where its header names"));
}

// Loads the importer library into the test process and calls its controller directly, without the
// command line.
class RampartTestMode : public RampartInstall {
protected:
    void TearDown() override {
        // The controller must go before the library: its code lives there, and releasing it after
        // the unload would call into memory no longer mapped. The base class cleans up last.
        controller_ = nullptr;
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
        RampartInstall::TearDown();
    }
    // Installs the importer, starts the host, opens the test mode key and only then loads the
    // library. The reference returned stays valid until TearDown, as the fixture keeps the
    // controller.
    IImporterController& Load() {
        fs::copy_file(std::string(RAMPART_SYSTEM_DIR) + "/Rampart.IWZ", system_ + "Rampart.IWZ");
        StartHost();
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        EXPECT_TRUE(registry.OpenKey("\\Software\\Quorin\\TestMode", true));
        module_ = LoadLibrary(system_ + "Rampart.IWZ");
        // An expectation, because the fatal ASSERT forms work only in functions that return void,
        // and this one returns a reference.
        EXPECT_NE(module_, nullptr) << LastDynLibError();
        auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(module_, "GetImporterController"));
        IImporterController* raw = nullptr;
        if (entry) entry(&raw);
        // Attaching takes over the pointer the entry point handed out, so the member is what lets
        // go of it in TearDown.
        controller_ = ComPtr<IImporterController>::attach(raw);
        return *controller_;
    }
    HMODULE module_ = nullptr;
    ComPtr<IImporterController> controller_;
};

TEST_F(RampartTestMode, ImportsDirectlyIntoAFreshFolderAndNamesItsKinds) {
    IImporterController& c = Load();
    WideString text;
    c.GetName(text);
    EXPECT_EQ(text, u"AllegroPCB");
    int32_t count = 0;
    c.GetDocKindCount(count);
    EXPECT_EQ(count, 2);
    // Kinds are numbered from 0, so index 1 is the second and last of the two.
    c.GetDocKindDescription(1, text);
    EXPECT_EQ(text, u"Allegro PCB (*.alg)");
    const std::string source = WorkCopy("board.alg");
    WideString kind;
    EXPECT_EQ(c.GetDocKindOfFile(AnsiToWide(source), kind), S_OK);
    EXPECT_EQ(kind, u"Allegro_PCB");
    std::string bytes(400, '\0');
    // Another version mark at the same offset as in the command tests, where it is allv16; both
    // must be taken for a binary board.
    bytes.replace(248, 6, "allv14");
    WriteFile(work_ + "binary.brd", bytes);
    EXPECT_EQ(c.GetDocKindOfFile(AnsiToWide(work_ + "binary.brd"), kind), S_OK);
    EXPECT_EQ(kind, u"Allegro_PCB");
    // An extract under a ".txt" name is one of this importer's documents;
    // an extract of views that hold no board is no document kind of it, and
    // is taken only to be refused with the reason.
    WriteFile(work_ + "notes.txt", ReadFile(source));
    EXPECT_EQ(c.GetDocKindOfFile(AnsiToWide(work_ + "notes.txt"), kind), S_OK);
    EXPECT_EQ(kind, u"Allegro_PCB");
    WriteFile(work_ + "netlist.txt", "A!NET_NAME!REFDES!PIN_NUMBER!PIN_NAME!\nJ!job!\nS!VIN!C1!1!+!\n");
    // Starts out false, so that the true expected below can only come from the call.
    bool can = false;
    EXPECT_EQ(c.CanImportFile(AnsiToWide(work_ + "netlist.txt"), can), S_OK);
    EXPECT_TRUE(can);
    EXPECT_EQ(c.GetDocKindOfFile(AnsiToWide(work_ + "netlist.txt"), kind), S_OK);
    // The variable still held "Allegro_PCB" from the file before, so this also shows that the call
    // clears it.
    EXPECT_EQ(kind, u"");
    {
        // Creation succeeds and yields an object; the refusal comes only when IsValid is asked.
        // The object must still be handed back through FreeImporterFile.
        IImporterFile* refused = nullptr;
        ASSERT_EQ(c.CreateImporterFile(AnsiToWide(work_ + "netlist.txt"), refused), S_OK);
        ASSERT_NE(refused, nullptr);
        bool valid = true;
        EXPECT_NE(refused->IsValid(valid), S_OK);
        EXPECT_EQ(c.FreeImporterFile(refused), S_OK);
        EXPECT_NE(c.ImportFile(AnsiToWide(work_ + "netlist.txt")), S_OK);
        // The refused import must not even create its folder, unlike the command line's failed
        // imports, which leave one with a log.
        EXPECT_FALSE(Exists(work_ + "Imported netlist/"));
    }
    // Begins with "A!" as an extract does, but no job line follows. The flag is still true from
    // the netlist file, so the call has to reset it.
    WriteFile(work_ + "other.txt", "A!x!\nnot an extract\n");
    EXPECT_EQ(c.CanImportFile(AnsiToWide(work_ + "other.txt"), can), S_OK);
    EXPECT_FALSE(can);
    // A project of the user's under the very name an import gives its own project, placed beside
    // the source to show that it is not overwritten.
    WriteFile(work_ + "board.PrjPcb", "the user's own project");
    ASSERT_EQ(c.ImportFile(AnsiToWide(source)), S_OK);
    // The second import of the same source must not reuse the first one's folder: it goes to
    // "Imported (1) board/", and both folders must hold all three files.
    ASSERT_EQ(c.ImportFile(AnsiToWide(source)), S_OK);
    // Each import in a folder of its own; nothing beside the source replaced.
    EXPECT_EQ(ReadFile(work_ + "board.PrjPcb"), "the user's own project");
    EXPECT_FALSE(Exists(work_ + "board.LOG"));
    for (const char* folder : {"Imported board/", "Imported (1) board/"})
        for (const char* file : {"board.PrjPcb", "board.LOG", "board.PcbDoc"})
            EXPECT_TRUE(Exists(work_ + folder + file)) << folder << file;
    const std::string log = ReadFile(work_ + "Imported board/board.LOG");
    // Here the log names the document by its bare file name, where the command line's log gives
    // the whole path.
    EXPECT_TRUE(Contains(log, "Section : Document - board.alg\r\n")) << log;

    // The importer file as the wizard reaches it.
    IImporterFile* raw = nullptr;
    ASSERT_EQ(c.CreateImporterFile(AnsiToWide(source), raw), S_OK);
    ASSERT_NE(raw, nullptr);
    ComPtr<IImporterFile> file = ComPtr<IImporterFile>::attach(raw);
    // A second interface of the same object, held by a reference of its own that has to be dropped
    // before the object is freed.
    ComPtr<IAllegroFile> allegro = file.as<IAllegroFile>();
    ASSERT_TRUE(allegro);
    // Preset to a value other than the expected 0, so that a call which sets nothing would be
    // noticed.
    uint8_t documentKind = 9;
    EXPECT_EQ(allegro->GetDocumentKind(documentKind), S_OK);
    EXPECT_EQ(documentKind, 0);
    ComPtr<TRecordingStatus> status(new TRecordingStatus);
    EXPECT_EQ(allegro->Analyze(status.get()), S_OK);
    WideString message;
    EXPECT_EQ(allegro->GetMessage(0, message), S_OK);
    EXPECT_EQ(message, u"board.PcbDoc");
    // Detaching gives up ownership without a release, because FreeImporterFile takes the object
    // back. The other interface is let go first, so that no reference outlives the object.
    raw = file.detach();
    allegro = nullptr;
    EXPECT_EQ(c.FreeImporterFile(raw), S_OK);
    IImporterFile* none = nullptr;
    // A file of no known kind is not an error: the call reports success and leaves the pointer
    // null, so a caller must test the pointer as well as the result.
    EXPECT_EQ(c.CreateImporterFile(AnsiToWide(work_ + "board.PrjPcb"), none), S_OK);
    EXPECT_EQ(none, nullptr);
}

}  // namespace
