/*
 * Checks the helpers an importer uses around an import: making its folder and empty files, saving
 * and compiling a project, and building a string list. The folder and file tests work in temporary
 * folders and look at the disk afterwards. The project tests first use a fake that counts the
 * calls it gets. The fixture tests then start a host, where saving takes effect only for a project
 * the host has open.
 */
#include <set>
#include <thread>
#include <vector>
#include <unistd.h>
#include "ImporterObject.h"

#include <gtest/gtest.h>

#include "FrameworkTestHelper.h"

namespace {

using fwtest::Exists;
using fwtest::IsFolder;
using fwtest::MakeFolder;
using fwtest::TempFolder;

// A project the host has no document for; records what is asked of it.
class FakeProject final : public IProject, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IProject, IDMObject)
    HRESULT AddGeneratedDocument(const WideString&) override { return S_OK; }
    HRESULT AddSourceDocument(const WideString&) override { return S_OK; }
    HRESULT GetProjectFileName(WideString& path) override {
        path = AnsiToWide(fileName);
        return S_OK;
    }
    HRESULT GetProjectName(WideString& name) override {
        name = u"Fake.PrjPcb";
        return S_OK;
    }
    HRESULT Compile(int32_t& unused) override {
        unused = 0;
        // Counted before the result is chosen, so a failing compile is counted too. CompileProject
        // turns the E_FAIL into an exception.
        ++compiled;
        return failCompile ? E_FAIL : S_OK;
    }
    HRESULT PrepareForSave() override {
        ++prepared;
        return S_OK;
    }
    HRESULT GetDocumentCount(int32_t& count) override { count = 0; return S_OK; }
    // Matches the document count of 0: no index is valid, and the output is null on failure.
    HRESULT GetDocument(int32_t, IDocument*& d) override { d = nullptr; return E_FAIL; }
    HRESULT GetGeneratedDocumentCount(int32_t& count) override { count = 0; return S_OK; }
    HRESULT GetGeneratedDocument(int32_t, IDocument*& d) override { d = nullptr; return E_FAIL; }
    HRESULT RemoveDocument(const WideString&) override { return S_OK; }
    HRESULT GetProjectKind(WideString& kind) override { kind = u"PCBPROJECT"; return S_OK; }

    std::string fileName = "/nowhere/Fake.PrjPcb";
    int prepared = 0, compiled = 0;
    bool failCompile = false;
};

TEST(CreateImportedFolder, TakesTheFirstFreeNameOfTheSeries) {
    TempFolder base;
    MakeFolder(base.path() + "Imported X");
    MakeFolder(base.path() + "Imported (1) X");
    AnsiString folder;
    // The series runs "Imported X", "Imported (1) X", "Imported (2) X". The first two exist, so
    // the third is made and its full path is written to the last argument; the shorter overload
    // returns the path instead.
    CreateImportedFolder(base.path(), "X", false, folder);
    EXPECT_EQ(folder, base.path() + "Imported (2) X");
    EXPECT_TRUE(IsFolder(folder));
    // Without a trailing separator on the base folder too.
    EXPECT_EQ(CreateImportedFolder(ExcludeTrailingPathDelimiter(base.path()), "X", false),
              base.path() + "Imported (3) X");
}

TEST(CreateImportedFolder, AFileOrADanglingLinkTakesTheName) {
    TempFolder base;
    fwtest::WriteFile(base.path() + "Imported X", "a file");
    // The link's target does not exist, so a check that follows links would call the name free,
    // yet no folder can be made there. The search must move on to number 2.
    ASSERT_EQ(::symlink((base.path() + "gone").c_str(), (base.path() + "Imported (1) X").c_str()), 0);
    EXPECT_EQ(CreateImportedFolder(base.path(), "X", false), base.path() + "Imported (2) X");
    EXPECT_TRUE(IsFolder(base.path() + "Imported (2) X"));
    EXPECT_EQ(fwtest::ReadFile(base.path() + "Imported X"), "a file");
}

TEST(CreateImportedFolder, ImportsAtTheSameMomentEachGetAFolderOfTheirOwn) {
    TempFolder base;
    constexpr int kThreads = 8, kEach = 20;
    std::vector<std::vector<AnsiString>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread appends only to its own inner list, and the outer vector has its full
            // size before the first thread starts, so no lock is needed. The base folder is what
            // they compete for.
            for (int i = 0; i < kEach; ++i) taken[t].push_back(CreateImportedFolder(base.path(), "X", false));
        });
    for (auto& thread : threads) thread.join();
    std::set<AnsiString> all;
    for (const auto& list : taken) all.insert(list.begin(), list.end());
    // 8 threads with 20 folders each must give 160 different names. Two threads sharing a folder
    // would shrink the set, which a separate check for a free name followed by a create could
    // cause.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(fwtest::FolderEntries(base.path()).size(), static_cast<size_t>(kThreads * kEach));
}

TEST(CreateImportedFolder, ReuseTakesTheFirstNameWhetherItExistsOrNot) {
    TempFolder base;
    // With reuse on, no free name is searched for: the plain name is made on the first call and
    // returned again on the second, with the files in it untouched.
    EXPECT_EQ(CreateImportedFolder(base.path(), "Board.PrjPcb", true), base.path() + "Imported Board.PrjPcb");
    EXPECT_TRUE(IsFolder(base.path() + "Imported Board.PrjPcb"));
    fwtest::WriteFile(base.path() + "Imported Board.PrjPcb/keep.txt", "kept");
    EXPECT_EQ(CreateImportedFolder(base.path(), "Board.PrjPcb", true), base.path() + "Imported Board.PrjPcb");
    EXPECT_EQ(fwtest::ReadFile(base.path() + "Imported Board.PrjPcb/keep.txt"), "kept");
    EXPECT_EQ(fwtest::FolderEntries(base.path()).size(), 1u);
}

TEST(CreateImportedFolder, AFolderThatCannotBeMadeIsNotReported) {
    TempFolder base;
    AnsiString folder;
    // The parent folder "missing" does not exist and is not created on the way. The path is filled
    // in all the same, so a returned name does not prove that the folder is there.
    EXPECT_NO_THROW(CreateImportedFolder(base.path() + "missing/deeper", "X", false, folder));
    EXPECT_EQ(folder, base.path() + "missing/deeper/Imported X");
    EXPECT_FALSE(Exists(folder));
}

TEST(CreateEmptyFile, KeepsOrEmptiesAnExistingFile) {
    TempFolder base;
    const std::string file = base.path() + "doc.txt";
    fwtest::WriteFile(file, "content");
    // The second argument decides whether existing content is emptied. Both calls answer true, so
    // the result does not tell whether the content was kept.
    EXPECT_TRUE(CreateEmptyFile(file, false));
    EXPECT_EQ(fwtest::ReadFile(file), "content");
    EXPECT_TRUE(CreateEmptyFile(file, true));
    EXPECT_TRUE(Exists(file));
    EXPECT_EQ(fwtest::ReadFile(file), "");
    EXPECT_EQ(fwtest::FolderEntries(base.path()).size(), 1u);  // no temporary file left behind
}

TEST(SaveProjectDocument, NothingForNoProjectOrAProjectWithoutHostDocument) {
    EXPECT_NO_THROW(SaveProjectDocument(nullptr, true));
    ComPtr<FakeProject> project(new FakeProject);
    SaveProjectDocument(project.get(), true);  // no host at all
    // The save gives up before PrepareForSave when there is no host document, so the project is
    // not touched.
    EXPECT_EQ(project->prepared, 0);
}

TEST(CompileProject, CallsTheCompileOperationAndRaisesOnFailure) {
    ComPtr<FakeProject> project(new FakeProject);
    CompileProject(project.get());
    EXPECT_EQ(project->compiled, 1);
    project->failCompile = true;
    EXPECT_THROW(CompileProject(project.get()), Exception);
}

TEST(CreateSortedStringList, HasTheSettingsAsked) {
    // The caller owns the returned list.
    std::unique_ptr<TStringList> list(CreateSortedStringList(true, dupIgnore));
    EXPECT_TRUE(list->Sorted());
    EXPECT_EQ(list->Duplicates(), dupIgnore);
    list->Add("b");
    list->Add("a");
    list->Add("B");
    // "B" equals "b" without case and dupIgnore drops it silently, so three adds leave two items.
    // Duplicates are handled this way only in a sorted list.
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Strings(0), "a");
    std::unique_ptr<TStringList> plain(CreateSortedStringList(false, dupAccept));
    EXPECT_FALSE(plain->Sorted());
    EXPECT_EQ(plain->Duplicates(), dupAccept);
}

class SaveProjectWithHost : public fwtest::HostFixture {};

TEST_F(SaveProjectWithHost, AProjectWithoutHostDocumentRunsNoSave) {
    StartHost();
    ComPtr<FakeProject> project(new FakeProject);
    // A host is running this time but does not have this path open. The path lies in the work
    // folder, where a wrongly written file could actually appear.
    project->fileName = work_ + "NotOpen.PrjPcb";
    SaveProjectDocument(project.get(), true);
    EXPECT_EQ(project->prepared, 0);
    EXPECT_FALSE(Exists(project->fileName));
}

TEST_F(SaveProjectWithHost, SavesTheProjectThroughTheWorkspace) {
    StartHost();
    const std::string path = work_ + "Board.PrjPcb";
    // An empty file is enough for the workspace to open it as a project. It also means that the
    // text found after the save was written after this point.
    ASSERT_TRUE(CreateEmptyFile(path, true));
    ComPtr<IWorkspace> workspace = Workspace();
    ASSERT_TRUE(workspace);
    ComPtr<IProject> project =
        fwtest::Fetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(path), 1, p); });
    ASSERT_TRUE(project);
    fwtest::WriteFile(work_ + "board.txt", "R1\r\n");
    ASSERT_EQ(project->AddSourceDocument(AnsiToWide(work_ + "board.txt")), S_OK);
    // No file was written for Board.LOG before this call; the saved project must list it all the
    // same.
    ASSERT_EQ(project->AddGeneratedDocument(AnsiToWide(work_ + "Board.LOG")), S_OK);

    SaveProjectDocument(project.get(), true);
    const std::string saved = fwtest::ReadFile(path);
    EXPECT_NE(saved.find("\"QuorinProject\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("board.txt"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Board.LOG"), std::string::npos) << saved;
}

}  // namespace
