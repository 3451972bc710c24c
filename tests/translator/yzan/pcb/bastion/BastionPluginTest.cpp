// Bastion's units in a host started by the test: file recognition, the file
// objects and their temporary ASCII files, the bound outside libraries, the
// controller's kinds and the host loader convention.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BastionTestHelper.h"
#include "HearthApi.h"
#include "ComBase.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RT_ClientAPI.h"
#include "RT_DocumentUtils.h"
#include "RT_Workspace.h"
#include "RT_PcbObjects.h"
#include "StatusHandler.h"
#include "YZANBoundLibraries.h"
#include "YZANAdapters.h"
#include "YZANController.h"
#include "YZANFileAdapters.h"
#include "YZANFileObjects.h"
#include "YZANFileStructure.h"
#include "YZANImport.h"
#include "YZANRecognise.h"
#include "YZANServerModule.h"

namespace {

using namespace bastiontest;
namespace fs = std::filesystem;

class BastionPlugin : public BastionInstall {
protected:
    void SetUp() override {
        StartHost();
        InitYZANImptPreferenceUnit();
        // The plug-in maps its adapters once, when it starts.
        static const bool mapped = [] {
            MapYZANFileAdapters();
            MapFileStructureAdapters();
            InitBastionObjectManager();
            return true;
        }();
        (void)mapped;
    }
    void TearDown() override {
        SetYZANBoundLibraries(nullptr);
        FinalizeYZANImptPreferenceUnit();
        StopHost();
    }
};

TEST_F(BastionPlugin, FilesAreRecognisedByTheirText) {
    struct Case {
        std::string fixture, as;
        bool firstLine, design, netlist, library, validator;
    } const cases[] = {
        {"bastion/board.pcb", "", true, true, false, false, true},
        {"bastion/board.pcb", "UPPER.PCB", true, true, false, false, true},  // the extension's case is ignored
        {"bastion/lower-header.pcb", "", true, false, false, false, true},  // whole-text tests want the exact case
        {"bastion/design-without-header.pcb", "", true, false, false, false, true},
        {"bastion/nets.net", "", true, false, true, false, false},
        {"bastion/netlist-with-schematic.net", "", true, false, false, false, false},
        {"library.lia", "", true, false, false, true, false},
        {"bastion/library-without-parts.lia", "", true, false, false, false, false},
        {"bastion/board.pcb", "board.txt", true, false, false, false, true},  // wrong extension
        {"bastion/binary.pcb", "", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const std::string path = WorkCopy(c.fixture, c.as);
        SCOPED_TRACE(path);
        EXPECT_EQ(RecognisedPCBFile(path), c.firstLine);
        EXPECT_EQ(IsYZANPcbDesignFile(path), c.design);
        EXPECT_EQ(IsYZANNetlistFile(path), c.netlist);
        EXPECT_EQ(IsYZANLibraryFile(path), c.library);
        EXPECT_EQ(ValidateYZANPcbParameters(("FilePath=" + path).c_str()), c.validator);
    }
    EXPECT_FALSE(RecognisedPCBFile(work_ + "missing.pcb"));
    EXPECT_FALSE(ValidateYZANPcbParameters("ProjectPath=x"));
}

// The whole-text tests read a file a block at a time: a word, or a string's
// escape, that crosses the border between two blocks counts as it does in
// the whole text. Each text is written with its telling part at every place
// around the first border.
TEST_F(BastionPlugin, WordsAcrossTheReadingBlocksAreFound) {
    const size_t border = cRecogniseBlockSize;
    struct Case {
        const char* name;
        std::string head, word, tail;
        bool design, netlist, library;
    } const cases[] = {
        {"design.pcb", "ORVEL_ASCII \"a.pcb\"\n(pcbDesign \"a\" (", "pcbDesignHeader", " (x 1)))\n", true, false, false},
        // The header word far from the start, after the design's records.
        {"late.pcb", "(pcbDesign \"a\" (pcbDesignHeader (x 1)) (", "ORVEL_ASCII", "))\n", true, false, false},
        // A netlist that holds a design's word is none.
        {"nets.net", "YZAN_ASCII \"a.net\"\n(netlist \"n\" (", "pcbDesign", " 1))\n", false, false, false},
        {"parts.lia", "WemboPRO_ASCII \"a.lia\"\n(library \"l\" (", "compDef", " \"c\"))\n", false, false, true},
        // A word of another kind after the library's first component
        // still refuses it, wherever it stands.
        {"mixed.lia", "WemboPRO_ASCII \"a.lia\"\n(library \"l\" (compDef \"c\") (", "netlist", " 1))\n", false, false,
         false},
        // A library cut short inside a string whose escaped quote crosses
        // the border: it ends inside the string, so it is taken.
        {"cut.lia", "ORVEL_ASCII \"a.lia\"\n(library \"l\" (x \"", "\\\"", "))", false, false, true},
    };
    for (const Case& c : cases)
        for (size_t at = border - c.word.size(); at <= border + 1; ++at) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at));
            ASSERT_LT(c.head.size(), at);
            const std::string text = c.head + std::string(at - c.head.size(), ' ') + c.word + c.tail;
            const std::string path = work_ + c.name;
            WriteFile(path, text);
            EXPECT_EQ(IsYZANPcbDesignFile(path), c.design);
            EXPECT_EQ(IsYZANNetlistFile(path), c.netlist);
            EXPECT_EQ(IsYZANLibraryFile(path), c.library);
            EXPECT_EQ(HeaderlessPcbDesignReason(path).empty(), true);
        }
    // A design without its header record, its design word across the
    // border: refused with the reason.
    const std::string start = "ORVEL_ASCII \"b.pcb\"\n(";
    const std::string headerless = start + std::string(border - 4 - start.size(), ' ') + "pcbDesign \"b\")\n";
    WriteFile(work_ + "headerless.pcb", headerless);
    EXPECT_FALSE(IsYZANPcbDesignFile(work_ + "headerless.pcb"));
    EXPECT_FALSE(HeaderlessPcbDesignReason(work_ + "headerless.pcb").empty());
    // The end of one block and the start of the next make no word when the
    // text between them was read with the first: the halves stand apart.
    const std::string nets = "ORVEL_ASCII \"c.net\"\n(netlist (";
    const std::string apart =
        nets + std::string(border - 5 - nets.size(), ' ') + "pcbDe" + std::string(300, ' ') + "sign))\n";
    WriteFile(work_ + "apart.net", apart);
    EXPECT_TRUE(IsYZANNetlistFile(work_ + "apart.net"));
}

TEST_F(BastionPlugin, FileObjectsAndTheControllerClassifyFiles) {
    struct Case {
        std::string fixture, as;
        int docKind;  // -1: no file object
        std::string kind;
        bool refused = false;  // taken only to be refused with its reason
    } const cases[] = {
        {"bastion/board.pcb", "", eYZANPcb, "YZAN16_PCB"},
        {"bastion/board.pcb", "Second.PCB", eYZANPcb, "YZAN16_PCB"},
        // A netlist is no kind of the controller; it is taken so that its
        // refusal says what it is.
        {"bastion/nets.net", "", eYZANNetlist, "", true},
        {"bastion/netlist-with-schematic.net", "", -1, ""},
        {"library.lia", "", eYZANLibrary, "YZAN16_LIA"},
        {"library.lia", "library.LIB", -1, ""},  // only the converter or the schematic loader know ".LIB"
        {"bastion/lower-header.pcb", "", -1, ""},
        {"bastion/design-without-header.pcb", "", -1, "", true},
    };
    ComPtr<TImporterController_YZANAscii> controller(new TImporterController_YZANAscii);
    for (const Case& c : cases) {
        const std::string path = WorkCopy(c.fixture, c.as);
        SCOPED_TRACE(path);
        std::unique_ptr<TYZANAsciiFile> file = CreateYZANFileObject(path);
        EXPECT_EQ(file ? file->DocKind : -1, c.docKind);
        WideString kind;
        bool can = true;
        EXPECT_EQ(controller->GetDocKindOfFile(AnsiToWide(path), kind), S_OK);
        EXPECT_EQ(controller->CanImportFile(AnsiToWide(path), can), S_OK);
        EXPECT_EQ(WideToAnsiString(kind), c.kind);
        EXPECT_EQ(can, !c.kind.empty() || c.refused);
        EXPECT_EQ(YZANRefusalReason(path).empty(), !c.refused);
        if (!can) continue;
        // What the controller takes it makes an importer file of; a refused
        // one says why when asked whether it is valid.
        IImporterFile* raw = nullptr;
        ASSERT_EQ(controller->CreateImporterFile(AnsiToWide(path), raw), S_OK);
        ASSERT_NE(raw, nullptr);
        ComPtr<IImporterFile> taken = ComPtr<IImporterFile>::attach(raw);
        bool valid = false;
        EXPECT_EQ(SUCCEEDED(taken->IsValid(valid)) && valid, !c.refused);
    }
}

// The file road's project, as the wizard makes it: a design goes into a PCB
// project, a library into an integrated-library project in a folder named
// after the whole file name, a database library into the free documents.
TEST_F(BastionPlugin, TheImporterFileNamesTheProjectItsFileRoadMakes) {
    const std::string board = WorkCopy("bastion/board.pcb"), library = WorkCopy("library.lia");
    TYZANImptPreference* preference = YZANImptPreference();
    ASSERT_NE(preference, nullptr);
    const struct {
        std::string file;
        uint8_t outputLibType;
        const char *folder, *project;
        bool freeDocuments;
    } cases[] = {
        {board, 0, "board.PrjPcb", "board.PrjPcb", false},
        {board, 2, "board.PrjPcb", "board.PrjPcb", false},
        {library, 0, "library.lia", "library.LibPkg", false},
        {library, 1, "library.lia", "library.LibPkg", true},
        {library, 2, "library.lia", "library.LibPkg", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.outputLibType));
        preference->Importer.OutputLibType = c.outputLibType;
        auto* file = new TYZANImporterFile(c.file);
        IImporterFile* raw = nullptr;
        ASSERT_TRUE(BastionObjectManager().GetInterface(file, raw));
        ComPtr<IImporterFile> held = ComPtr<IImporterFile>::attach(raw);
        ComPtr<IImporterFileProject> target = held.as<IImporterFileProject>();
        ASSERT_TRUE(target);
        WideString folder, project;
        bool freeDocuments = !c.freeDocuments;
        EXPECT_EQ(target->GetProjectTarget(folder, project, freeDocuments), S_OK);
        EXPECT_EQ(WideToAnsiString(folder), c.folder);
        EXPECT_EQ(WideToAnsiString(project), c.project);
        EXPECT_EQ(freeDocuments, c.freeDocuments);
        target = nullptr;
        held = nullptr;
        delete file;
    }
    preference->Importer.OutputLibType = 0;
}

TEST_F(BastionPlugin, AnalysisListsTheDocumentsAnImportProduces) {
    auto design = CreateYZANFileObject(WorkCopy("bastion/board.pcb"));
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->ItemCount(), 1);
    EXPECT_EQ(design->GetItem(0), "board.PcbDoc");
    EXPECT_EQ(design->GetItem(1), "");

    auto library = CreateYZANFileObject(WorkCopy("library.lia"));
    ASSERT_NE(library, nullptr);
    library->ImporterOptions.OutputLibType = 2;
    ASSERT_EQ(library->ItemCount(), 3);
    EXPECT_EQ(library->GetItem(0), "library.SchLib");
    EXPECT_EQ(library->GetItem(1), "library.PcbLib");
    EXPECT_EQ(library->GetItem(2), "library.CSV");
    EXPECT_EQ(library->GetItem(3), "");

    // Assigning across classes changes nothing.
    library->AssignTo(*design);
    EXPECT_EQ(design->FileName, work_ + "board.pcb");
    EXPECT_EQ(design->ItemCount(), 1);
}

TEST_F(BastionPlugin, ATemporaryAsciiFileGoesWithItsLastHolder) {
    const std::string temporary = WorkCopy("bastion/board.pcb", "board.ascii0");
    const std::string plain = WorkCopy("bastion/board.pcb");
    auto original = std::make_unique<TYZANPCBDesignFile>(work_ + "board.bin");
    original->AdoptTemporaryAsciiFile(temporary);
    std::unique_ptr<TYZANAsciiFile> clone = original->Clone();
    std::unique_ptr<TYZANAsciiFile> second = clone->Clone();
    EXPECT_EQ(second->GetAsciiFileName(), temporary);
    original.reset();
    EXPECT_TRUE(Exists(temporary));
    clone.reset();
    EXPECT_TRUE(Exists(temporary));
    EXPECT_GT(second->ItemCount(), 0);  // still parses its file
    second.reset();
    EXPECT_FALSE(Exists(temporary));

    // A file's own ASCII name is never deleted.
    auto file = std::make_unique<TYZANPCBDesignFile>(plain);
    file->Analyze(nullptr);
    EXPECT_EQ(file->GetAsciiFileName(), plain);
    file.reset();
    EXPECT_TRUE(Exists(plain));
}

TEST_F(BastionPlugin, TheOutsideLibrariesAreLoadedFromTheSystemFolderOnly) {
    const std::string planted = work_ + "planted/";
    fs::create_directories(planted);
    fs::copy_file(BASTION_FAKE_CONVERTER, planted + "YzanB2A.dll");
    fs::copy_file(BASTION_FAKE_LINTEL, planted + "Lintel.DLL");
    const std::string binary = WorkCopy("bastion/binary.pcb");
    {
        // Neither the current folder nor the search path is looked at.
        const fs::path before = fs::current_path();
        fs::current_path(planted);
        TYZANBoundLibraries libraries(system_);
        fs::current_path(before);
        EXPECT_FALSE(libraries.ConverterBound());
        EXPECT_FALSE(libraries.SchematicLoaderBound());
        EXPECT_EQ(libraries.IsValidSCHDesign, nullptr);
        uint8_t kind = 9, format = 9;
        EXPECT_FALSE(libraries.BinaryFileInfo(binary, kind, format));
        SetYZANBoundLibraries(&libraries);
        EXPECT_EQ(CreateYZANFileObject(binary), nullptr);  // binary files cannot be imported without it
        SetYZANBoundLibraries(nullptr);
    }
    fs::copy_file(BASTION_FAKE_CONVERTER, system_ + "YzanB2A.dll");
    fs::copy_file(BASTION_FAKE_LINTEL, system_ + "Lintel.DLL");
    TYZANBoundLibraries libraries(system_);
    ASSERT_TRUE(libraries.ConverterBound());
    ASSERT_TRUE(libraries.SchematicLoaderBound());
    ASSERT_NE(libraries.IsValidSCHDesign, nullptr);
    EXPECT_TRUE(libraries.IsValidSCHDesign(u"/designs/Top.SCH"));
    EXPECT_EQ(libraries.ConstructAsciiFile, nullptr);  // what the loader does not export stays unbound
    uint8_t kind = 0, format = 0;
    EXPECT_TRUE(libraries.BinaryFileInfo(binary, kind, format));
    EXPECT_EQ(kind, eYZANPcb);
    EXPECT_EQ(format, eYZANBinary);
    EXPECT_FALSE(libraries.BinaryFileInfo(WorkCopy("bastion/board.pcb"), kind, format));
}

TEST_F(BastionPlugin, BinaryFilesAreConvertedToTemporaryFilesThatClonesShare) {
    fs::copy_file(BASTION_FAKE_CONVERTER, system_ + "YzanB2A.dll");
    TYZANBoundLibraries libraries(system_);
    SetYZANBoundLibraries(&libraries);
    auto first = CreateYZANFileObject(WorkCopy("bastion/binary.pcb"));
    auto second = CreateYZANFileObject(WorkCopy("bastion/binary.pcb", "other/binary.pcb"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Format, eYZANBinary);
    first->Analyze(nullptr);
    second->Analyze(nullptr);
    const std::string a = first->GetAsciiFileName(), b = second->GetAsciiFileName();
    EXPECT_EQ(fs::path(a).filename(), "binary.ascii0");
    EXPECT_EQ(fs::path(b).filename(), "binary.ascii1");
    EXPECT_TRUE(first->Prepared);
    EXPECT_EQ(ReadFile(a).rfind("ORVEL_ASCII \"binary.pcb\"", 0), 0u);
    EXPECT_EQ(first->GetItem(0), "binary.PcbDoc");

    std::unique_ptr<TYZANAsciiFile> clone = first->Clone();
    first.reset();
    EXPECT_TRUE(Exists(a));
    clone.reset();
    second.reset();
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));

    // A translation that fails half way: its partial file is never read as
    // the design, the analysis fails with the reason, and the partial file
    // goes with the file object.
    const std::string binary = ReadFile(Fixture("bastion/binary.pcb"));
    const size_t design = binary.find("(pcbDesign");
    ASSERT_NE(design, std::string::npos);
    WriteFile(work_ + "half.pcb", binary.substr(0, design) + "TRANSLATION_FAILS_HERE\n" + binary.substr(design));
    auto half = CreateYZANFileObject(work_ + "half.pcb");
    ASSERT_NE(half, nullptr);
    ComPtr<IYZANImporter_AsciiFile> intf = YZANInterfaceOf<IYZANImporter_AsciiFile>(half.get());
    ASSERT_TRUE(intf);
    EXPECT_EQ(intf->Analyze(nullptr), static_cast<HRESULT>(0x8000FFFF));
    EXPECT_FALSE(half->Prepared);
    EXPECT_EQ(half->Items.Count(), 0);
    const std::string partial = half->GetAsciiFileName();
    EXPECT_TRUE(Exists(partial));
    intf = nullptr;
    half.reset();
    EXPECT_FALSE(Exists(partial));

    // On the file road the reason reaches the file's own ".LOG".
    auto* road = new TYZANImporterFile(work_ + "half.pcb");
    ASSERT_TRUE(road->IsValid());
    EXPECT_ANY_THROW(road->Import(nullptr, nullptr, work_, nullptr));
    ASSERT_TRUE(road->SaveLogToFile(work_ + "half.LOG"));
    const std::string log = ReadFile(work_ + "half.LOG");
    EXPECT_TRUE(Contains(log, "    Error   : Import failed: The binary file " + work_ +
                                  "half.pcb could not be translated to ASCII format\r\n"))
        << log;
    delete road;
}

TEST_F(BastionPlugin, TheLoaderImportsIntoANewProjectAndAnswersWhetherItDid) {
    const std::string board = WorkCopy("bastion/board.pcb");
    for (const char* folder : {"Imported board.pcb/", "Imported (1) board.pcb/"}) {
        EXPECT_EQ(LoadYZANPcbParameters(("FilePath=" + board + "|RunOptionsDialog=false").c_str()), 0);
        EXPECT_FALSE(DialogsEnabled);
        const std::string made = work_ + folder;
        EXPECT_TRUE(Exists(made + "board.PrjPcb")) << made;
        EXPECT_TRUE(Contains(ReadFile(made + "board.PcbDoc"), "\"VCC\"")) << made;  // the saved board holds the design
        const std::string log = ReadFile(made + "board.LOG");
        EXPECT_EQ(log.rfind("YZAN Importer Log\r\nProject : board.PrjPcb\r\n", 0), 0u) << log;
        EXPECT_TRUE(Contains(log, "Importing Document - " + board)) << log;
    }
    EXPECT_TRUE(Contains(ReadFile(work_ + "Imported board.pcb/board.PrjPcb"), "board.PcbDoc"));

    // Files it cannot import answer a failure and make nothing.
    const std::string binary = WorkCopy("bastion/binary.pcb");
    for (const std::string& parameters : {"FilePath=" + binary, std::string("ProjectPath=x"),
                                          "FilePath=" + work_ + "missing.pcb"}) {
        EXPECT_EQ(LoadYZANPcbParameters(parameters.c_str()), 1) << parameters;
        EXPECT_TRUE(DialogsEnabled);
    }
    EXPECT_FALSE(Exists(work_ + "Imported binary.pcb"));
}

TEST_F(BastionPlugin, TheLoaderNeverWritesOverAnExistingDocument) {
    const std::string board = WorkCopy("bastion/board.pcb");
    const std::string project = work_ + "target/Target.PrjPcb";
    fs::create_directories(work_ + "target");
    WriteFile(work_ + "target/board.PcbDoc", "the user's own board");
    WriteFile(work_ + "target/board (1).PcbDoc", "another board");
    EXPECT_EQ(LoadYZANPcbParameters(("FilePath=" + board + "|ProjectPath=" + project).c_str()), 0);
    EXPECT_EQ(ReadFile(work_ + "target/board.PcbDoc"), "the user's own board");
    EXPECT_EQ(ReadFile(work_ + "target/board (1).PcbDoc"), "another board");
    EXPECT_TRUE(Exists(work_ + "target/board (2).PcbDoc"));
    const std::string log = ReadFile(work_ + "target/board (2).LOG");
    EXPECT_TRUE(Contains(log, "Document board.PcbDoc exists and is kept; the import is saved as board (2).PcbDoc"))
        << log;
    const std::string saved = ReadFile(project);
    EXPECT_TRUE(Contains(saved, "board (2).PcbDoc")) << saved;
}


// The import of a design reads the file as it is then, also when it
// changed after the analysis read it (here a value of the same length, so
// that the size stays). The analysis keeps the text of a file that has not
// changed for a few seconds: the changed case waits that long first, so
// that its import would take the kept text if it did not see the change.
TEST_F(BastionPlugin, ADesignChangedAfterItsAnalysisIsImportedAsItIsThen) {
    const std::string folder = work_ + "target/";
    const std::string first = ReadFile(Fixture("bastion/board.pcb"));
    std::string second = first;
    const size_t value = second.find("\"10k\"");
    ASSERT_NE(value, std::string::npos);
    second.replace(value, 5, "\"22k\"");
    auto imported = [&](bool changeAfterAnalysis) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string board = work_ + "board.pcb";
        WriteFile(board, changeAfterAnalysis ? first : second);
        if (changeAfterAnalysis) std::this_thread::sleep_for(std::chrono::milliseconds(3200));
        auto file = CreateYZANFileObject(board);
        EXPECT_NE(file, nullptr);
        if (!file) return std::string();
        file->Analyze(nullptr);
        if (changeAfterAnalysis) WriteFile(board, second);
        file->Import(nullptr, nullptr, folder, nullptr);
        return ReadFile(folder + "board.PcbDoc");
    };
    const std::string expected = imported(false);
    ASSERT_NE(expected.find("\"22k\""), std::string::npos);
    EXPECT_EQ(imported(true), expected);
}

TEST_F(BastionPlugin, ADesignImportClosesWhatItOpenedAndLeavesTheProjectsOtherDocumentsOpen) {
    const std::string board = WorkCopy("drawing_sheet.pcb");
    const std::string folder = work_ + "target/";
    fs::create_directories(folder);
    WriteFile(folder + "Target.PrjPcb", "");
    ComPtr<IProject> project = OpenTargetProject(folder + "Target.PrjPcb");
    ASSERT_TRUE(project);
    // A document the user had open in the project before.
    ComPtr<IServerDocument> own;
    OpenOrCreateDocument(folder + "own.PcbDoc", "PCB", "PCB Binary Files", own, true);
    ASSERT_TRUE(own);
    ASSERT_EQ(project->AddSourceDocument(AnsiToWide(folder + "own.PcbDoc")), S_OK);
    own = nullptr;

    auto file = CreateYZANFileObject(board);
    ASSERT_NE(file, nullptr);
    file->Import(nullptr, nullptr, folder, project.get());

    ComPtr<IClient> client = GetClient();
    auto open = [&](const std::string& name) {
        return static_cast<bool>(ComFetch<IServerDocument>(
            [&](IServerDocument*& d) { return client->GetDocumentByPath(AnsiToWide(folder + name), d); }));
    };
    EXPECT_TRUE(open("own.PcbDoc"));
    // The board and the output job of its print settings are saved and closed.
    EXPECT_FALSE(open("drawing_sheet.PcbDoc"));
    EXPECT_FALSE(open("drawing_sheet.OutJob"));
    EXPECT_TRUE(Contains(ReadFile(folder + "drawing_sheet.OutJob"), "PCB Print"));
    EXPECT_TRUE(Exists(folder + "drawing_sheet.PcbDoc"));
    const std::string saved = ReadFile(folder + "Target.PrjPcb");
    for (const char* document : {"own.PcbDoc", "drawing_sheet.PcbDoc", "drawing_sheet.OutJob"})
        EXPECT_TRUE(Contains(saved, document)) << document << " in " << saved;
}

// The host's busy cursor shows while a file is read and goes on every way
// out, also when the file's first word is wrong.
TEST_F(BastionPlugin, TheBusyCursorShowsWhileAFileIsReadAndGoesAfterwards) {
    class TCursorWatch : public TStatusHandler {
    public:
        explicit TCursorWatch(host::Host& h) : host_(h) {}
        HRESULT StartProgress(int32_t total) override {
            seen = host_.CursorStack();
            return TStatusHandler::StartProgress(total);
        }
        std::vector<int16_t> seen;

    private:
        host::Host& host_;
    };
    const std::string board = WorkCopy("bastion/board.pcb"), other = work_ + "other.pcb";
    WriteFile(other, "SOMETHING_ELSE \"other.pcb\"\n(asciiHeader)\n");
    ASSERT_NE(host_, nullptr);
    const std::vector<int16_t> before = host_->CursorStack();
    auto* watch = new TCursorWatch(*host_);
    ComPtr<IHandler_Status> status(static_cast<IHandler_Status*>(watch));
    {
        TYZANRootRun run(board, nullptr, nullptr, nullptr, status.get(), nullptr);
        run.Root->Parse();
    }
    std::vector<int16_t> busy = before;
    busy.push_back(-11);
    EXPECT_EQ(watch->seen, busy);
    EXPECT_EQ(host_->CursorStack(), before);
    {
        TYZANRootRun run(other, nullptr, nullptr, nullptr, status.get(), nullptr);
        run.Root->Parse();
        EXPECT_EQ(run.Root->OwnedLibrary, nullptr);
    }
    EXPECT_EQ(host_->CursorStack(), before);
}

// A design's footprint-naming examples come from the patterns it places,
// named by the pattern definition's original name and the placed graphics.
TEST_F(BastionPlugin, ADesignsNamingExamplesComeFromItsPlacedPatterns) {
    const std::string board = ReadFile(Fixture("bastion/board.pcb"));
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = board;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> examples;  // slots 1 to 3, "-" for none
    } cases[] = {
        {"numbered.pcb", board, {"RES/RES400/Primary", "-", "-"}},
        {"unnumbered.pcb", replaced("(padNum 1) (compPinRef \"1\")", "(padNum 1) (compPinRef \"A\")"),
         {"-", "-", "RES/RES400/Primary"}},
        // The library's component is not placed: no example.
        {"unplaced.pcb",
         replaced("(pattern (patternRef \"RES400_1\") (refDesRef \"R1\") (patternGraphicsNameRef \"Primary\") (pt 2000 3000))",
                  ""),
         {"-", "-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(work_ + c.name, c.text);
        auto file = CreateYZANFileObject(work_ + c.name);
        ASSERT_NE(file, nullptr);
        file->Analyze(nullptr);
        std::vector<std::string> found;
        for (const auto& example : file->Examples)
            found.push_back(example ? example->ComponentName + "/" + example->PatternName + "/" + example->PatternGraphics
                                    : "-");
        EXPECT_EQ(found, c.examples);
    }

    // A library's finders replace only the examples they find.
    TYZANLibraryFile library(WorkCopy("bastion/library-without-parts.lia"));
    TPCBExample earlier;
    earlier.ComponentName = "C";
    library.SetExample(&earlier, 1);
    library.Analyze(nullptr);
    EXPECT_EQ(library.Examples[0], nullptr);
    ASSERT_NE(library.Examples[1], nullptr);
    EXPECT_EQ(library.Examples[1]->ComponentName, "C");
}

// The library process started on an open PCB library imports into it (and
// leaves it open and unsaved); started on anything else it makes the
// library at PCBLibPath.
TEST_F(BastionPlugin, TheLibraryProcessImportsIntoTheLibraryDocumentItWasStartedOn) {
    const std::string library = WorkCopy("library.lia");
    const std::string own = work_ + "Open.PcbLib", other = work_ + "Other.PcbLib";
    ComPtr<IServerDocument> openLibrary, openBoard;
    OpenOrCreateDocument(own, "PCBLIB", "PCB Binary Files", openLibrary, true);
    OpenOrCreateDocument(work_ + "Open.PcbDoc", "PCB", "PCB Binary Files", openBoard, true);
    ASSERT_TRUE(openLibrary);
    ASSERT_TRUE(openBoard);
    const std::string before = ReadFile(own);
    auto run = [&](IUnknown* context) {
        std::string parameters = "FileName=" + library + "|PCBLibPath=" + other + "|RunLoadOptionsDialog=False";
        std::vector<char> buffer(parameters.begin(), parameters.end());
        buffer.resize(4096, '\0');
        LoadYZANPCBLibraryProcess(context, buffer.data(), static_cast<int32_t>(buffer.size()));
    };
    run(openLibrary.get());
    EXPECT_FALSE(Exists(other));
    EXPECT_EQ(ReadFile(own), before);  // not saved behind the user's back
    SaveDocumentAs(openLibrary.get(), true, "PCB Binary Files");
    EXPECT_TRUE(Contains(ReadFile(own), "RES400_1")) << ReadFile(own);

    run(openBoard.get());
    ASSERT_TRUE(Exists(other));
    EXPECT_TRUE(Contains(ReadFile(other), "RES400_1")) << ReadFile(other);
}

// The symbol-naming examples of a library come from the schematic loader:
// the slots it fills answer them, the others (all three without it) answer
// an empty interface; a clone carries them.
TEST_F(BastionPlugin, TheSchematicLoaderGivesALibrarysSymbolExamples) {
    const std::string library = WorkCopy("library.lia");
    using TGetter = HRESULT (IYZANImporter_LIAFile::*)(IYZANImporter_SCHExample*&);
    const TGetter getters[3] = {&IYZANImporter_LIAFile::GetSCHExample1, &IYZANImporter_LIAFile::GetSCHExample2,
                                &IYZANImporter_LIAFile::GetSCHExample3};
    auto examples = [&](IYZANImporter_LIAFile* lia) {
        std::vector<std::string> texts;
        for (TGetter get : getters) {
            IYZANImporter_SCHExample* raw = nullptr;
            EXPECT_EQ((lia->*get)(raw), S_OK);
            ComPtr<IYZANImporter_SCHExample> example = ComPtr<IYZANImporter_SCHExample>::attach(raw);
            if (!example) {
                texts.push_back("-");
                continue;
            }
            WideString component, symbols, name;
            EXPECT_EQ(example->GetComponentName(component), S_OK);
            EXPECT_EQ(example->GetSymbolNames(symbols), S_OK);
            EXPECT_EQ(example->GetNewComponentName(name), S_OK);
            texts.push_back(WideToAnsiString(component) + "|" + WideToAnsiString(symbols) + "|" +
                            WideToAnsiString(name));
        }
        return texts;
    };
    {
        auto file = CreateYZANFileObject(library);
        ASSERT_NE(file, nullptr);
        ComPtr<IYZANImporter_LIAFile> lia = YZANInterfaceOf<IYZANImporter_LIAFile>(file.get());
        ASSERT_TRUE(lia);
        ASSERT_EQ(lia->Analyze(nullptr), S_OK);
        EXPECT_EQ(examples(lia.get()), (std::vector<std::string>{"-", "-", "-"}));
    }
    fs::copy_file(BASTION_FAKE_SCHEMATIC_LOADER, system_ + "Lintel.DLL");
    TYZANBoundLibraries libraries(system_);
    ASSERT_NE(libraries.SCHLIB_GetExamples, nullptr);
    SetYZANBoundLibraries(&libraries);
    auto file = CreateYZANFileObject(library);
    ASSERT_NE(file, nullptr);
    ComPtr<IYZANImporter_LIAFile> lia = YZANInterfaceOf<IYZANImporter_LIAFile>(file.get());
    ASSERT_TRUE(lia);
    ASSERT_EQ(lia->Analyze(nullptr), S_OK);
    const std::vector<std::string> found{"RES|RES|RES", "-", "OPAMP|OPAMP:A, OPAMP:B|OPAMP_1"};
    EXPECT_EQ(examples(lia.get()), found);

    IYZANImporter_AsciiFile* rawClone = nullptr;
    ASSERT_EQ(lia->Clone(rawClone), S_OK);
    ASSERT_NE(rawClone, nullptr);
    ComPtr<IYZANImporter_LIAFile> clone = ComPtr<IYZANImporter_AsciiFile>(rawClone).as<IYZANImporter_LIAFile>();
    ASSERT_TRUE(clone);
    EXPECT_EQ(examples(clone.get()), found);
    clone = nullptr;
    DestroyYZANFileObject(rawClone);
    lia = nullptr;
    file.reset();
    SetYZANBoundLibraries(nullptr);
}

TEST_F(BastionPlugin, FileObjectsAreReachedThroughTheirInterfaces) {
    auto library = CreateYZANFileObject(WorkCopy("library.lia"));
    auto netlist = CreateYZANFileObject(WorkCopy("bastion/nets.net"));
    ASSERT_NE(library, nullptr);
    ASSERT_NE(netlist, nullptr);
    ComPtr<IYZANImporter_AsciiFile> file = YZANInterfaceOf<IYZANImporter_AsciiFile>(library.get());
    ASSERT_TRUE(file);
    ComPtr<IYZANImporter_LIAFile> lia = file.as<IYZANImporter_LIAFile>();
    ASSERT_TRUE(lia);
    ComPtr<IYZANImporter_AsciiFile> plain = YZANInterfaceOf<IYZANImporter_AsciiFile>(netlist.get());
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain.as<IYZANImporter_LIAFile>());  // a netlist has no library operations
    EXPECT_TRUE(plain.as<IYZANImporter_NetlistFile>());

    uint8_t kind = 0;
    int32_t count = 0;
    WideString item;
    EXPECT_EQ(lia->GetDocumentKind(kind), S_OK);
    EXPECT_EQ(kind, eYZANLibrary);
    EXPECT_EQ(lia->GetItemCount(count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(lia->GetItem(count, item), S_OK);
    EXPECT_TRUE(item.empty());
    // The naming examples: a component whose pins are numbered, with a
    // pattern of one variant; one with numbered pins on a pattern of several
    // variants; one whose pins are not numbered.
    struct ExampleCase {
        HRESULT (IYZANImporter_AsciiFile::*get)(IYZANImporter_PCBExample*&);
        std::string component, pattern, graphics;
    } const examples[] = {
        {&IYZANImporter_AsciiFile::GetExample1, "RES", "RES400_1", "Primary"},
        {&IYZANImporter_AsciiFile::GetExample2, "DUAL", "DIP8_1", "Primary"},
        {&IYZANImporter_AsciiFile::GetExample3, "OPAMP", "DIP8_1", "Primary"},
    };
    for (const ExampleCase& e : examples) {
        IYZANImporter_PCBExample* raw = reinterpret_cast<IYZANImporter_PCBExample*>(1);
        EXPECT_EQ((lia.get()->*e.get)(raw), S_OK);
        ComPtr<IYZANImporter_PCBExample> example = ComPtr<IYZANImporter_PCBExample>::attach(raw);
        ASSERT_TRUE(example) << e.component;
        WideString c, p, g;
        EXPECT_EQ(example->GetComponentName(c), S_OK);
        EXPECT_EQ(example->GetPatternName(p), S_OK);
        EXPECT_EQ(example->GetPatternGraphics(g), S_OK);
        EXPECT_EQ(WideToAnsiString(c) + "/" + WideToAnsiString(p) + "/" + WideToAnsiString(g),
                  e.component + "/" + e.pattern + "/" + e.graphics);
    }

    // Libraries and designs offer their layer maps; a netlist has none.
    auto design = CreateYZANFileObject(WorkCopy("bastion/board.pcb"));
    ComPtr<IYZANImporter_AsciiFile> board = YZANInterfaceOf<IYZANImporter_AsciiFile>(design.get());
    ASSERT_TRUE(board);
    IYZANImporter_PCBExample* none = reinterpret_cast<IYZANImporter_PCBExample*>(1);
    EXPECT_EQ(board->GetExample1(none), S_OK);  // a design gives no naming examples
    EXPECT_EQ(none, nullptr);
    ComPtr<IYZANImporter_PCBFile> pcb = board.as<IYZANImporter_PCBFile>();
    ASSERT_TRUE(pcb);
    EXPECT_EQ(static_cast<IUnknown*>(pcb.as<IYZANImporter_AsciiFile>().get()), static_cast<IUnknown*>(board.get()));
    for (ComPtr<IYZANImporter_LayerMapFile> withMap :
         {board.as<IYZANImporter_LayerMapFile>(), file.as<IYZANImporter_LayerMapFile>()}) {
        ASSERT_TRUE(withMap);
        IUnknown* map = nullptr;
        EXPECT_EQ(withMap->GetLayerMap(map), S_OK);
        ComPtr<IUnknown> held = ComPtr<IUnknown>::attach(map);
        EXPECT_TRUE(held && held.as<IYZANLayerMap>());
    }
    EXPECT_FALSE(plain.as<IYZANImporter_LayerMapFile>());

    // The file's options and the preference's are different objects.
    ComPtr<IYZANImporter_ImporterOption> options =
        ComFetch<IYZANImporter_ImporterOption>([&](IYZANImporter_ImporterOption*& o) { return lia->GetImporterOption(o); });
    ASSERT_TRUE(options);
    EXPECT_EQ(options->SetNameHeader(u"X-"), S_OK);
    EXPECT_EQ(library->ImporterOptions.Header, "X-");
    EXPECT_NE(YZANImptPreference()->Importer.Header, "X-");

    IYZANImporter_AsciiFile* clone = nullptr;
    ASSERT_EQ(lia->Clone(clone), S_OK);
    ASSERT_NE(clone, nullptr);
    WideString name;
    EXPECT_EQ(clone->GetFileName(name), S_OK);
    EXPECT_EQ(WideToAnsiString(name), library->FileName);
    DestroyYZANFileObject(clone);
    EXPECT_EQ(clone, nullptr);

    // An adapter whose object is gone answers failure.
    library.reset();
    EXPECT_EQ(lia->GetItemCount(count), static_cast<HRESULT>(0x8000FFFF));
}

TEST_F(BastionPlugin, TheEditorHookSaysInTheMessagesWhenItsLogCannotBeWritten) {
    IServerDocument* raw = nullptr;
    IClient* client = host_->Client();
    ASSERT_EQ(client->CreateNewDocument(u"PCB", AnsiToWide(work_ + "Current.PcbDoc"), u"", 0, raw), S_OK);
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    ASSERT_EQ(client->ShowDocument(raw), S_OK);

    auto messages = [] {
        std::vector<std::string> texts;
        ComPtr<IWorkspace> workspace = GetWorkspace();
        IMessagesManager* rawMessages = nullptr;
        if (!workspace || FAILED(workspace->GetMessagesManager(rawMessages)) || !rawMessages) return texts;
        ComPtr<IMessagesManager> manager = ComPtr<IMessagesManager>::attach(rawMessages);
        ComPtr<hearth::IHearthMessageLog> log = manager.as<hearth::IHearthMessageLog>();
        int32_t count = 0;
        if (log) log->GetMessageCount(count);
        for (int32_t i = 0; i < count; ++i) {
            hearth::HearthMessage m;
            if (log->GetMessage(i, m) == S_OK) texts.push_back(WideToAnsiString(m.text));
        }
        return texts;
    };
    auto told = [&](const std::string& text) {
        for (const std::string& m : messages())
            if (Contains(m, text)) return true;
        return false;
    };
    const std::string board = WorkCopy("bastion/board.pcb");
    const std::string logPath = work_ + "board.LOG";
    // A log that is written is not reported.
    EXPECT_TRUE(ImportFileIntoPcb(board, nullptr));
    ASSERT_TRUE(Exists(logPath));
    EXPECT_FALSE(told("could not be written"));

    // A folder stands where the log would go: the board still gets the
    // design, and the user is told the log is missing.
    std::filesystem::remove(logPath);
    std::filesystem::create_directory(logPath);
    EXPECT_TRUE(ImportFileIntoPcb(board, nullptr));
    EXPECT_TRUE(told("The log report " + logPath + " could not be written.")) << testing::PrintToString(messages());
}

TEST_F(BastionPlugin, TheEditorHookImportsIntoTheCurrentBoard) {
    IServerDocument* raw = nullptr;
    IClient* client = host_->Client();
    ASSERT_EQ(client->CreateNewDocument(u"PCB", AnsiToWide(work_ + "Current.PcbDoc"), u"", 0, raw), S_OK);
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    ASSERT_EQ(client->ShowDocument(raw), S_OK);

    const std::string board = WorkCopy("bastion/board.pcb");
    EXPECT_TRUE(ImportFileIntoPcb(board, nullptr));
    // The design's two tracks and its via are on the current board.
    const PcbShortString path = PcbShortString::From(work_ + "Current.PcbDoc");
    const PcbHandle current = Pcb_GetBoardHandleFromFullFileName(&path);
    ASSERT_NE(current, nullptr);
    for (auto [kind, expected] : {std::pair<uint8_t, int>{eTrackObject, 2}, {eViaObject, 1}}) {
        int found = 0;
        PcbHandle it = Pcb_CreateIterator(current, kind, 0, NoLayer);
        for (PcbHandle o = Pcb_GetFirstObject(it); o; o = Pcb_GetNextObject(it)) ++found;
        Pcb_DestroyIterator(it);
        EXPECT_EQ(found, expected) << int(kind);
    }
    const std::string log = ReadFile(work_ + "board.LOG");
    EXPECT_EQ(log.rfind("YZAN Importer Log\r\nProject : \r\n", 0), 0u) << log;
    EXPECT_TRUE(Contains(log, "Importing Document - " + board)) << log;

    // A file it does not recognise imports nothing and writes no log.
    const std::string binary = WorkCopy("bastion/binary.pcb");
    EXPECT_FALSE(ImportFileIntoPcb(binary, nullptr));
    EXPECT_FALSE(ImportFileIntoPcb(work_ + "missing.pcb", nullptr));
    EXPECT_FALSE(Exists(work_ + "binary.LOG"));
}

}  // namespace

namespace {

TEST_F(BastionPlugin, TheServerInterfaceHandsOutAndTakesBackItsObjects) {
    IServerModule* raw = nullptr;
    ASSERT_EQ((CreateServerModule<TLoadYZANServerModule>(&raw, host_->Client())), S_OK);
    ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
    ComPtr<IYZANImporter_ServerInterface> server = module.as<IYZANImporter_ServerInterface>();
    ASSERT_TRUE(server);

    struct Case {
        std::string fixture;
        bool valid;
        int docKind;  // -1: no file object
    } const cases[] = {
        {"bastion/board.pcb", true, eYZANPcb},
        {"bastion/nets.net", false, eYZANNetlist},
        {"library.lia", true, eYZANLibrary},
        {"bastion/binary.pcb", false, -1},  // no converter in this install
    };
    for (const Case& c : cases) {
        const std::string path = WorkCopy(c.fixture);
        SCOPED_TRACE(path);
        bool valid = !c.valid;
        EXPECT_EQ(server->IsValidFile(AnsiToWide(path), valid), S_OK);
        EXPECT_EQ(valid, c.valid);
        IYZANImporter_AsciiFile* file = nullptr;
        EXPECT_EQ(server->ConstructAsciiFile(AnsiToWide(path), file), S_OK);
        uint8_t kind = 0xFF;
        if (file) {
            EXPECT_EQ(file->GetDocumentKind(kind), S_OK);
        }
        EXPECT_EQ(file ? kind : -1, c.docKind);
        EXPECT_EQ(server->DestroyAsciiFile(file), S_OK);
        EXPECT_EQ(file, nullptr);
        uint8_t format = 0;
        bool known = true;
        EXPECT_EQ(server->GetBinaryFileInfo(path.c_str(), kind, format, known), S_OK);
        EXPECT_FALSE(known);
    }

    IYZANImporter_LogReport* report = nullptr;
    ASSERT_EQ(server->NewLogReport(u"Board.PrjPcb", report), S_OK);
    ASSERT_NE(report, nullptr);
    WideString name;
    EXPECT_EQ(report->GetProjectName(name), S_OK);
    EXPECT_EQ(WideToAnsiString(name), "Board.PrjPcb");
    EXPECT_EQ(server->FreeLogReport(report), S_OK);
    EXPECT_EQ(report, nullptr);

    IYZANImporter_Preference* preference = nullptr;
    EXPECT_EQ(server->GetPreference(preference), S_OK);
    ASSERT_NE(preference, nullptr);
    IUnknown* intf = nullptr;
    bool supported = false;
    EXPECT_EQ(server->ObjectSupports(YZANImptPreference(), IYZANImporter_Preference::IID, intf, supported), S_OK);
    EXPECT_TRUE(supported);
    EXPECT_EQ(intf, static_cast<IUnknown*>(preference));
    if (intf) intf->Release();
    preference->Release();
    EXPECT_EQ(server->ObjectSupports(nullptr, IYZANImporter_Preference::IID, intf, supported), S_OK);
    EXPECT_FALSE(supported);

    // A file without a netlist gives a structure without one.
    IYZANImporter_AsciiFileStructure* structure = nullptr;
    ASSERT_EQ(server->NewAsciiFileStructure(AnsiToWide(WorkCopy("library.lia")), structure), S_OK);
    ASSERT_NE(structure, nullptr);
    IYZANImporter_Netlist* netlist = reinterpret_cast<IYZANImporter_Netlist*>(1);
    EXPECT_EQ(structure->GetNetlist(netlist), S_OK);
    EXPECT_EQ(netlist, nullptr);
    IYZANImporter_BasicObject* object = structure;
    EXPECT_EQ(server->FreeObject(object), S_OK);
    EXPECT_EQ(object, nullptr);
}

}  // namespace

namespace {

TEST_F(BastionPlugin, TheNetlistStructureKeepsOneRecordOfEachName) {
    std::unique_ptr<TAsciiFileStructure> structure = BuildFileStructure(WorkCopy("bastion/structure.net"));
    ASSERT_NE(structure->Netlist, nullptr);
    const TFileNode_Netlist& netlist = *structure->Netlist;
    EXPECT_EQ(netlist.Name, "Netlist_1");
    // "r1" and "gnd" differ from earlier names only in case: dropped whole.
    ASSERT_EQ(netlist.CompInsts.Count(), 2);
    ASSERT_EQ(netlist.Nets.Count(), 2);
    const TFileNode_CompInst* r1 = netlist.CompInsts.Find("r1");
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->Name + "|" + r1->CompValue + "|" + r1->OriginalName, "R1|10k|RES");
    // Each record keeps the reader's line number of its own line.
    EXPECT_EQ(netlist.CompInsts.Find("U1")->SourceLine, r1->SourceLine + 1);
    EXPECT_EQ(netlist.Nets.Find("VCC")->SourceLine, r1->SourceLine + 5);
    ASSERT_NE(r1->Attrs.Find("tolerance"), nullptr);
    EXPECT_EQ(r1->Attrs.Find("tolerance")->Value, "5%");
    const TFileNode_Net* gnd = netlist.Nets.Find("GND");
    ASSERT_NE(gnd, nullptr);
    std::string nodes;
    for (const auto& node : gnd->Nodes) nodes += node->Component + "." + node->Pin + " ";
    EXPECT_EQ(nodes, "R1.1 R1.1 U1.4 ");  // a node listed twice stays twice
    EXPECT_EQ(gnd->Attrs.Count(), 1);
    const TFileNode_NetClass* power = netlist.NetClasses.Find("Power");
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->Nets, (std::vector<AnsiString>{"GND", "VCC"}));  // sorted, the second VCC dropped

    EXPECT_EQ(BuildFileStructure(WorkCopy("library.lia"))->Netlist, nullptr);
}

TEST_F(BastionPlugin, TheNetlistStructureIsReachedThroughTheServerInterface) {
    IServerModule* raw = nullptr;
    ASSERT_EQ((CreateServerModule<TLoadYZANServerModule>(&raw, host_->Client())), S_OK);
    ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
    ComPtr<IYZANImporter_ServerInterface> server = module.as<IYZANImporter_ServerInterface>();
    ASSERT_TRUE(server);

    IYZANImporter_AsciiFileStructure* structure = nullptr;
    ASSERT_EQ(server->NewAsciiFileStructure(AnsiToWide(WorkCopy("bastion/structure.net")), structure), S_OK);
    ASSERT_NE(structure, nullptr);
    ComPtr<IYZANImporter_Netlist> netlist =
        ComFetch<IYZANImporter_Netlist>([&](IYZANImporter_Netlist*& n) { return structure->GetNetlist(n); });
    ASSERT_TRUE(netlist);
    ComPtr<IYZANImporter_Net> net =
        ComFetch<IYZANImporter_Net>([&](IYZANImporter_Net*& n) { return netlist->FindNet(u"vcc", n); });
    ASSERT_TRUE(net);
    int32_t count = 0;
    EXPECT_EQ(net->GetNodeCount(count), S_OK);
    EXPECT_EQ(count, 1);
    ComPtr<IYZANImporter_Node> node =
        ComFetch<IYZANImporter_Node>([&](IYZANImporter_Node*& n) { return net->GetNode(0, n); });
    ASSERT_TRUE(node);
    WideString text;
    EXPECT_EQ(node->GetComponent(text), S_OK);
    EXPECT_EQ(WideToAnsiString(text), "U1");
    EXPECT_EQ(node->GetPin(text), S_OK);
    EXPECT_EQ(WideToAnsiString(text), "8");
    // Unknown names and indexes answer success and an empty interface.
    IYZANImporter_Net* missing = reinterpret_cast<IYZANImporter_Net*>(1);
    EXPECT_EQ(netlist->FindNet(u"NOPE", missing), S_OK);
    EXPECT_EQ(missing, nullptr);
    IYZANImporter_Node* none = reinterpret_cast<IYZANImporter_Node*>(1);
    EXPECT_EQ(net->GetNode(1, none), S_OK);
    EXPECT_EQ(none, nullptr);
    ComPtr<IYZANImporter_NetClass> power =
        ComFetch<IYZANImporter_NetClass>([&](IYZANImporter_NetClass*& c) { return netlist->GetNetClass(0, c); });
    ASSERT_TRUE(power);
    EXPECT_EQ(power->GetNetName(1, text), S_OK);
    EXPECT_EQ(WideToAnsiString(text), "VCC");

    IYZANImporter_BasicObject* object = structure;
    EXPECT_EQ(server->FreeObject(object), S_OK);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(netlist->GetNetCount(count), static_cast<HRESULT>(0x8000FFFF));  // the tree went with it
}

}  // namespace
