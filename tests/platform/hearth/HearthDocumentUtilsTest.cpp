// The runtime's document helpers against the host and its workspace.
#include <gtest/gtest.h>

#include "Classes.h"
#include "HearthTestHelper.h"
#include "HostDocument.h"
#include "HostTextDocument.h"
#include "RT_DocumentUtils.h"
#include "RT_FileOwnership.h"
#include "SysUtils.h"

using namespace hearthtest;

namespace {

class HearthDocumentUtils : public HearthTest {};

std::string TextOf(IServerDocument* d) {
    std::string text;
    ComPtr<IServerDocument> doc(d);
    doc.as<host::IHostTextDocument>()->GetText(text);
    return text;
}

}  // namespace

TEST_F(HearthDocumentUtils, SaveDocumentAsSavesThroughTheWorkspace) {
    StartHearth();
    ComPtr<IServerDocument> d = NewDocument(u"TEXT", work_ + "report.txt");
    ASSERT_TRUE(d);
    d.as<host::IHostTextDocument>()->SetText("line\r\n");
    auto* base = static_cast<host::HostDocument*>(d.get());
    SaveDocumentAs(d.get(), true, "BINARY");
    EXPECT_EQ(ReadFile(work_ + "report.txt"), "line\r\n");
    EXPECT_EQ(base->FileFormat(), u"BINARY");
    EXPECT_TRUE(host_->IsDocumentShown(d.get()));
    EXPECT_GE(base->FocusCount(), 1);
    EXPECT_FALSE(base->Modified());
    SaveDocumentAs(nullptr, true, "BINARY");  // nothing
}

TEST_F(HearthDocumentUtils, OpenOrCreateDocumentOpensAnExistingFileUnlessForced) {
    StartHearth();
    const std::string path = work_ + "notes.txt";
    WriteFile(path, "kept");
    ComPtr<IServerDocument> d;
    OpenOrCreateDocument(path, "TEXT", "", d, false);
    ASSERT_TRUE(d);
    EXPECT_EQ(TextOf(d.get()), "kept");
    EXPECT_EQ(ReadFile(path), "kept");

    // Forced: the open document is closed, and a new, empty one takes the file.
    ComPtr<IServerDocument> fresh;
    OpenOrCreateDocument(path, "TEXT", "ASCII", fresh, true);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh.get(), d.get());
    EXPECT_EQ(static_cast<host::HostDocument*>(d.get())->ViewsDestroyedCount(), 1);  // closed
    auto open = Fetch<IServerDocument>([&](IServerDocument*& p) { return Client()->GetDocumentByPath(AnsiToWide(path), p); });
    EXPECT_EQ(open.get(), fresh.get());
    EXPECT_EQ(TextOf(fresh.get()), "");
    EXPECT_EQ(ReadFile(path), "");
    WideString name;
    fresh->GetFileName(name);
    EXPECT_EQ(name, AnsiToWide(path));
    EXPECT_EQ(static_cast<host::HostDocument*>(fresh.get())->FileFormat(), u"ASCII");
    // The new document's content is what the file now holds.
    fresh.as<host::IHostTextDocument>()->SetText("new content");
    SaveDocumentAs(fresh.get(), true, "");
    EXPECT_EQ(ReadFile(path), "new content");

    // A file that does not exist is made, forced or not.
    ComPtr<IServerDocument> made;
    OpenOrCreateDocument(work_ + "made.txt", "TEXT", "", made, false);
    ASSERT_TRUE(made);
    EXPECT_TRUE(Exists(work_ + "made.txt"));
    // A kind nobody makes gives no document.
    ComPtr<IServerDocument> none;
    OpenOrCreateDocument(work_ + "x.SchDoc", "NOSUCHKIND", "", none, true);
    EXPECT_FALSE(none);
}

TEST_F(HearthDocumentUtils, ReplacingAnOpenDocumentsFileTellsIt) {
    StartHearth();
    const std::string path = work_ + "log.txt";
    WriteFile(path, "old");
    ComPtr<IServerDocument> d = OpenDocument(u"TEXT", path);
    ASSERT_TRUE(d);
    auto* base = static_cast<host::HostDocument*>(d.get());
    // Our own host's lock does not stop us.
    ASSERT_TRUE(Exists(work_ + "~$log.txt_loc"));
    AnsiString computer, user;
    EXPECT_FALSE(IsLockedByOther(path, computer, user));

    WriteFile(work_ + "fresh.tmp", "new");
    EXPECT_TRUE(ReplaceFileCheckingOwnership(work_ + "fresh.tmp", path));
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(base->BeforeSaveCount(), 1);
    EXPECT_EQ(base->AfterSaveCount(), 1);
    EXPECT_EQ(TextOf(d.get()), "new");  // an unchanged text document reads its file again

    TStringList lines;
    lines.Add("one");
    lines.Add("two");
    EXPECT_TRUE(SaveStringsCheckingOwnership(lines, path));
    EXPECT_EQ(ReadFile(path), "one\r\ntwo\r\n");
    EXPECT_EQ(base->BeforeSaveCount(), 2);
    EXPECT_EQ(base->AfterSaveCount(), 2);

    // An empty file made in place of it goes through the same door.
    EXPECT_TRUE(CreateEmptyFile(path, false));
    EXPECT_EQ(ReadFile(path), "one\r\ntwo\r\n");
    EXPECT_TRUE(CreateEmptyFile(path, true));
    EXPECT_EQ(ReadFile(path), "");
    EXPECT_EQ(base->AfterSaveCount(), 3);
}
