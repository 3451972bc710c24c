/*
 * Checks the Hearth:SaveObject and Hearth:OpenObject processes as callers use them, with a
 * parameter text and sometimes a context object. Most tests open a text document through the
 * fixture, which makes it current, run a process, and then look at the file on disk, the
 * document's name and its lock file. The lock named "~$" + file name + "_loc" appears with a save,
 * moves with a rename and goes when the document is closed. Refused calls must return E_UNEXPECTED
 * and leave a reason in LastError.
 */
#include <gtest/gtest.h>

#include "HearthTestHelper.h"
#include "HostDocument.h"
#include "HostDocumentLock.h"
#include "HostTextDocument.h"

using namespace hearthtest;

namespace {

class HearthSaveObject : public HearthTest {
protected:
    // A text document on a path with some text, shown and current.
    ComPtr<IServerDocument> TextDocument(const std::string& path, const std::string& text) {
        ComPtr<IServerDocument> d = NewDocument(u"TEXT", path);
        EXPECT_TRUE(d);
        // EXPECT_TRUE only reports a missing document, so the null is caught here before it is
        // used. Callers get the null back.
        if (!d) return d;
        d.as<host::IHostTextDocument>()->SetText(text);
        // Showing the document makes it the current one, which SaveObject takes when it is given
        // no context.
        EXPECT_EQ(Client()->ShowDocument(d.get()), S_OK);
        return d;
    }
};

bool Modified(IServerDocument* d) {
    bool m = false;
    d->GetModified(m);
    return m;
}

}  // namespace

TEST_F(HearthSaveObject, SavesTheCurrentDocumentUnderItsNameWithItsFormat) {
    StartHearth();
    const std::string path = work_ + "notes.txt";
    ComPtr<IServerDocument> d = TextDocument(path, "first line\r\nsecond line\r\n");
    ASSERT_TRUE(d);
    EXPECT_TRUE(Modified(d.get()));
    ASSERT_EQ(Run("Hearth:SaveObject", "SaveMode=Standard|ObjectKind=Document|FileFormat=ASCII"), S_OK) << LastError();
    EXPECT_EQ(ReadFile(path), "first line\r\nsecond line\r\n");
    EXPECT_FALSE(Modified(d.get()));
    // static_cast checks nothing at run time; it is right only because this document is a
    // HostDocument made by the host under test.
    EXPECT_EQ(static_cast<host::HostDocument*>(d.get())->FileFormat(), u"ASCII");
    // The host holds the lock of the saved file, as of every file it has open.
    EXPECT_TRUE(Exists(work_ + "~$notes.txt_loc"));
    host::LockHolder holder;
    // The lock exists, but it is this host's own, so the file does not count as locked by another.
    EXPECT_FALSE(host::IsLockedByAnother(path, holder));

    // A blank format (as the parameter writer makes an empty one) keeps the format.
    d.as<host::IHostTextDocument>()->SetText("changed");
    ASSERT_EQ(Run("Hearth:SaveObject", "SaveMode=Standard|ObjectKind=Document|FileFormat= "), S_OK) << LastError();
    EXPECT_EQ(ReadFile(path), "changed");
    EXPECT_EQ(static_cast<host::HostDocument*>(d.get())->FileFormat(), u"ASCII");

    // Closing the document gives up its lock.
    ASSERT_EQ(Client()->CloseDocument(d.get()), S_OK);
    EXPECT_FALSE(Exists(work_ + "~$notes.txt_loc"));
}

TEST_F(HearthSaveObject, TheContextChoosesTheDocument) {
    StartHearth();
    ComPtr<IServerDocument> a = TextDocument(work_ + "a.txt", "A");
    ComPtr<IServerDocument> b = TextDocument(work_ + "b.txt", "B");  // current now
    // The context wins over the current document: b was shown last, yet a is written. Neither file
    // existed before, so Exists tells which one was saved.
    ASSERT_EQ(Run("Hearth:SaveObject", "ObjectKind=Document", nullptr, a.get()), S_OK) << LastError();
    EXPECT_TRUE(Exists(work_ + "a.txt"));
    EXPECT_FALSE(Exists(work_ + "b.txt"));
    // A view is accepted as context too and stands for the document it belongs to.
    auto view = Fetch<IServerDocumentView>([&](IServerDocumentView*& v) { return b->GetView(0, v); });
    ASSERT_EQ(Run("Hearth:SaveObject", "ObjectKind=Document", nullptr, view.get()), S_OK) << LastError();
    EXPECT_EQ(ReadFile(work_ + "b.txt"), "B");
}

TEST_F(HearthSaveObject, SaveAsRenamesAndSaveCopyAsDoesNot) {
    StartHearth();
    ComPtr<IServerDocument> d = TextDocument(work_ + "orig.txt", "text");
    // Without an ObjectKind the process works on the document. A copy is written under the new
    // name, but the document keeps its own name and no lock is taken for the copy.
    ASSERT_EQ(Run("Hearth:SaveObject", "SaveMode=SaveCopyAs|FileName=" + work_ + "copy.txt"), S_OK) << LastError();
    EXPECT_EQ(ReadFile(work_ + "copy.txt"), "text");
    WideString name;
    d->GetFileName(name);
    EXPECT_EQ(name, AnsiToWide(work_ + "orig.txt"));
    EXPECT_FALSE(Exists(work_ + "~$copy.txt_loc"));

    ASSERT_EQ(Run("Hearth:SaveObject", "SaveMode=SaveAs|FileName=" + work_ + "renamed.txt"), S_OK) << LastError();
    d->GetFileName(name);
    EXPECT_EQ(name, AnsiToWide(work_ + "renamed.txt"));
    EXPECT_TRUE(Exists(work_ + "~$renamed.txt_loc"));
    // The lock follows the new name. orig.txt itself was never saved, and SaveAs does not write it
    // either.
    EXPECT_FALSE(Exists(work_ + "~$orig.txt_loc"));
    EXPECT_FALSE(Exists(work_ + "orig.txt"));
}

TEST_F(HearthSaveObject, RefusalsSayWhy) {
    StartHearth();
    // Run while nothing is open. The last three still complain about their parameters and not
    // about a missing document, so the parameters are checked first.
    const struct {
        const char* parameters;
        const char* why;
    } noDocument[] = {
        {"ObjectKind=Document", "There is no document to save"},
        {"ObjectKind=Project", "There is no focused project to save"},
        {"ObjectKind=Sheet", "Unknown ObjectKind"},
        {"SaveMode=Backup", "Unknown SaveMode"},
        {"SaveMode=SaveAs", "needs a FileName"},
    };
    for (const auto& c : noDocument) {
        EXPECT_EQ(Run("Hearth:SaveObject", c.parameters), E_UNEXPECTED) << c.parameters;
        EXPECT_NE(LastError().find(c.why), std::string::npos) << c.parameters;
    }

    // A document without a full name, or in a folder that does not exist.
    ComPtr<IServerDocument> d = Fetch<IServerDocument>(
        [&](IServerDocument*& p) { return Client()->CreateNewDocument(u"TEXT", u"loose.txt", u"loose.txt", 0, p); });
    // The document's name has no folder, which is the first reason to refuse. The same document is
    // then renamed twice to reach the other two.
    ASSERT_TRUE(d);
    Client()->ShowDocument(d.get());
    EXPECT_EQ(Run("Hearth:SaveObject", "ObjectKind=Document"), E_UNEXPECTED);
    EXPECT_NE(LastError().find("has no full file name"), std::string::npos);
    d->SetFileName(AnsiToWide(work_ + "no/such/folder/loose.txt"));
    EXPECT_EQ(Run("Hearth:SaveObject", "ObjectKind=Document"), E_UNEXPECTED);
    EXPECT_NE(LastError().find("the folder does not exist"), std::string::npos);

    // A file that another host holds keeps its content.
    const std::string held = work_ + "held.txt";
    WriteFile(held, "theirs");
    // Written by hand in the form of a lock file, naming another computer and user. The message is
    // expected to repeat both.
    WriteFile(work_ + "~$held.txt_loc", "ComputerName=FARAWAY\r\nUserName=someone\r\nProcessID=77\r\n");
    d->SetFileName(AnsiToWide(held));
    EXPECT_EQ(Run("Hearth:SaveObject", "ObjectKind=Document"), E_UNEXPECTED);
    EXPECT_NE(LastError().find("held.txt is used by someone on FARAWAY"), std::string::npos);
    EXPECT_EQ(ReadFile(held), "theirs");
    // A refused save must not take over the other host's lock either.
    EXPECT_EQ(ReadFile(work_ + "~$held.txt_loc"), "ComputerName=FARAWAY\r\nUserName=someone\r\nProcessID=77\r\n");
}

TEST_F(HearthSaveObject, OpenObjectOpensDocumentsAndProjectsByKind) {
    StartHearth();
    WriteFile(work_ + "readme.txt", "hello");
    ASSERT_EQ(Run("Hearth:OpenObject", "FileName=" + work_ + "readme.txt"), S_OK) << LastError();
    auto d = Fetch<IServerDocument>(
        [&](IServerDocument*& p) { return Client()->GetDocumentByPath(AnsiToWide(work_ + "readme.txt"), p); });
    ASSERT_TRUE(d);
    // OpenObject shows the document as well as opening it.
    EXPECT_TRUE(host_->IsDocumentShown(d.get()));
    std::string text;
    d.as<host::IHostTextDocument>()->GetText(text);
    EXPECT_EQ(text, "hello");

    WriteFile(work_ + "P.PrjPcb", "");
    ASSERT_EQ(Run("Hearth:OpenObject", "FileName=" + work_ + "P.PrjPcb"), S_OK) << LastError();
    ComPtr<IWorkspace> w = Workspace();
    // Opening a project file gives the workspace a focused project; no project was opened before
    // it in this test.
    auto focused = Fetch<IProject>([&](IProject*& p) { return w->GetFocusedProject(p); });
    ASSERT_TRUE(focused);

    EXPECT_EQ(Run("Hearth:OpenObject", "FileName=" + work_ + "missing.txt"), E_UNEXPECTED);
    EXPECT_NE(LastError().find("does not exist"), std::string::npos);
    // The file has to exist, or the call would fail for the reason tested just above and not for
    // its unknown extension.
    WriteFile(work_ + "data.xyz", "?");
    EXPECT_EQ(Run("Hearth:OpenObject", "FileName=" + work_ + "data.xyz"), E_UNEXPECTED);
    EXPECT_NE(LastError().find("no document kind"), std::string::npos);
    EXPECT_EQ(Run("Hearth:OpenObject", ""), E_UNEXPECTED);
}
