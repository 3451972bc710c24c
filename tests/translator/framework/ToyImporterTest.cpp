// A client of an importer plug-in, end to end: load the toy importer by name,
// ask its controller about files, make importer files, analyse and import
// them into a host project, and give them back.
#include <gtest/gtest.h>

#include <filesystem>

#include "DynLib.h"
#include "FrameworkTestHelper.h"
#include "ImporterObject.h"
#include "LogReport.h"
#include "RT_Importer.h"
#include "StatusHandler.h"

namespace {

using fwtest::Exists;
using fwtest::Fetch;
using fwtest::ReadFile;

// Drives the plug-in as a host would, through its exported entry point and interfaces. SetUp
// copies the input files into the work folder, Load starts the host, loads the module and takes
// the controller, and Create asks that controller for importer files. A test must call Load before
// Create, because Create uses controller_ unchecked. The tests then follow two roads: analysis and
// import into an open host project, and the controller's direct import of one path. What was
// written to disk, the log and the returned codes are the evidence.
class ToyImporter : public fwtest::HostFixture {
protected:
    void SetUp() override {
        fwtest::HostFixture::SetUp();
        // The inputs are copied because a direct import writes its folder and log beside the
        // design, which must not be the fixture folder.
        for (const char* name : {"board.toy", "board_2.toy", "library.tlb", "wrong_header.toy", "design.txt"})
            std::filesystem::copy_file(fwtest::Fixture(std::string("toy/") + name), work_ + name);
    }
    void TearDown() override {
        // The controller's code lives in the module, so its reference has to go before
        // FreeLibrary; released later, the call would jump into unloaded code.
        controller_ = nullptr;
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
        fwtest::HostFixture::TearDown();
    }

    // Loads the plug-in from the host's System folder by its file name and
    // takes its controller.
    IImporterController& Load() {
        StartHost(true);
        module_ = LoadLibrary(SystemFolder() + "ToyImporter.IWZ");
        EXPECT_NE(module_, nullptr) << LastDynLibError();
        auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(module_, "GetImporterController"));
        EXPECT_NE(entry, nullptr);
        IImporterController* raw = nullptr;
        entry(&raw);
        // The entry point hands over a reference the caller owns, so attach adopts it without
        // counting once more.
        controller_ = ComPtr<IImporterController>::attach(raw);
        EXPECT_TRUE(controller_);
        return *controller_;
    }

    // Gives an empty pointer for a file the importer does not take, so callers test the result
    // before using it.
    ComPtr<IImporterFile> Create(const std::string& name) {
        return Fetch<IImporterFile>([&](IImporterFile*& f) { return controller_->CreateImporterFile(AnsiToWide(work_ + name), f); });
    }

    HMODULE module_ = nullptr;
    ComPtr<IImporterController> controller_;
};

TEST_F(ToyImporter, TellsItsNameItsKindsAndWhichFilesItTakes) {
    IImporterController& c = Load();
    WideString text;
    EXPECT_EQ(c.GetName(text), S_OK);
    EXPECT_EQ(text, u"Toy");
    EXPECT_EQ(c.GetDescription(text), S_OK);
    EXPECT_EQ(text, u"Toy designs and libraries");
    int32_t count = 0;
    EXPECT_EQ(c.GetDocKindCount(count), S_OK);
    ASSERT_EQ(count, 2);
    // Kinds are numbered from 0 in the order the plug-in adds them: 0 is the design and 1 the
    // library. With a count of 2, index 2 is the first one refused.
    EXPECT_EQ(c.GetDocKind(1, text), S_OK);
    EXPECT_EQ(text, u"TOY_LIBRARY");
    EXPECT_EQ(c.GetDocKindDescription(0, text), S_OK);
    EXPECT_EQ(text, u"Toy Designs (*.TOY)");
    EXPECT_EQ(c.GetDocKind(2, text), E_UNEXPECTED);

    // wrong_header.toy has an accepted extension, so its refusal must come from the first line.
    // missing.toy shows that a file that cannot be read is an ordinary "no" and not an error code.
    const struct {
        const char* file;
        bool can;
        const char16_t* kind;
    } cases[] = {{"board.toy", true, u"TOY_DESIGN"},
                 {"library.tlb", true, u"TOY_LIBRARY"},
                 {"wrong_header.toy", false, u""},
                 {"design.txt", false, u""},
                 {"missing.toy", false, u""}};
    for (const auto& k : cases) {
        // Starts from the opposite answer, so a call that returned S_OK without writing its result
        // would be caught.
        bool can = !k.can;
        EXPECT_EQ(c.CanImportFile(AnsiToWide(work_ + k.file), can), S_OK);
        EXPECT_EQ(can, k.can) << k.file;
        EXPECT_EQ(c.GetDocKindOfFile(AnsiToWide(work_ + k.file), text), S_OK);
        EXPECT_EQ(text, k.kind) << k.file;
        ComPtr<IImporterFile> file = Create(k.file);
        EXPECT_EQ(static_cast<bool>(file), k.can) << k.file;
        if (file) {
            // The reference is detached because FreeImporterFile takes it over; a ComPtr still
            // holding it would release it a second time.
            IImporterFile* raw = file.detach();
            EXPECT_EQ(c.FreeImporterFile(raw), S_OK);
        }
    }

    // The entry point hands out the same controller every time.
    auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(module_, "GetImporterController"));
    IImporterController* again = nullptr;
    entry(&again);
    EXPECT_EQ(again, controller_.get());
    // The second call to the entry point added a reference of its own, which is given back here.
    again->Release();
}

TEST_F(ToyImporter, AnalysesAndImportsFilesIntoAHostProjectAndGivesThemBack) {
    IImporterController& c = Load();
    ComPtr<IImporterFile> board = Create("board.toy");
    ComPtr<IImporterFile> library = Create("library.tlb");
    ASSERT_TRUE(board && library);
    bool valid = false;
    EXPECT_EQ(board->IsValid(valid), S_OK);
    EXPECT_TRUE(valid);

    ComPtr<IHandler_Status> status = NewStatusHandler();
    EXPECT_EQ(board->Analyze(status.get()), S_OK);
    int32_t count = 0;
    EXPECT_EQ(board->GetMessageCount(count), S_OK);
    // Two PART lines give two components and the output document adds one more, so the valid
    // indexes are 0 to 2 and index 3 is refused.
    ASSERT_EQ(count, 3);
    WideString message;
    EXPECT_EQ(board->GetMessage(0, message), S_OK);
    EXPECT_EQ(message, u"Component R1");
    EXPECT_EQ(board->GetMessage(2, message), S_OK);
    EXPECT_EQ(message, u"Document board.txt");
    EXPECT_EQ(board->GetMessage(3, message), E_UNEXPECTED);

    // The client's side of an import: a folder "Imported <name>", a host
    // project in it, one log section per file.
    const AnsiString folder = CreateImportedFolder(work_, "Board", false);
    EXPECT_EQ(folder, work_ + "Imported Board");
    const AnsiString projectPath = folder + "/Board.PrjPcb";
    // The project starts as an empty file on disk, and the host then opens it by path.
    ASSERT_TRUE(CreateEmptyFile(projectPath, true));
    ComPtr<IWorkspace> workspace = Workspace();
    ComPtr<IProject> project =
        Fetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(projectPath), 1, p); });
    ASSERT_TRUE(project);
    TLogReport report("Board.PrjPcb");
    // Declared after the report, so the interface is released before the report it was taken from
    // is destroyed.
    ComPtr<ILogReport> log;
    ASSERT_TRUE(fwtest::TestManager().GetInterface(&report, log));
    // The list holds plain pointers; board and library keep the ownership, which is handed back
    // further down.
    for (IImporterFile* file : {board.get(), library.get()}) {
        WideString name;
        ASSERT_EQ(file->GetFileName(name), S_OK);
        ComPtr<ILogSection> section =
            Fetch<ILogSection>([&](ILogSection*& s) { return log->AddSection(u"Document - " + name, s); });
        EXPECT_EQ(file->Import(status.get(), section.get(), AnsiToWide(folder), project.get()), S_OK);
    }
    // Import only adds the documents to the open project. Saving is what brings their names into
    // the project file read below.
    SaveProjectDocument(project.get(), true);

    // Just the PART names reach the document; the warning and the error of the same file go to the
    // log.
    EXPECT_EQ(ReadFile(folder + "/board.txt"), "R1\r\nC2\r\n");
    EXPECT_EQ(ReadFile(folder + "/library.txt"), "Q1\r\n");
    const std::string saved = ReadFile(projectPath);
    EXPECT_NE(saved.find("board.txt"), std::string::npos) << saved;
    EXPECT_NE(saved.find("library.txt"), std::string::npos) << saved;
    int32_t errors = 0, warnings = 0, events = 0;
    EXPECT_EQ(log->GetCounts(errors, warnings, events), S_OK);
    // Both files log into one report, so these are totals over the two imports: the board alone
    // brings one error and one warning.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(events, 0);  // events are off by default

    // Given back through the same controller: the reference is cleared, and
    // a second holder finds the object gone.
    IImporterFile* held = board.get();
    // The extra reference belongs to the second pointer, so the interface outlives the free and
    // can still be asked.
    held->AddRef();
    ComPtr<IImporterFile> second = ComPtr<IImporterFile>::attach(held);
    IImporterFile* raw = board.detach();
    EXPECT_EQ(c.FreeImporterFile(raw), S_OK);
    EXPECT_EQ(raw, nullptr);
    WideString name;
    EXPECT_EQ(second->GetFileName(name), E_UNEXPECTED);
    EXPECT_EQ(second->Import(nullptr, nullptr, u"/tmp", nullptr), E_UNEXPECTED);
    IImporterFile* stale = second.get();
    EXPECT_EQ(c.FreeImporterFile(stale), E_UNEXPECTED);
    // A refused free leaves the caller's pointer as it was. The reference therefore still belongs
    // to the second holder, which releases it at the end of the test.
    EXPECT_EQ(stale, second.get());
    raw = library.detach();
    EXPECT_EQ(c.FreeImporterFile(raw), S_OK);
}

TEST_F(ToyImporter, ADirectImportWritesTheLogBesideTheDesign) {
    IImporterController& c = Load();
    EXPECT_EQ(c.ImportFile(AnsiToWide(work_ + "board.toy")), S_OK);
    EXPECT_EQ(ReadFile(work_ + "Imported board/board.txt"), "R1\r\nC2\r\n");
    // The five lines read are the header, two parts, one warning and one error. The Parts section
    // is opened but stays empty, since its "Placed" texts are events and those are off by default.
    const std::string expected = "Importer Log Report\r\nProject : board\r\n\r\nSection : Document - " + work_ +
                                 "board.toy\r\n    Read 5 lines\r\n\r\n    Warning : no footprint for C2\r\n"
                                 "    Error   : net N1 has one pin\r\n\r\n    Section : Parts\r\n    EndSection\r\n"
                                 "EndSection\r\n";
    EXPECT_EQ(ReadFile(work_ + "board.LOG"), expected);
    // Its status went to the host's status bar.
    EXPECT_EQ(host_->StatusPane(2), u"Importing board.toy");

    // A second direct import takes the next folder of the series.
    EXPECT_EQ(c.ImportFile(AnsiToWide(work_ + "board.toy")), S_OK);
    // "Imported board" is taken by the first import, so the next name gets a number and the
    // earlier output stays.
    EXPECT_TRUE(Exists(work_ + "Imported (1) board/board.txt"));
    // A file the importer does not take is left alone.
    EXPECT_EQ(c.ImportFile(AnsiToWide(work_ + "wrong_header.toy")), S_OK);
    // Refusal is silent: the call returns S_OK, and the missing folder is the sign that nothing
    // was imported.
    EXPECT_FALSE(Exists(work_ + "Imported wrong_header"));
}

}  // namespace
