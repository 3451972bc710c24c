/*
 * Drives SaveProject and the Host_VFS calls against a fake client instead of a real host.
 * SaveProject is handed a stub project, finds the open document by the project's path, marks it
 * and posts one command, which the fake client records for the tests to read. The VFS tests rely
 * on this program exporting none of the entries the calls look for. The client is process-wide
 * state, so the fixture clears it after each test.
 */
#include "RT_ImportHostServices.h"

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "RT_ClientAPI.h"
#include "RT_Workspace.h"

namespace {

// The smallest project SaveProject can work with. Its path matters, because the host's document is
// looked up by it, and its counter shows whether PrepareForSave was called. It is reference
// counted, so the tests create it with new and hold it in a ComPtr.
class Project final : public IProject, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IProject, IDMObject)
    HRESULT AddGeneratedDocument(const WideString&) override { return S_OK; }
    HRESULT AddSourceDocument(const WideString&) override { return S_OK; }
    HRESULT GetProjectFileName(WideString& p) override { p = path; return S_OK; }
    HRESULT GetProjectName(WideString& n) override { n = u"Board.PrjPcb"; return S_OK; }
    HRESULT Compile(int32_t& unused) override { unused = 0; return S_OK; }
    HRESULT PrepareForSave() override { ++prepared; return S_OK; }
    HRESULT GetDocumentCount(int32_t& n) override { n = 0; return S_OK; }
    HRESULT GetDocument(int32_t, IDocument*& d) override { d = nullptr; return E_UNEXPECTED; }
    HRESULT GetGeneratedDocumentCount(int32_t& n) override { n = 0; return S_OK; }
    HRESULT GetGeneratedDocument(int32_t, IDocument*& d) override { d = nullptr; return E_UNEXPECTED; }
    HRESULT RemoveDocument(const WideString&) override { return S_OK; }
    HRESULT GetProjectKind(WideString& k) override { k = u"PCBPROJECT"; return S_OK; }
    WideString path = u"/designs/Board.PrjPcb";
    int prepared = 0;
};

// Stands for the host's open document of the project. It keeps every flag passed to SetModified in
// order, so a test can check both the values and the number of calls.
class ModifiedDocument final : public IServerDocument, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IServerDocument)
    HRESULT SetModified(int32_t flag) override { flags.push_back(flag); return S_OK; }
    // The last flag decides, and a document that was never marked counts as unmodified.
    HRESULT GetModified(bool& m) override { m = !flags.empty() && flags.back() != 0; return S_OK; }
    HRESULT Focus() override { return S_OK; }
    HRESULT GetFileName(WideString& p) override { p = u"/designs/Board.PrjPcb"; return S_OK; }
    HRESULT GetKind(WideString& k) override { k = u"PCBPROJECT"; return S_OK; }
    HRESULT GetCount(int32_t& n) override { n = 0; return S_OK; }
    HRESULT SetFileName(const WideString&) override { return S_OK; }
    HRESULT GetServerModule(IServerModule*& m) override { m = nullptr; return S_OK; }
    HRESULT GetView(int32_t, IServerDocumentView*& v) override { v = nullptr; return E_UNEXPECTED; }
    HRESULT NotifyViewsDestroyed() override { return S_OK; }
    HRESULT BeforeExternalSave() override { return S_OK; }
    HRESULT AfterExternalSave() override { return S_OK; }
    HRESULT SetFileFormat(const WideString&, int32_t& r) override { r = 0; return S_OK; }
    std::vector<int32_t> flags;
};

class ImportHostServices : public ::testing::Test {
protected:
    // Without this the next test would start with a client from the previous one, and the check
    // without a client below would prove nothing.
    void TearDown() override { SetClient(nullptr); }
};

TEST_F(ImportHostServices, SaveProjectMarksTheDocumentAndRunsTheWorkspaceSave) {
    ComPtr<fake::Client> client(new fake::Client);
    SetClient(client.get());
    ComPtr<ModifiedDocument> document(new ModifiedDocument);
    // The key must equal the path that Project reports, or SaveProject finds no document and the
    // flags stay empty.
    client->openDocuments[u"/designs/Board.PrjPcb"] = ComPtr<IServerDocument>(document.get());
    ComPtr<Project> project(new Project);

    SaveProject(project.get(), true);
    SaveProject(project.get(), false);
    // True reaches the document as -1 and false as 0, so a test for 1 would miss a set flag.
    EXPECT_EQ(document->flags, (std::vector<int32_t>{-1, 0}));
    ASSERT_EQ(client->posted.size(), 2u);
    EXPECT_EQ(client->posted[0].name, "Hearth:SaveObject");
    EXPECT_EQ(client->posted[0].parameters, "SaveMode=Standard|ObjectKind=Project|FileFormat= ");
    EXPECT_EQ(client->posted[0].bufferSize, 1024);
    // Saving goes through the posted command alone, and the project itself is not asked to
    // prepare.
    EXPECT_EQ(project->prepared, 0);
}

TEST_F(ImportHostServices, SaveProjectWithoutProjectOrClientDoesNothing) {
    ComPtr<Project> project(new Project);
    EXPECT_NO_THROW(SaveProject(project.get(), true));  // no client
    ComPtr<fake::Client> client(new fake::Client);
    SetClient(client.get());
    SaveProject(nullptr, true);
    EXPECT_TRUE(client->posted.empty());
    // A project the host has no document for is saved all the same.
    SaveProject(project.get(), true);
    EXPECT_EQ(client->posted.size(), 1u);
}

TEST_F(ImportHostServices, AHostWithoutTheFolderTestAnswersFalse) {
    // The test program exports no VFSAPI_VFS_DirectoryExists.
    EXPECT_FALSE(Host_VFS_DirectoryExists("/"));
}

}  // namespace

namespace {

TEST_F(ImportHostServices, AHostWithoutTheFileLayerAnswersNeutrally) {
    // The test program exports none of the VFSAPI_* entries.
    EXPECT_EQ(Host_VFSAssign("/models/a.lib"), "/models/a.lib");
    EXPECT_EQ(Host_VFSExtractFileDir("/models/a.lib"), "");
    // The root folder exists on the platform, so false here comes from the absent entry and not
    // from the path.
    EXPECT_FALSE(Host_VFSFileExists("/"));
    EXPECT_EQ(Host_VFSExpandRelativePath("/models", "a.lib"), "");
}

}  // namespace
