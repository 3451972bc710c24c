/*
 * Tests the lock files that mark who is using a document, and the replacing and saving of files
 * that respects them. The FileOwnership fixture gives each test its own temporary folder and a
 * fake client; tests write lock files by hand, call the helpers and then look at the files left on
 * disk. The rules checked are that a target held by someone else is not changed, that a failed
 * move loses no data, and that an open document is told before and after its file is written.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Classes.h"
#include "FakeHost.h"
#include "RT_ClientAPI.h"
#include "RT_FileOwnership.h"
#include "RT_Runtime.h"
#include "RT_Startup.h"
#include "SysUtils.h"

QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

// Makes a new folder with a unique name and returns it with a trailing slash, so that file names
// can simply be appended. mkdtemp fills in the X's within the string itself. An empty result means
// that the folder could not be made.
std::string MakeFolder(const std::string& under) {
    std::string pattern = under + "/ownershipXXXXXX";
    if (!::mkdtemp(pattern.data())) return {};
    return pattern + "/";
}

// Binary mode keeps "\r\n" as written. The stream closes on return, so the file is complete when
// the caller goes on.
void Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A file that is missing or cannot be read gives an empty text, so tests that care about the
// difference use Exists.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// lstat does not follow links, so a link without a target counts as existing.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Swaps ASCII letters alone, using the distance of 32 between the two cases; other characters stay
// as they are.
std::string SwapCase(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return s;
}

// A document that counts the host's save notifications.
class CountingDocument final : public IServerDocument, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IServerDocument)
    HRESULT SetModified(int32_t) override { return S_OK; }
    HRESULT GetModified(bool& m) override { m = false; return S_OK; }
    HRESULT Focus() override { return S_OK; }
    HRESULT GetFileName(WideString& p) override { p.clear(); return S_OK; }
    HRESULT GetKind(WideString& k) override { k = u"TEXT"; return S_OK; }
    HRESULT GetCount(int32_t& n) override { n = 0; return S_OK; }
    HRESULT SetFileName(const WideString&) override { return S_OK; }
    HRESULT GetServerModule(IServerModule*& m) override { m = nullptr; return S_OK; }
    HRESULT GetView(int32_t, IServerDocumentView*& v) override { v = nullptr; return E_UNEXPECTED; }
    HRESULT NotifyViewsDestroyed() override { return S_OK; }
    // Notes the file's content at the moment of the call. That shows not just that the document
    // was told, but whether it was told before or after the file changed.
    HRESULT BeforeExternalSave() override {
        events.push_back("before:" + Read(watched));
        return S_OK;
    }
    HRESULT AfterExternalSave() override {
        events.push_back("after:" + Read(watched));
        return S_OK;
    }
    HRESULT SetFileFormat(const WideString&, int32_t& r) override { r = 0; return S_OK; }
    std::string watched;
    std::vector<std::string> events;
};

class FileOwnership : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeFolder(std::filesystem::temp_directory_path().string());
        ASSERT_FALSE(folder.empty());
        client = ComPtr<fake::Client>(new fake::Client);
        SetClient(client.get());
        // The two lines end in a line break, so a test completes the lock by appending a ProcessID
        // line, or leaves that out to get an incomplete one.
        me = "ComputerName=" + GetComputerNameStr() + "\r\nUserName=" + GetUserNameStr() + "\r\n";
        pid = std::to_string(::getpid());
    }
    void TearDown() override {
        SetClient(nullptr);
        // The form of remove_all that takes an error code does not throw on a file system error,
        // so a failed clean-up cannot spoil a test's result.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Writes a lock for a file in the test folder. The lock's name is spelled out here and not
    // taken from LockFileName, so the two are checked against each other.
    void Lock(const std::string& name, const std::string& content) { Write(folder + "~$" + name + "_loc", content); }

    std::string folder;
    ComPtr<fake::Client> client;
    std::string me;   // this machine's and user's lines
    std::string pid;  // this process
};

}  // namespace

TEST_F(FileOwnership, LockFileNames) {
    // The marks go around the file name, extension included, and never into the folder part, even
    // if the folder's name has a dot in it.
    const struct {
        const char* file;
        const char* lock;
    } cases[] = {{"/d/board.PcbDoc", "/d/~$board.PcbDoc_loc"},
                 {"/d/name", "/d/~$name_loc"},
                 {"board.PcbDoc", "~$board.PcbDoc_loc"},
                 {"/d/e.f/g", "/d/e.f/~$g_loc"}};
    for (const auto& c : cases) EXPECT_EQ(LockFileName(c.file), c.lock) << c.file;
}

TEST_F(FileOwnership, ReadingTheLockFile) {
    // A lock is complete when all three keys are present. Keys must match in case, the last of two
    // equal keys wins, and the value is everything after the first '=', so "ComputerName=x=y"
    // gives "x=y". Unknown lines are skipped, and the last line needs no line break.
    const struct {
        const char* content;
        bool complete;
        const char* computer;
        const char* user;
        const char* process;
    } cases[] = {
        {"ComputerName=HOST\r\nUserName=ann\r\nProcessID=12\r\n", true, "HOST", "ann", "12"},
        {"ComputerName=HOST\nUserName=ann\n", false, "HOST", "ann", ""},
        {"computername=HOST\r\nUserName=ann\r\nProcessID=12\r\n", false, "", "ann", "12"},
        {"ComputerName=A\r\nComputerName=B\r\nUserName=u\r\nProcessID=1", true, "B", "u", "1"},
        {"[Lock]\r\nComputerName=x=y\r\nNote=z\r\nUserName=u\r\nProcessID=3\r\n", true, "x=y", "u", "3"},
        {"", false, "", "", ""},
    };
    for (const auto& c : cases) {
        Lock("board.PcbDoc", c.content);
        TFileOwnershipDetails d;
        // Old content must not survive: the details are cleared even if the lock lacks the key or
        // does not exist.
        d.ComputerName = "stale";
        EXPECT_EQ(ReadLockFile(folder + "board.PcbDoc", d), c.complete) << c.content;
        EXPECT_EQ(d.ComputerName, c.computer) << c.content;
        EXPECT_EQ(d.UserName, c.user) << c.content;
        EXPECT_EQ(d.ProcessID, c.process) << c.content;
    }
    TFileOwnershipDetails d;
    d.UserName = "stale";
    EXPECT_FALSE(ReadLockFile(folder + "unlocked.PcbDoc", d));
    EXPECT_EQ(d.UserName, "");
}

TEST_F(FileOwnership, WhoHoldsAFile) {
    const std::string file = folder + "board.PcbDoc";
    AnsiString computer = "x", user = "x";
    EXPECT_FALSE(IsLockedByOther(file, computer, user));  // no lock at all

    // A lock counts as someone else's when it is complete and its computer, user or process
    // differs from ours. The same user on another computer is therefore locked out, and so is a
    // second process of the same user.
    const struct {
        std::string content;
        bool locked;
    } cases[] = {
        {me + "ProcessID=" + pid + "\r\n", false},
        {SwapCase(me) + "ProcessID=" + pid + "\r\n", false},  // the keys are case-sensitive: incomplete
        {"ComputerName=" + SwapCase(GetComputerNameStr()) + "\r\nUserName=" + SwapCase(GetUserNameStr()) +
             "\r\nProcessID=" + pid + "\r\n",
         false},  // the values are not
        {me + "ProcessID=" + std::to_string(::getpid() + 1) + "\r\n", true},
        {"ComputerName=ELSEWHERE\r\nUserName=" + GetUserNameStr() + "\r\nProcessID=" + pid + "\r\n", true},
        {me, false},  // no process: no lock
    };
    for (const auto& c : cases) {
        Lock("board.PcbDoc", c.content);
        EXPECT_EQ(IsLockedByOther(file, computer, user), c.locked) << c.content;
    }
    // Besides the answer, the caller gets the holder's names, replacing whatever the two strings
    // held.
    Lock("board.PcbDoc", "ComputerName=ELSEWHERE\r\nUserName=bob\r\nProcessID=1\r\n");
    EXPECT_TRUE(IsLockedByOther(file, computer, user));
    EXPECT_EQ(computer, "ELSEWHERE");
    EXPECT_EQ(user, "bob");
}

TEST_F(FileOwnership, ALockThatCannotBeReadCountsAsForeign) {
    // A socket where the lock should be: it exists, but reading it fails.
    const std::string lock = folder + "~$held.PcbDoc_loc";
    // bind creates the socket as an entry in the folder, and opening such an entry as a file
    // fails. Unlike removed read permission, this also works when the tests run as root.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path field of a socket address is short, so an overlong temporary folder stops the test
    // here and not with a cut path.
    ASSERT_LT(lock.size(), sizeof address.sun_path);
    // copy adds no terminator; the address starts out zeroed and its last byte is never written,
    // so the path still ends properly.
    lock.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    AnsiString computer = "x", user = "x";
    // An incomplete lock is ignored, but one that cannot be read is not: the holder is unknown, so
    // the file counts as locked and both names come back empty.
    EXPECT_TRUE(IsLockedByOther(folder + "held.PcbDoc", computer, user));
    EXPECT_EQ(computer, "");
    EXPECT_EQ(user, "");
    ::close(fd);
}

TEST_F(FileOwnership, ReplacingAFreeFile) {
    const std::string target = folder + "board.PcbDoc";
    Write(target, "old");
    Write(folder + "new.tmp", "new");
    EXPECT_TRUE(ReplaceFileCheckingOwnership(folder + "new.tmp", target));
    EXPECT_EQ(Read(target), "new");
    // The new file is moved and not copied, so it is gone from its old place.
    EXPECT_FALSE(Exists(folder + "new.tmp"));

    // No target yet; no new file (nothing to do, and that is fine).
    Write(folder + "new.tmp", "first");
    EXPECT_TRUE(ReplaceFileCheckingOwnership(folder + "new.tmp", folder + "fresh.PcbDoc"));
    EXPECT_EQ(Read(folder + "fresh.PcbDoc"), "first");
    EXPECT_TRUE(ReplaceFileCheckingOwnership(folder + "gone.tmp", target));
    EXPECT_EQ(Read(target), "new");

    // The same file named twice, in another letter case: nothing happens.
    EXPECT_TRUE(ReplaceFileCheckingOwnership(target, SwapCase(target)));
    EXPECT_EQ(Read(target), "new");
    // The path in swapped case was never created, so the two names were recognised as one file
    // before anything was moved.
    EXPECT_FALSE(Exists(SwapCase(target)));
}

TEST_F(FileOwnership, ALockedTargetIsLeftAloneAndTheNewFileGoes) {
    const std::string target = folder + "board.PcbDoc";
    Write(target, "theirs");
    Lock("board.PcbDoc", "ComputerName=ELSEWHERE\r\nUserName=bob\r\nProcessID=1\r\n");
    Write(folder + "new.tmp", "mine");
    // Without a workspace nobody is told, but the answer is the same.
    EXPECT_FALSE(ReplaceFileCheckingOwnership(folder + "new.tmp", target));
    EXPECT_EQ(Read(target), "theirs");
    // The new file is removed although it was not used, in contrast to a replace that fails for
    // another reason, where it is kept.
    EXPECT_FALSE(Exists(folder + "new.tmp"));

    TStringList lines;
    lines.Add("mine");
    // Saving a list goes through the same check and leaves the holder's content in place.
    EXPECT_FALSE(SaveStringsCheckingOwnership(lines, target));
    EXPECT_EQ(Read(target), "theirs");
}

TEST_F(FileOwnership, AFailedReplaceKeepsBothFiles) {
    // Into a folder that does not exist, and over a folder.
    Write(folder + "new.tmp", "mine");
    EXPECT_FALSE(ReplaceFileCheckingOwnership(folder + "new.tmp", folder + "missing/board.PcbDoc"));
    EXPECT_EQ(Read(folder + "new.tmp"), "mine");
    // The folder inside makes the target a non-empty directory, which a file cannot replace. The
    // call must fail without removing anything in it.
    std::filesystem::create_directories(folder + "taken/inside");
    EXPECT_FALSE(ReplaceFileCheckingOwnership(folder + "new.tmp", folder + "taken"));
    EXPECT_EQ(Read(folder + "new.tmp"), "mine");
    EXPECT_TRUE(std::filesystem::is_directory(folder + "taken/inside"));
}

TEST_F(FileOwnership, ANewFileOnAnotherFileSystemIsCopiedBesideTheTarget) {
    // A rename cannot cross file systems, so the helper has to bring the new file over first.
    // /dev/shm is normally a file system of its own in memory.
    const std::string other = MakeFolder("/dev/shm");
    struct stat a {}, b {};
    // Equal device numbers mean that both folders share a file system, and the test would then
    // prove nothing. The check for an empty name comes first, so stat is not called for a folder
    // that was not made.
    if (other.empty() || ::stat(other.c_str(), &a) != 0 || ::stat(folder.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
        if (!other.empty()) std::filesystem::remove_all(other);
        GTEST_SKIP() << "no second file system to move across";
    }
    const std::string target = folder + "board.PcbDoc";
    Write(target, "old");
    Write(other + "new.tmp", "new");
    EXPECT_TRUE(ReplaceFileCheckingOwnership(other + "new.tmp", target));
    EXPECT_EQ(Read(target), "new");
    EXPECT_FALSE(Exists(other + "new.tmp"));
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.is_regular_file();
    // The target is the one file expected; a forgotten intermediate copy would make it two.
    EXPECT_EQ(files, 1u);  // no copy left beside it
    std::filesystem::remove_all(other);
}

TEST_F(FileOwnership, TheOpenDocumentIsToldBeforeAndAfter) {
    const std::string target = folder + "log.txt";
    Write(target, "old");
    ComPtr<CountingDocument> doc(new CountingDocument);
    doc->watched = target;
    // Registered under its path, so the helper can find the open document for the file it is about
    // to replace.
    client->openDocuments[AnsiToWide(target)] = ComPtr<IServerDocument>(doc.get());

    Write(folder + "new.tmp", "new");
    EXPECT_TRUE(ReplaceFileCheckingOwnership(folder + "new.tmp", target));
    // The first entry saw the old content and the second the new, so the notifications enclose the
    // replacement.
    EXPECT_EQ(doc->events, (std::vector<std::string>{"before:old", "after:new"}));

    doc->events.clear();
    TStringList lines;
    lines.Add("a");
    lines.Add("b");
    EXPECT_TRUE(SaveStringsCheckingOwnership(lines, target));
    // Each line ends in "\r\n", the last one included.
    EXPECT_EQ(Read(target), "a\r\nb\r\n");
    EXPECT_EQ(doc->events, (std::vector<std::string>{"before:new", "after:a\r\nb\r\n"}));

    // A failed write still tells the document it is over.
    doc->events.clear();
    const std::string folderTarget = folder + "sub";
    std::filesystem::create_directories(folderTarget);
    doc->watched = folderTarget;
    client->openDocuments[AnsiToWide(folderTarget)] = ComPtr<IServerDocument>(doc.get());
    // A folder cannot be written as a file, so saving throws. The document must still get its
    // second call on the way out, or it would go on waiting for the save to end.
    EXPECT_ANY_THROW(SaveStringsCheckingOwnership(lines, folderTarget));
    EXPECT_EQ(doc->events.size(), 2u);
    client->openDocuments.clear();
}
