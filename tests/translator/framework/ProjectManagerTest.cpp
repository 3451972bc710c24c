/*
 * Covers the way from a list of files to projects on disk: collecting files in projects, keeping
 * project names unique, distributing files by name and running the import. The first tests work on
 * TProject and TProjectManager alone, with file objects that the tests own and the projects merely
 * point to. The ImportProjectTest cases start the host, let TOutputFile act as the importer, and
 * then read back the folder, the log, the saved project and the status calls. The order within an
 * import matters to them: files first, then the log, and the project file at the end.
 */
#include "ProjectManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "FrameworkTestHelper.h"
#include "ImporterFile.h"
#include "LogReport.h"
#include "StatusHandler.h"

namespace {

using fwtest::Exists;
using fwtest::ReadFile;

// Writes "<name>.txt" into the target folder, adds it to the project and
// logs one warning; it can also make the project's log file someone else's.
class TOutputFile : public TImporterFile {
    QUORIN_ADAPTED_CLASS(TOutputFile, TImporterFile)
public:
    using TImporterFile::TImporterFile;
    // Keeps the status handler and folder it was given, so that a test can check what the import
    // passed on. Project and section may each be null; the output file is written in either case.
    void Import(IHandler_Status* status, ILogSection* section, const AnsiString& folder, IProject* project) override {
        gotStatus = status;
        gotFolder = folder;
        // Makes "Board.txt" out of "Board.toy". The folder is put directly in front of the name,
        // so it has to end in a separator.
        const AnsiString output = folder + ChangeFileExt(ExtractFileName(FileName), ".txt");
        fwtest::WriteFile(output, "imported\r\n");
        // OleCheck turns a failed call into an exception, so a refusal by the host or the log
        // cannot pass unnoticed.
        if (project) OleCheck(project->AddSourceDocument(AnsiToWide(output)));
        if (section) OleCheck(section->AddText(cLogWarning, AnsiToWide("checked " + ExtractFileName(FileName))));
        // The lock comes last, when this file's own output is done and before the caller writes
        // the log.
        if (!lockLog.empty()) fwtest::LockByOtherUser(folder + lockLog);
    }
    IHandler_Status* gotStatus = nullptr;
    AnsiString gotFolder;
    AnsiString lockLog;
};

// Writes down the first and third text and adds up the steps, then passes each call on to the base
// class, so that saving and restoring the texts still works as usual.
class TRecordingStatus : public TStatusHandler {
public:
    HRESULT SetText1(const WideString& t) override {
        text1.push_back(WideToAnsiString(t));
        return TStatusHandler::SetText1(t);
    }
    HRESULT SetText3(const WideString& t) override {
        text3.push_back(WideToAnsiString(t));
        return TStatusHandler::SetText3(t);
    }
    HRESULT StepProgress(int32_t delta) override {
        steps += delta;
        return TStatusHandler::StepProgress(delta);
    }
    std::vector<AnsiString> text1, text3;
    int steps = 0;
};

// Refuses every file: a format that restricts what a project holds.
class TPickyProject : public TProject {
public:
    using TProject::TProject;
    bool CanAddFile(TImporterFile*) override { return false; }
};

// Overrides the factory, so that projects the manager creates on its own, as DistributeFiles makes
// it do, refuse files too.
class TPickyManager : public TProjectManager {
public:
    using TProjectManager::TProjectManager;
    TProject* CreateProject(const AnsiString& name) override { return new TPickyProject(name); }
};

// Lists the names in index order, so comparing the result checks the sorting as well as the
// content.
std::vector<AnsiString> NamesOf(const TProjectManager& m) {
    std::vector<AnsiString> names;
    for (int i = 0; i < m.GetProjectCount(); ++i) names.push_back(m.GetProject(i)->Name);
    return names;
}

// Gives the names without their folders, though the order is still that of the full paths.
std::vector<AnsiString> FilesOf(const TProject* p) {
    std::vector<AnsiString> files;
    for (int i = 0; i < p->GetFileCount(); ++i) files.push_back(ExtractFileName(p->GetFile(i)->FileName));
    return files;
}

using Names = std::vector<AnsiString>;

TEST(Project, HoldsEachPathOnceAndFindsItWithoutCase) {
    TProject project("Board.PrjPcb");
    TImporterFile a("/d/b.pcb"), b("/d/A.pcb"), again("/d/B.PCB");
    AddFileToProject(&project, &a);
    AddFileToProject(&project, &b);
    AddFileToProject(&project, &again);  // the same path in another case
    EXPECT_EQ(project.GetFileCount(), 2);
    // The file added second comes first, as "/d/A.pcb" sorts before "/d/b.pcb". An index taken
    // before an add may therefore point to another file afterwards.
    EXPECT_EQ(project.GetFile(0), &b);  // sorted by path
    EXPECT_EQ(project.IndexOfFile("/D/B.pcb"), 1);
    EXPECT_EQ(project.IndexOfFile("/d/c.pcb"), -1);
    // Removing a path that is not there does nothing, and the next line finds its file in spite of
    // the different case.
    project.RemoveFile("/d/missing.pcb");
    project.RemoveFile("/d/a.PCB");
    EXPECT_EQ(FilesOf(&project), Names{"b.pcb"});
    // A null file is ignored and takes no place in the list.
    AddFileToProject(&project, nullptr);
    EXPECT_EQ(project.GetFileCount(), 1);
}

TEST(ProjectManager, NamesAreUniqueAndSorted) {
    TProjectManager m("PrjPcb");
    ASSERT_NE(m.AddProject("Zeta.PrjPcb"), nullptr);
    ASSERT_NE(m.AddProject("alpha.PrjPcb"), nullptr);
    // A taken name gives null, not the project that has it, so callers must check the result
    // before using it.
    EXPECT_EQ(m.AddProject("ZETA.prjpcb"), nullptr);  // taken, whatever the case
    // Sorted without regard to case: by plain byte values "Zeta" would come before "alpha".
    EXPECT_EQ(NamesOf(m), (Names{"alpha.PrjPcb", "Zeta.PrjPcb"}));
    EXPECT_EQ(m.IndexOfProject("zeta.PRJPCB"), 1);
    EXPECT_FALSE(m.IsProjectNameFree("Alpha.PrjPcb"));
    TStringList names;
    m.GetProjectNames(names);
    ASSERT_EQ(names.Count(), 2);
    // The list carries the project of each name as its object, at the same index as in the
    // manager.
    EXPECT_EQ(names.Objects(1), m.GetProject(1));
    m.DeleteProject("missing");
    m.DeleteProject("ALPHA.PrjPcb");
    EXPECT_EQ(NamesOf(m), Names{"Zeta.PrjPcb"});
    m.Clear();
    EXPECT_EQ(m.GetProjectCount(), 0);
}

TEST(ProjectManager, RenameKeepsTheFilesAndSortsTheProjectAgain) {
    TProjectManager m("PrjPcb");
    TImporterFile f("/d/a.pcb");
    AddFileToProject(m.AddProject("A.PrjPcb"), &f);
    m.AddProject("M.PrjPcb");
    // The renamed project moves from index 0 to 1, behind "M.PrjPcb", and takes its file along.
    EXPECT_TRUE(m.RenameProject("A.PrjPcb", "Z.PrjPcb"));
    EXPECT_EQ(NamesOf(m), (Names{"M.PrjPcb", "Z.PrjPcb"}));
    EXPECT_EQ(FilesOf(m.GetProject(1)), Names{"a.pcb"});
    EXPECT_EQ(m.GetFileCount(), 1);
    EXPECT_FALSE(m.RenameProject("Z.PrjPcb", "m.prjpcb"));  // onto a taken name
    EXPECT_FALSE(m.RenameProject("Missing.PrjPcb", "New.PrjPcb"));
    // The question can be asked without changing anything and gives the same answer as the rename
    // above.
    EXPECT_FALSE(m.CanRenameProject("Missing.PrjPcb", "New.PrjPcb"));
    EXPECT_EQ(NamesOf(m), (Names{"M.PrjPcb", "Z.PrjPcb"}));
}

TEST(ProjectManager, UniqueNamesCountUp) {
    TProjectManager m("E");
    // The name is passed without its extension, which the manager supplies. The plain name is
    // tried first, then " (1)", " (2)" and so on. "board (1).e" blocks "Board (1).E" because names
    // are compared without case, so the third call arrives at 2.
    EXPECT_EQ(MakeUniqueProjectName(m, "Board"), "Board.E");
    m.AddProject("Board.E");
    EXPECT_EQ(MakeUniqueProjectName(m, "Board"), "Board (1).E");
    m.AddProject("board (1).e");
    AnsiString name;
    MakeUniqueProjectName(m, "Board", name);
    EXPECT_EQ(name, "Board (2).E");
}

struct TakeCase {
    const char* project;
    const char* file;
    bool takes;
};

class ProjectFileNames : public ::testing::TestWithParam<TakeCase> {};

// A file belongs to a project when its name without extension equals the project's name, or
// continues it with something other than a letter or a digit.
TEST_P(ProjectFileNames, AProjectTakesItsNameAndRealSuffixesOnly) {
    EXPECT_EQ(ProjectTakesFileName(GetParam().project, GetParam().file), GetParam().takes)
        << GetParam().project << " / " << GetParam().file;
}

// "Board_2" and "Board-rev B" go on with a sign and are taken; "Board2" and "Boardroom" go on with
// a digit or a letter and are not. An empty project name takes nothing. The last two rows do the
// same with a byte above 127: its two cases match each other, and it counts as a letter, so "Gr"
// does not take the longer name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectFileNames,
    ::testing::Values(TakeCase{"Board", "Board.pcb", true}, TakeCase{"Board", "board.PCB", true},
                      TakeCase{"Board", "Board_2.pcb", true}, TakeCase{"Board", "Board-rev B.pcb", true},
                      TakeCase{"Board", "Board (1).pcb", true}, TakeCase{"Board", "Board", true},
                      TakeCase{"Board", "Boardroom.pcb", false}, TakeCase{"Board", "Board2.pcb", false},
                      TakeCase{"Board", "Boa.pcb", false}, TakeCase{"Board", "MyBoard.pcb", false},
                      TakeCase{"", "Board.pcb", false}, TakeCase{"Board (1)", "Board (1).sch", true},
                      TakeCase{"Gr\xe4t", "GR\xc4T.pcb", true}, TakeCase{"Gr", "Gr\xe4t.pcb", false}));

TEST(DistributeFiles, GroupsFilesIntoTheProjectsTheirNamesBelongTo) {
    TProjectManager m("E");
    m.AddProject("Board.E");
    TImporterFile board("/d/Board.pcb"), board2("/d/sub/Board_2.pcb"), room("/d/Boardroom.pcb"),
        other("/d/other.PCB"), sheet("/e/BOARD.sch"), otherSheet("/e/Other_top.sch");
    TStringList files;
    // The order matters: "other.PCB" comes before "Other_top.sch", so the project made for the
    // first is there to take the second.
    for (TImporterFile* f : {&board, &board2, &room, &other, &sheet, &otherSheet})
        files.AddObject(f->FileName, f);
    DistributeFiles(m, files);
    EXPECT_EQ(NamesOf(m), (Names{"Board.E", "Boardroom.E", "other.E"}));
    // The folder plays no part in the choice of project, only in the order: the paths begin with
    // /d/Board, /d/sub and /e.
    EXPECT_EQ(FilesOf(m.GetProject(0)), (Names{"Board.pcb", "Board_2.pcb", "BOARD.sch"}));
    EXPECT_EQ(FilesOf(m.GetProject(1)), Names{"Boardroom.pcb"});
    EXPECT_EQ(FilesOf(m.GetProject(2)), (Names{"other.PCB", "Other_top.sch"}));
}

TEST(DistributeFiles, ANewProjectTakesAFreeNameAndARefusingProjectLeavesTheFileOut) {
    TPickyManager m("E");
    m.AddProject("Board.E");
    TImporterFile board("/d/Board.pcb"), lone("/d/Lone.pcb");
    TStringList files;
    files.AddObject(board.FileName, &board);
    files.AddObject(lone.FileName, &lone);
    DistributeFiles(m, files);
    // "Lone.E" was made for a file it then refused, so it stays in the manager as an empty
    // project.
    EXPECT_EQ(NamesOf(m), (Names{"Board.E", "Lone.E"}));
    EXPECT_EQ(m.GetFileCount(), 0);  // every project of this format refuses

    TProjectManager plain("E");
    plain.AddProject("Other.E");
    TImporterFile same1("/a/x.pcb"), same2("/b/X.pcb");
    TStringList two;
    two.AddObject(same1.FileName, &same1);
    two.AddObject(same2.FileName, &same2);
    DistributeFiles(plain, two);
    // The second file of the name joins the project the first one made.
    EXPECT_EQ(NamesOf(plain), (Names{"Other.E", "x.E"}));
    // The two names differ only in case, but the folders differ too. These are two paths, so the
    // project holds both.
    EXPECT_EQ(plain.GetProject(1)->GetFileCount(), 2);
}

// ---------------------------------------------------------------------------

class ImportProjectTest : public fwtest::HostFixture {
protected:
    // The base class has to run first, because the output folder is placed under its work_ folder.
    void SetUp() override {
        fwtest::HostFixture::SetUp();
        out_ = work_ + "out";
        fwtest::MakeFolder(out_);
    }
    std::string out_;
};

TEST_F(ImportProjectTest, ImportsEveryFileIntoAFolderOfItsOwnAndSavesTheProject) {
    StartHost();
    TOutputFile a(work_ + "Board.toy"), b(work_ + "Board_2.toy");
    TProject project("Board.PrjPcb");
    AddFileToProject(&project, &a);
    AddFileToProject(&project, &b);
    auto* report = new TLogReport("unnamed");
    std::unique_ptr<TLogReport> own(report);
    // Something for the import to clear: the log compared below must not contain this section.
    report->AddSection("left from an earlier run");
    ComPtr<ILogReport> log;
    ASSERT_TRUE(fwtest::TestManager().GetInterface(report, log));
    ComPtr<TRecordingStatus> status(new TRecordingStatus);
    // Two handlers are passed: the first shows the progress of the project, and this one goes to
    // each file's importer.
    ComPtr<IHandler_Status> fileStatus = NewStatusHandler();
    // Set beforehand to see that the import puts the caller's text back when it ends.
    status->SetText1(u"before");

    ComPtr<IProject> hostProject;
    EXPECT_TRUE(ImportProject(&project, status.get(), log.get(), hostProject, fileStatus.get(), out_));

    const std::string folder = out_ + "/Imported Board.PrjPcb/";
    ASSERT_TRUE(hostProject);
    WideString projectPath;
    ASSERT_EQ(hostProject->GetProjectFileName(projectPath), S_OK);
    EXPECT_EQ(WideToAnsiString(projectPath), folder + "Board.PrjPcb");
    EXPECT_EQ(a.gotFolder, folder);
    EXPECT_EQ(b.gotStatus, fileStatus.get());
    EXPECT_TRUE(Exists(folder + "Board.txt"));
    EXPECT_TRUE(Exists(folder + "Board_2.txt"));

    // The report was emptied, named after the project and saved beside it.
    EXPECT_EQ(report->ProjectName, "Board.PrjPcb");
    const std::string logText = ReadFile(folder + "Board.LOG");
    // The whole log is compared: one section for each file, named after its full path, in the
    // order of the project. The warnings are those that TOutputFile writes.
    const std::string expected = "Importer Log Report\r\nProject : Board.PrjPcb\r\n\r\nSection : Document - " + work_ +
                                 "Board.toy\r\n    Warning : checked Board.toy\r\nEndSection\r\n\r\nSection : Document - " +
                                 work_ + "Board_2.toy\r\n    Warning : checked Board_2.toy\r\nEndSection\r\n";
    EXPECT_EQ(logText, expected);

    const std::string saved = ReadFile(folder + "Board.PrjPcb");
    EXPECT_NE(saved.find("\"QuorinProject\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("Board_2.txt"), std::string::npos) << saved;
    // The log is listed in the saved project, so it was written and added before the project file
    // was.
    EXPECT_NE(saved.find("Board.LOG"), std::string::npos) << saved;

    // Status: the project, then each file; one step per file; texts restored.
    EXPECT_EQ(status->text1.front(), "before");
    EXPECT_EQ(status->text1[1], "Board.PrjPcb");
    // The third text is emptied when the project starts, shows each file's full path in turn and
    // is put back to empty at the end.
    EXPECT_EQ(status->text3, (std::vector<AnsiString>{"", work_ + "Board.toy", work_ + "Board_2.toy", ""}));
    EXPECT_EQ(status->steps, 2);
    WideString t1;
    status->GetText1(t1);
    EXPECT_EQ(t1, u"before");
    // Zero here means that each state the import pushed was popped again.
    EXPECT_EQ(status->PushedCount(), 0);

    // A second import of the project goes to the next folder of the series.
    ComPtr<IProject> second;
    EXPECT_TRUE(ImportProject(&project, status.get(), log.get(), second, fileStatus.get(), out_));
    EXPECT_TRUE(Exists(out_ + "/Imported (1) Board.PrjPcb/Board.LOG"));
}

TEST_F(ImportProjectTest, AProjectWithoutFilesDoesNothing) {
    StartHost();
    TProject project("Empty.PrjPcb");
    TLogReport report("x");
    ComPtr<ILogReport> log;
    ASSERT_TRUE(fwtest::TestManager().GetInterface(&report, log));
    ComPtr<TRecordingStatus> status(new TRecordingStatus);
    ComPtr<IProject> hostProject(reinterpret_cast<IProject*>(0));
    EXPECT_FALSE(ImportProject(&project, status.get(), log.get(), hostProject, nullptr, out_));
    EXPECT_FALSE(hostProject);
    // No text was set and no folder made, so the import turned back before its first visible step.
    EXPECT_TRUE(status->text1.empty());
    EXPECT_TRUE(status->text3.empty());
    EXPECT_EQ(status->PushedCount(), 0);
    EXPECT_TRUE(fwtest::FolderEntries(out_).empty());
}

TEST_F(ImportProjectTest, ALogThatCannotBeWrittenIsReportedAndNotAddedToTheProject) {
    StartHost();
    TOutputFile a(work_ + "Board.toy");
    a.lockLog = "Board.LOG";  // another user holds the log by the time it is written
    TProject project("Board.PrjPcb");
    AddFileToProject(&project, &a);
    TLogReport report("x");
    ComPtr<ILogReport> log;
    ASSERT_TRUE(fwtest::TestManager().GetInterface(&report, log));
    ComPtr<IProject> hostProject;
    // The result is false although the file was imported and the project saved, so false does not
    // mean that nothing was made. Both status handlers may be null.
    EXPECT_FALSE(ImportProject(&project, nullptr, log.get(), hostProject, nullptr, out_));

    const std::string folder = out_ + "/Imported Board.PrjPcb/";
    EXPECT_FALSE(Exists(folder + "Board.LOG"));
    const std::string saved = ReadFile(folder + "Board.PrjPcb");
    EXPECT_NE(saved.find("Board.txt"), std::string::npos) << saved;  // the project is still saved
    EXPECT_EQ(saved.find("Board.LOG"), std::string::npos) << saved;
    bool reported = false;
    // The failure must also reach the user as a host message that names the log. One match among
    // all the messages is enough.
    for (const std::string& m : HostMessages()) reported |= m.find("Board.LOG could not be written") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace

TEST_F(ImportProjectTest, AFileCanNameItsOwnFolderAndProjectOrGoToTheFreeDocuments) {
    StartHost();
    TOutputFile a(work_ + "Parts.lib");
    TLogReport report("x");
    ComPtr<ILogReport> log;
    ASSERT_TRUE(fwtest::TestManager().GetInterface(&report, log));
    // Each entry pairs a file name with the function that imports it, so ImportFilesAsProject
    // needs no TProject. The list is used for both runs below and refers to the importer above,
    // which has to outlive them.
    const std::vector<TProjectFileImport> files{
        {a.FileName, [&](ILogSection* section, const AnsiString& folder, IProject* host) {
             a.Import(nullptr, section, folder, host);
         }}};

    // A folder named after the whole file name, a library package in it.
    ComPtr<IProject> package;
    AnsiString logFile;
    // The first name of the target gives the folder, "Imported Parts.lib", and the second the
    // project file, "Parts.LibPkg". The flag set to false asks for a project of its own.
    EXPECT_TRUE(ImportFilesAsProject(TProjectTarget{"Parts.lib", "Parts.LibPkg", false}, files, nullptr, log.get(),
                                     package, out_, logFile));
    const std::string folder = out_ + "/Imported Parts.lib/";
    // The log takes the base name "Parts" with its own extension, and its full path comes back to
    // the caller.
    EXPECT_EQ(logFile, folder + "Parts.LOG");
    ASSERT_TRUE(package);
    WideString path;
    ASSERT_EQ(package->GetProjectFileName(path), S_OK);
    EXPECT_EQ(WideToAnsiString(path), folder + "Parts.LibPkg");
    const std::string saved = ReadFile(folder + "Parts.LibPkg");
    EXPECT_NE(saved.find("Parts.txt"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Parts.LOG"), std::string::npos) << saved;
    EXPECT_EQ(report.ProjectName, "Parts.LibPkg");

    // The free documents: no project file, the log beside the documents and
    // in no project, the report named after the free-documents project.
    ComPtr<IProject> free;
    // Only the flag has changed. The folder of the first run exists, so this one counts up to (1).
    EXPECT_TRUE(ImportFilesAsProject(TProjectTarget{"Parts.lib", "Parts.LibPkg", true}, files, nullptr, log.get(),
                                     free, out_, logFile));
    const std::string second = out_ + "/Imported (1) Parts.lib/";
    EXPECT_EQ(logFile, second + "Parts.LOG");
    EXPECT_TRUE(Exists(second + "Parts.LOG"));
    EXPECT_TRUE(Exists(second + "Parts.txt"));
    EXPECT_FALSE(Exists(second + "Parts.LibPkg"));
    ASSERT_TRUE(free);
    ComPtr<IWorkspace> workspace = GetWorkspace();
    ASSERT_TRUE(workspace);
    ComPtr<IProject> expected =
        ComFetch<IProject>([&](IProject*& p) { return workspace->GetFreeDocumentsProject(p); });
    // The caller gets the workspace's own free documents project, not a new one that looks like
    // it.
    EXPECT_EQ(free.get(), expected.get());
    WideString name;
    ASSERT_EQ(free->GetProjectName(name), S_OK);
    // The name is asked of the host, because the target's "Parts.LibPkg" is not used for the
    // report in this case.
    EXPECT_EQ(report.ProjectName, WideToAnsiString(name));
    int32_t generated = 0;
    ASSERT_EQ(free->GetGeneratedDocumentCount(generated), S_OK);
    // The log is on disk but must not have been added to the free documents.
    EXPECT_EQ(generated, 0);
}

// The project of an import is open in the workspace from the start but has no
// file until the import ends: an importer never finds a project file of it,
// and an import that dies half way leaves none behind.
TEST_F(ImportProjectTest, TheProjectFileIsWrittenOnlyWhenTheImportEnds) {
    StartHost();
    TOutputFile a(work_ + "Board.toy");
    TLogReport report("x");
    ComPtr<ILogReport> log;
    ASSERT_TRUE(fwtest::TestManager().GetInterface(&report, log));
    struct Case {
        const char* name;
        bool dies;
    };
    const Case cases[] = {{"ends", false}, {"dies", true}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both runs import into the same output folder, so the second one, which dies, gets the
        // numbered folder. The order of the cases therefore matters.
        const std::string folder =
            out_ + (run++ == 0 ? std::string("/Imported Board.PrjPcb/") : "/Imported (1) Board.PrjPcb/");
        // Both flags start with the wrong answer, so a callback that never runs fails the test.
        bool sawFile = true, sawProject = false;
        const std::vector<TProjectFileImport> files{
            {a.FileName, [&](ILogSection* section, const AnsiString& into, IProject* host) {
                 // Looked up while the import is running, the one moment at which the absence of
                 // the project file can be seen.
                 sawFile = Exists(folder + "Board.PrjPcb");
                 WideString path;
                 // The host already knows the path of the project although there is no file at it
                 // yet.
                 sawProject = host && SUCCEEDED(host->GetProjectFileName(path)) &&
                              WideToAnsiString(path) == folder + "Board.PrjPcb";
                 a.Import(nullptr, section, into, host);
                 // Thrown after the output has been written, so that there is something left
                 // behind to check.
                 if (c.dies) throw Exception("the importer gave up");
             }}};
        ComPtr<IProject> project;
        AnsiString logFile;
        if (c.dies) {
            // The importer's exception passes through to the caller. This form takes a single name
            // for both the folder and the project file.
            EXPECT_THROW(ImportFilesAsProject("Board.PrjPcb", files, nullptr, log.get(), project, out_, logFile),
                         Exception);
        } else {
            EXPECT_TRUE(ImportFilesAsProject("Board.PrjPcb", files, nullptr, log.get(), project, out_, logFile));
        }
        EXPECT_FALSE(sawFile);
        EXPECT_TRUE(sawProject);
        EXPECT_TRUE(Exists(folder + "Board.txt"));  // what the importer made stays
        if (c.dies) {
            // With no project file written, a half-finished import cannot be mistaken for a
            // complete one.
            EXPECT_FALSE(Exists(folder + "Board.PrjPcb"));
        } else {
            const std::string saved = ReadFile(folder + "Board.PrjPcb");
            EXPECT_NE(saved.find("Board.txt"), std::string::npos) << saved;
            EXPECT_NE(saved.find("Board.LOG"), std::string::npos) << saved;
        }
    }
}
