/*
 * Drives the host's document locks through real files: a document opened through the client puts a
 * small text file beside itself, and the tests compare that file's presence and bytes with what
 * the document and the lock functions report. The fixture starts a host with one server for the
 * TEXT kind; tests then open, rename or close a document, or plant a lock file beforehand to play
 * another holder. A holder is told by computer, user and process number, so a far computer and an
 * ended process can both be played from here.
 */
#include <sys/wait.h>
#include <unistd.h>

#include "HostDocument.h"
#include "HostDocumentLock.h"
#include "HostServerModule.h"
#include "HostTestHelper.h"

using namespace hosttest;

namespace {

class HostDocumentLocks : public HostTest {
protected:
    host::Host& Start() {
        host::Host& h = StartWith();
        // The module's name has to be the one given to ServeKinds below, which ties the TEXT kind
        // to it.
        server_ = ComPtr<host::HostServerModule>(new host::HostServerModule(u"TextEdit"));
        EXPECT_TRUE(h.RegisterServerModule(server_.get()));
        h.ServeKinds(u"TextEdit", {u"TEXT"});
        return h;
    }
    // Takes over the reference OpenDocument hands out, without adding one. A failed expectation
    // does not stop the test, so callers assert the pointer before using it.
    ComPtr<IServerDocument> Open(host::Host& h, const std::string& path) {
        IServerDocument* raw = nullptr;
        EXPECT_EQ(h.Client()->OpenDocument(u"TEXT", AnsiToWide(path), raw), S_OK);
        return ComPtr<IServerDocument>::attach(raw);
    }
    // The fixture's own reference to the module goes first, so nothing here still holds it while
    // the base class tears down.
    void TearDown() override {
        server_ = nullptr;
        HostTest::TearDown();
    }
    // The exact bytes of a lock held by this process: three lines in this order, each ended by CR
    // LF. Tests compare the whole text, so a changed order or line end shows.
    std::string Mine() const {
        const host::LockHolder me = host::ThisProcessHolder();
        return "ComputerName=" + me.computer + "\r\nUserName=" + me.user + "\r\nProcessID=" + me.processId + "\r\n";
    }
    ComPtr<host::HostServerModule> server_;
};

}  // namespace

TEST_F(HostDocumentLocks, LockFileNames) {
    // The prefix goes before the file name, not before the path, and the suffix follows the
    // extension if there is one.
    EXPECT_EQ(host::LockFileNameOf("/d/board.PcbDoc"), "/d/~$board.PcbDoc_loc");
    EXPECT_EQ(host::LockFileNameOf("/d/name"), "/d/~$name_loc");
}

TEST_F(HostDocumentLocks, AnOpenDocumentHoldsItsFile) {
    host::Host& h = Start();
    const std::string path = folder_.path() + "notes.txt";
    WriteFile(path, "text");
    ComPtr<IServerDocument> doc = Open(h, path);
    ASSERT_TRUE(doc);
    const std::string lock = folder_.path() + "~$notes.txt_loc";
    ASSERT_TRUE(FileExists(lock));
    EXPECT_EQ(ReadFile(lock), Mine());
    host::LockHolder holder;
    // The lock exists but names this process, so it does not count as another's.
    EXPECT_FALSE(host::IsLockedByAnother(path, holder));
    EXPECT_TRUE(static_cast<host::HostDocument*>(doc.get())->HoldsLock());

    // Renamed: the lock moves with it.
    doc->SetFileName(AnsiToWide(folder_.path() + "renamed.txt"));
    EXPECT_FALSE(FileExists(lock));
    EXPECT_TRUE(FileExists(folder_.path() + "~$renamed.txt_loc"));
    // Closed: the lock goes.
    ASSERT_EQ(h.Client()->CloseDocument(doc.get()), S_OK);
    EXPECT_FALSE(FileExists(folder_.path() + "~$renamed.txt_loc"));
}

TEST_F(HostDocumentLocks, NamesWithoutAFolderHoldNothing) {
    host::Host& h = Start();
    IServerDocument* raw = nullptr;
    ASSERT_EQ(h.Client()->CreateNewDocument(u"TEXT", u"new.txt", u"new.txt", 0, raw), S_OK);
    ComPtr<IServerDocument> doc = ComPtr<IServerDocument>::attach(raw);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(static_cast<host::HostDocument*>(doc.get())->HoldsLock());
    // The folder does not exist yet, so no lock file can be made there; the rename leaves the
    // document without a lock.
    doc->SetFileName(AnsiToWide(folder_.path() + "missing/new.txt"));
    EXPECT_FALSE(static_cast<host::HostDocument*>(doc.get())->HoldsLock());
    // Once the folder is there the document can take its lock.
    MakeFolder(folder_.path() + "missing");
    static_cast<host::HostDocument*>(doc.get())->HoldLock();
    EXPECT_TRUE(FileExists(folder_.path() + "missing/~$new.txt_loc"));
}

TEST_F(HostDocumentLocks, AnotherHoldersLockIsLeftAlone) {
    host::Host& h = Start();
    const std::string path = folder_.path() + "theirs.txt";
    const std::string lock = folder_.path() + "~$theirs.txt_loc";
    // A holder on another computer: its process number says nothing about processes running here,
    // so the lock has to be respected.
    const std::string theirs = "ComputerName=FARAWAY\r\nUserName=someone\r\nProcessID=1\r\n";
    WriteFile(path, "text");
    WriteFile(lock, theirs);
    host::LockHolder holder;
    EXPECT_TRUE(host::IsLockedByAnother(path, holder));
    EXPECT_EQ(holder.computer, "FARAWAY");
    EXPECT_EQ(holder.user, "someone");
    // A foreign lock does not keep the document from opening; it opens without holding the lock,
    // and closing it must not remove the other holder's file.
    ComPtr<IServerDocument> doc = Open(h, path);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(static_cast<host::HostDocument*>(doc.get())->HoldsLock());
    ASSERT_EQ(h.Client()->CloseDocument(doc.get()), S_OK);
    EXPECT_EQ(ReadFile(lock), theirs);
}

TEST_F(HostDocumentLocks, ALockOfAProcessThatIsGoneIsTakenOver) {
    host::Host& h = Start();
    const host::LockHolder me = host::ThisProcessHolder();
    // A child that has ended: its process number names nobody now.
    pid_t child = ::fork();
    // _exit leaves the child at once, without running the exit handlers and test cleanup it
    // inherited from the parent.
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    // Until it is waited for, an ended child stays in the process table and its number would still
    // look alive.
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string path = folder_.path() + "stale.txt";
    WriteFile(path, "text");
    // Computer and user are this process's own, so the dead process number alone makes the lock
    // stale.
    WriteFile(folder_.path() + "~$stale.txt_loc",
              "ComputerName=" + me.computer + "\r\nUserName=" + me.user + "\r\nProcessID=" + std::to_string(child) + "\r\n");
    host::LockHolder holder;
    EXPECT_FALSE(host::IsLockedByAnother(path, holder));
    ComPtr<IServerDocument> doc = Open(h, path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(ReadFile(folder_.path() + "~$stale.txt_loc"), Mine());
}
