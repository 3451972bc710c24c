/*
 * Checks the helpers that make report and library files on disk and hand them to the host. The
 * first tests need only a temporary folder and look at return values, exceptions and file content.
 * The fixture tests call StartHost first and then inspect the host's own project or document,
 * because CreateLibraryDocument returns null for a report even when it has added one.
 */
#include "LibraryDocuments.h"

#include <gtest/gtest.h>

#include "FrameworkTestHelper.h"
#include "HostDocument.h"
#include "ImporterObject.h"

namespace {

using fwtest::Exists;
using fwtest::Fetch;
using fwtest::ReadFile;
using fwtest::TempFolder;

TEST(EnsureFileCreated, MakesAnEmptyFileInPlaceOfAnyOther) {
    TempFolder folder;
    const std::string file = folder.path() + "report.rpt";
    EXPECT_TRUE(EnsureFileCreated(file));
    EXPECT_EQ(ReadFile(file), "");
    // Old content is put in to show that a second call empties the file, not merely finds it.
    fwtest::WriteFile(file, "old");
    EXPECT_TRUE(EnsureFileCreated(file));
    EXPECT_EQ(ReadFile(file), "");
    // One entry means that replacing the file left no temporary or backup file beside it.
    EXPECT_EQ(fwtest::FolderEntries(folder.path()).size(), 1u);
    // A missing folder is not created on the way; the call answers false.
    EXPECT_FALSE(EnsureFileCreated(folder.path() + "missing/report.rpt"));
}

// True means here that the file is there, not that it is empty or can be written.
TEST(EnsureFileCreated, AFileAnotherUserHoldsStaysAsItWas) {
    TempFolder folder;
    const std::string file = folder.path() + "held.PcbLib";
    fwtest::WriteFile(file, "theirs");
    fwtest::LockByOtherUser(file);
    EXPECT_TRUE(EnsureFileCreated(file));  // it exists, untouched
    EXPECT_EQ(ReadFile(file), "theirs");
}

TEST(CreateLibraryDocument, AFileThatCannotBeMadeRaises) {
    TempFolder folder;
    try {
        CreateLibraryDocument(folder.path() + "missing/lib.PcbLib", "PCBLIB");
        FAIL() << "no exception";
    } catch (const EApiErr& e) {
        EXPECT_EQ(e.Message(), "Error creating Document!");
    }
}

TEST(CreateLibraryDocument, WithoutAWorkspaceOnlyTheFileIsMade) {
    TempFolder folder;
    // Null is no sign of failure here, so the file itself is checked next.
    EXPECT_EQ(CreateLibraryDocument(folder.path() + "lib.rpt", "RPT"), nullptr);
    EXPECT_TRUE(Exists(folder.path() + "lib.rpt"));
}

TEST(SwapValues, ExchangesPairsOfValues) {
    double a = 1.5, b = -2.25;
    SwapValues(a, b);
    EXPECT_EQ(a, -2.25);
    EXPECT_EQ(b, 1.5);
    int64_t x = 7, y = 9;
    SwapValues(x, y);
    EXPECT_EQ(x, 9);
}

class LibraryDocumentsWithHost : public fwtest::HostFixture {};

TEST_F(LibraryDocumentsWithHost, AReportIsAddedToTheFocusedProjectAsAFile) {
    StartHost();
    const std::string projectPath = work_ + "Board.PrjPcb";
    ASSERT_TRUE(CreateEmptyFile(projectPath, true));
    ComPtr<IWorkspace> workspace = Workspace();
    // The project is not passed to CreateLibraryDocument. Opening it here is what gives that call
    // a project to add the report to.
    ComPtr<IProject> project =
        Fetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(projectPath), 1, p); });
    ASSERT_TRUE(project);
    EXPECT_EQ(CreateLibraryDocument(work_ + "Board.rpt", "RPT"), nullptr);
    EXPECT_TRUE(Exists(work_ + "Board.rpt"));
    int32_t generated = 0;
    ASSERT_EQ(project->GetGeneratedDocumentCount(generated), S_OK);
    ASSERT_EQ(generated, 1);
    ComPtr<IDocument> document = Fetch<IDocument>([&](IDocument*& d) { return project->GetGeneratedDocument(0, d); });
    WideString path;
    ASSERT_EQ(document->GetFullPath(path), S_OK);
    EXPECT_EQ(WideToAnsiString(path), work_ + "Board.rpt");
}

TEST_F(LibraryDocumentsWithHost, TheBinaryFormatIsSetOnlyOnAnOpenDocument) {
    StartHost();
    // A path that is not open is passed over without an exception.
    EXPECT_NO_THROW(SetDocumentBinaryFormat(work_ + "not-open.PcbDoc"));
    fwtest::WriteFile(work_ + "notes.txt", "text\r\n");
    ComPtr<IServerDocument> document =
        Fetch<IServerDocument>([&](IServerDocument*& d) { return Client()->OpenDocument(u"TEXT", AnsiToWide(work_ + "notes.txt"), d); });
    ASSERT_TRUE(document);
    auto* hostDocument = dynamic_cast<host::HostDocument*>(document.get());
    ASSERT_NE(hostDocument, nullptr);
    // Checked beforehand, so that the same question after the call proves a change.
    EXPECT_NE(hostDocument->FileFormat(), u"BINARY");
    SetDocumentBinaryFormat(work_ + "notes.txt");
    EXPECT_EQ(hostDocument->FileFormat(), u"BINARY");
}

}  // namespace
