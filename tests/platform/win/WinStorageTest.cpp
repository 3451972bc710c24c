/*
 * Drives the compound-file storage API (StgCreateDocfile, StgOpenStorage, IStorage, IStream)
 * against real files, in a scratch folder set up for each test. The usual path builds a tree with
 * Create and AddStream, lets Commit or the release of the root put it on disk, then reopens it
 * with Open and compares through Names and StreamContent. Other tests pin down error codes,
 * reverted and failed saves, and damaged input. The root has to be committed or released before
 * the file is reopened, which is why writing sits in its own block.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OleFileLister.h"
#include "WinStorage.h"

namespace {

namespace fs = std::filesystem;

// STGM_CREATE allows an existing file or element to be replaced. Tests that expect
// STG_E_FILEALREADYEXISTS from a create call spell out the mode without it.
constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;  // 0x1012
constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;                      // 0x10

class WinStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps test processes running side by side out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("winstorage-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have left files here, and they would upset tests
        // that look at what the folder contains.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // Owner rights come back first, because a folder without them cannot be emptied. The
        // error_code overloads keep a failed cleanup from throwing.
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

WideString Wide(const std::string& s) { return AnsiToWide(s); }

// ASSERT_ macros need a void function, and a failure leaves just this helper, not the calling
// test. The helpers that return a value use EXPECT_ for that reason.
void WriteAll(IStream* s, const std::string& bytes) {
    ULONG written = 0;
    ASSERT_EQ(s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
    ASSERT_EQ(written, bytes.size());
}

// Reads until a call delivers fewer than 7 bytes. The tiny buffer forces many calls, so the stream
// has to keep its position between them. A length divisible by 7 needs one extra call that gives
// S_OK and 0 bytes: 70000 bytes take 10000 full reads and then an empty one.
std::string ReadAll(IStream* s) {
    std::string out;
    char buf[7];
    ULONG got = 0;
    do {
        EXPECT_EQ(s->Read(buf, sizeof buf, &got), S_OK);
        out.append(buf, got);
    } while (got == sizeof buf);
    return out;
}

ComPtr<IStorage> Create(const std::string& path) {
    ComPtr<IStorage> root;
    EXPECT_EQ(StgCreateDocfile(Wide(path).c_str(), kCreate, 0, root.put()), S_OK);
    return root;
}

// Gives back an empty pointer when opening fails and records no test failure itself, so callers
// check either the pointer or hr.
ComPtr<IStorage> Open(const std::string& path, HRESULT* hr = nullptr) {
    ComPtr<IStorage> root;
    HRESULT r = StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0,
                               root.put());
    if (hr) *hr = r;
    return root;
}

void AddStream(IStorage* st, const std::string& name, const std::string& content) {
    ComPtr<IStream> s;
    ASSERT_EQ(st->CreateStream(Wide(name).c_str(), kCreate, 0, 0, s.put()), S_OK) << name;
    WriteAll(s.get(), content);
}

// A stream that cannot be opened also yields an empty string, but the EXPECT_EQ has already marked
// the test as failed, so it cannot pass for an empty stream.
std::string StreamContent(IStorage* st, const std::string& name) {
    ComPtr<IStream> s;
    EXPECT_EQ(st->OpenStream(Wide(name).c_str(), nullptr, kRead, 0, s.put()), S_OK) << name;
    return s ? ReadAll(s.get()) : std::string();
}

// Keeps the order of the enumeration and puts "+" before storages, so one comparison covers order,
// name and kind.
std::vector<std::string> Names(IStorage* st) {
    ComPtr<IEnumSTATSTG> e;
    EXPECT_EQ(st->EnumElements(0, nullptr, 0, e.put()), S_OK);
    std::vector<std::string> out;
    STATSTG item;
    ULONG got = 0;
    while (e->Next(1, &item, &got) == S_OK && got == 1)
        out.push_back((item.type == STGTY_STORAGE ? "+" : "") + WideToAnsiString(item.pwcsName));
    return out;
}

// "Library" is created first, yet the listing must start with the five-letter "Empty" and "Views",
// then "Library" with 7 characters and "Views Directory" with 15.
TEST_F(WinStorageTest, WrittenTreeReadsBackWithContentAndOrder) {
    std::string big(70000, '\0');
    // Multiples of 7 cut to a byte run through all 256 values before repeating, so zero bytes and
    // bytes above 0x7F are covered too.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    {
        ComPtr<IStorage> root = Create(Path("tree.cfb"));
        AddStream(root.get(), "Library", "header");
        ComPtr<IStorage> views;
        ASSERT_EQ(root->CreateStorage(Wide("Views").c_str(), kCreate, 0, 0, views.put()), S_OK);
        // A stream of the root is written while a storage is still open.
        AddStream(root.get(), "Views Directory", std::string("\x01\x02\x00", 3));
        ComPtr<IStorage> view;
        ASSERT_EQ(views->CreateStorage(Wide("SCHEMATIC1").c_str(), kCreate, 0, 0, view.put()), S_OK);
        AddStream(view.get(), "Schematic", big);
        AddStream(root.get(), "Empty", "");
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    HRESULT hr;
    ComPtr<IStorage> root = Open(Path("tree.cfb"), &hr);
    ASSERT_EQ(hr, S_OK);
    // Listed as the container orders them: by length, then by name.
    EXPECT_EQ(Names(root.get()), (std::vector<std::string>{"Empty", "+Views", "Library", "Views Directory"}));
    EXPECT_EQ(StreamContent(root.get(), "Library"), "header");
    EXPECT_EQ(StreamContent(root.get(), "Views Directory"), std::string("\x01\x02\x00", 3));
    EXPECT_EQ(StreamContent(root.get(), "Empty"), "");
    ComPtr<IStorage> views, view;
    ASSERT_EQ(root->OpenStorage(Wide("Views").c_str(), nullptr, kRead, nullptr, 0, views.put()), S_OK);
    ASSERT_EQ(views->OpenStorage(Wide("SCHEMATIC1").c_str(), nullptr, kRead, nullptr, 0, view.put()), S_OK);
    EXPECT_EQ(StreamContent(view.get(), "Schematic"), big);
}

// Names shows the container's sorted order, while this listing must follow creation order, with a
// storage's content right after the storage. "Cells" therefore comes before "Packages", and
// "Cache" comes last.
TEST_F(WinStorageTest, AnIndependentReaderSeesTheSameElementsInCreationOrder) {
    if (!olefile_lister::Available()) GTEST_SKIP() << "python3-olefile is not installed; second reader not run";
    {
        ComPtr<IStorage> root = Create(Path("order.cfb"));
        AddStream(root.get(), "Library", "ABC");
        ComPtr<IStorage> cells;
        ASSERT_EQ(root->CreateStorage(Wide("Cells").c_str(), kCreate, 0, 0, cells.put()), S_OK);
        ComPtr<IStorage> pk;
        ASSERT_EQ(root->CreateStorage(Wide("Packages").c_str(), kCreate, 0, 0, pk.put()), S_OK);
        // Control characters are legal in element names. The lister prints them as text, so byte 3
        // is expected as the four characters \x03.
        AddStream(pk.get(), std::string("C\x03\x01") + "LIB\x02X", "Z");
        AddStream(root.get(), "Cache", std::string(5000, 'c'));
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    std::vector<olefile_lister::Entry> list;
    ASSERT_TRUE(olefile_lister::List(Path("order.cfb"), list));
    ASSERT_EQ(list.size(), 5u);
    std::vector<std::string> seen;
    for (auto& e : list) seen.push_back(e.kind + " " + e.path + " " + std::to_string(e.size));
    EXPECT_EQ(seen, (std::vector<std::string>{"stream Library 3", "storage Cells 0", "storage Packages 0",
                                              "stream Packages/C\\x03\\x01LIB\\x02X 1", "stream Cache 5000"}));
    // The head is the start of the content in hex: "ABC" is 41 42 43.
    EXPECT_EQ(list[0].head, "414243");
}

TEST_F(WinStorageTest, NamesAreFoundIgnoringCaseAndReplacingElementsIsAllowedWithCreate) {
    {
        ComPtr<IStorage> root = Create(Path("case.cfb"));
        AddStream(root.get(), "Library", "one");
        AddStream(root.get(), "LIBRARY", "two");  // STGM_CREATE replaces the element
        ComPtr<IStream> s;
        // Without STGM_CREATE the existing "LIBRARY" blocks the name, although the case differs.
        EXPECT_EQ(root->CreateStream(Wide("library").c_str(), STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, s.put()),
                  STG_E_FILEALREADYEXISTS);
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    ComPtr<IStorage> root = Open(Path("case.cfb"));
    ASSERT_TRUE(root);
    // One entry remains and it carries the spelling of the second call, so replacing takes over
    // the new name as well as the new content.
    EXPECT_EQ(Names(root.get()), std::vector<std::string>{"LIBRARY"});
    EXPECT_EQ(StreamContent(root.get(), "library"), "two");
}

TEST_F(WinStorageTest, BadNamesModesAndMissingElementsAnswerTheirCodes) {
    ComPtr<IStorage> root = Create(Path("codes.cfb"));
    ComPtr<IStream> s;
    ComPtr<IStorage> st;
    struct Case {
        std::string name;
        DWORD mode;
        HRESULT expected;
    };
    // The 32-character name is one over the limit; the 31-character name below must succeed. The
    // last case has a valid name and fails on its mode, since elements must be opened with
    // STGM_SHARE_EXCLUSIVE.
    const Case cases[] = {
        {"a/b", kCreate, STG_E_INVALIDNAME},
        {"a\\b", kCreate, STG_E_INVALIDNAME},
        {"a:b", kCreate, STG_E_INVALIDNAME},
        {"a!b", kCreate, STG_E_INVALIDNAME},
        {"", kCreate, STG_E_INVALIDNAME},
        {std::string(32, 'n'), kCreate, STG_E_INVALIDNAME},
        {"shared", STGM_CREATE | STGM_READWRITE | STGM_SHARE_DENY_WRITE, STG_E_INVALIDFLAG},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root->CreateStream(Wide(c.name).c_str(), c.mode, 0, 0, s.put()), c.expected) << c.name;
    EXPECT_EQ(root->CreateStream(Wide(std::string(31, 'n')).c_str(), kCreate, 0, 0, s.put()), S_OK);
    // The pointer still holds the stream created just above, so the later check that it is empty
    // shows that a failed open leaves no old stream behind.
    EXPECT_EQ(root->OpenStream(Wide("missing").c_str(), nullptr, kRead, 0, s.put()), STG_E_FILENOTFOUND);
    // This name exists, but as a stream, and asking for a storage must not find it.
    EXPECT_EQ(root->OpenStorage(Wide(std::string(31, 'n')).c_str(), nullptr, kRead, nullptr, 0, st.put()),
              STG_E_FILENOTFOUND);
    EXPECT_FALSE(s);
    EXPECT_FALSE(st);
}

TEST_F(WinStorageTest, ReadOnlyFilesRefuseWritesAndReadsStopAtTheEnd) {
    {
        ComPtr<IStorage> root = Create(Path("ro.cfb"));
        AddStream(root.get(), "S", "12345");
    }  // releasing the root writes the file
    ComPtr<IStorage> root = Open(Path("ro.cfb"));
    ASSERT_TRUE(root);
    ComPtr<IStream> s;
    // The root was opened with STGM_READ, and an element may not ask for more access than its root
    // has.
    EXPECT_EQ(root->OpenStream(Wide("S").c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, s.put()),
              STG_E_ACCESSDENIED);
    EXPECT_EQ(root->CreateStream(Wide("T").c_str(), kCreate, 0, 0, s.put()), STG_E_ACCESSDENIED);
    ASSERT_EQ(root->OpenStream(Wide("S").c_str(), nullptr, kRead, 0, s.put()), S_OK);
    ULONG n = 0;
    EXPECT_EQ(s->Write("x", 1, &n), STG_E_ACCESSDENIED);
    uint64_t pos = 0;
    ASSERT_EQ(s->Seek(3, STREAM_SEEK_SET, &pos), S_OK);
    char buf[8];
    // From offset 3 of 5 bytes, a request for 8 gets 2. Running into the end is S_OK with a short
    // count, not an error.
    EXPECT_EQ(s->Read(buf, 8, &n), S_OK);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(std::string(buf, 2), "45");
    // The read ended at 5, so one step back gives 4. Ten back from there would be -6, which must
    // be refused.
    EXPECT_EQ(s->Seek(-1, STREAM_SEEK_CUR, &pos), S_OK);
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(s->Seek(-10, STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);
    STATSTG stat;
    ASSERT_EQ(s->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.pwcsName, u"S");
    EXPECT_EQ(stat.cbSize, 5u);
    EXPECT_EQ(stat.type, STGTY_STREAM);
}

TEST_F(WinStorageTest, OpeningSomethingElseAnswersThePlatformsCodes) {
    {
        std::ofstream(Path("text.txt")) << "not a compound file at all";
        std::ofstream(Path("short.bin")) << "\xD0\xCF";
        std::string header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        std::ofstream(Path("header-only.bin"), std::ios::binary) << header << std::string(100, '\0');
    }
    struct Case {
        std::string path;
        HRESULT expected;
    };
    // The signature decides the code. Files without all eight signature bytes count as some other
    // existing file, while a full signature followed by too little data counts as a damaged
    // compound file.
    const Case cases[] = {
        {Path("missing.cfb"), STG_E_FILENOTFOUND},
        {Path("text.txt"), STG_E_FILEALREADYEXISTS},
        {Path("short.bin"), STG_E_FILEALREADYEXISTS},
        {Path("header-only.bin"), STG_E_DOCFILECORRUPT},
        {dir_.string(), STG_E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        HRESULT hr = S_OK;
        ComPtr<IStorage> root = Open(c.path, &hr);
        EXPECT_EQ(hr, c.expected) << c.path;
        EXPECT_FALSE(root);
    }
}

TEST_F(WinStorageTest, CreatingInAMissingFolderFailsAtOnce) {
    ComPtr<IStorage> root;
    // The missing folder has to show up here, not later at Commit when the content has already
    // been written.
    EXPECT_EQ(StgCreateDocfile(Wide(Path("no/such/folder.cfb")).c_str(), kCreate, 0, root.put()),
              STG_E_PATHNOTFOUND);
    EXPECT_FALSE(root);
    std::ofstream(Path("exists.cfb")) << "x";
    EXPECT_EQ(StgCreateDocfile(Wide(Path("exists.cfb")).c_str(), STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                               root.put()),
              STG_E_FILEALREADYEXISTS);
}

// Creating over an existing file must leave the old content in place until a commit. After Revert,
// the release at the end of the block must not write either, and the root refuses further
// elements.
TEST_F(WinStorageTest, RevertKeepsTheOldFileAndCommitReportsAFileThatCannotBePlaced) {
    std::ofstream(Path("keep.cfb")) << "old content";
    {
        ComPtr<IStorage> root = Create(Path("keep.cfb"));
        AddStream(root.get(), "S", "new");
        EXPECT_EQ(root->Revert(), S_OK);
        ComPtr<IStream> s;
        EXPECT_EQ(root->CreateStream(Wide("T").c_str(), kCreate, 0, 0, s.put()), STG_E_REVERTED);
    }
    std::ifstream in(Path("keep.cfb"));
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "old content");

    // The name turns into a folder before the file is written.
    ComPtr<IStorage> root = Create(Path("becomes-folder.cfb"));
    AddStream(root.get(), "S", "data");
    fs::create_directory(Path("becomes-folder.cfb"));
    EXPECT_TRUE(FAILED(root->Commit(STGC_DEFAULT)));
    // Releasing a root writes what is pending, so the changes are dropped before the reset.
    root->Revert();
    root.reset();
    // rfind with position 0 matches only at the start of the name, so this looks for files whose
    // names begin with the temporary prefix.
    for (auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().rfind(".gsf-save", 0), std::string::npos) << "temporary left";
}

// Runs in a child process that may write no more than 4 KiB into any file.
[[noreturn]] void CommitUnderAFileSizeLimit(const std::string& path) {
    // The default action of SIGXFSZ ends the process. Ignored, it lets the write fail with an
    // error that Commit can report.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim {};
    lim.rlim_cur = lim.rlim_max = 4096;
    setrlimit(RLIMIT_FSIZE, &lim);
    ComPtr<IStorage> root;
    // Each step has its own exit code, so a failed run tells where it stopped. _exit also skips
    // destructors, so the root is not released and saved a second time.
    if (StgCreateDocfile(Wide(path).c_str(), kCreate, 0, root.put()) != S_OK) _exit(2);
    ComPtr<IStream> s;
    if (root->CreateStream(Wide("Big").c_str(), kCreate, 0, 0, s.put()) != S_OK) _exit(3);
    std::string data(100000, 'b');
    ULONG n = 0;
    // This must succeed although 100000 bytes exceed the limit, so that the failure belongs to
    // Commit.
    if (s->Write(data.data(), static_cast<ULONG>(data.size()), &n) != S_OK) _exit(4);
    HRESULT hr = root->Commit(STGC_DEFAULT);
    _exit(hr == STG_E_MEDIUMFULL ? 0 : 5);
}

TEST_F(WinStorageTest, AFileSizeLimitMakesTheCommitFail) {
    std::string path = Path("limited.cfb");
    // The limit and the ignored signal stay in the child process. The parent then checks that the
    // failed save left nothing under the target name.
    EXPECT_EXIT(CommitUnderAFileSizeLimit(path), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(WinStorageTest, ReadingATruncatedFileKeepsWhatCanBeRead) {
    std::string data(20000, 'q');
    {
        ComPtr<IStorage> root = Create(Path("full.cfb"));
        AddStream(root.get(), "First", "abc");
        AddStream(root.get(), "Big", data);
    }
    auto size = fs::file_size(Path("full.cfb"));
    // Every cut must either refuse the file or open it; never crash.
    for (uintmax_t cut : {uintmax_t(0), uintmax_t(511), uintmax_t(512), uintmax_t(1024), size / 2, size - 512,
                          size - 1}) {
        std::ifstream in(Path("full.cfb"), std::ios::binary);
        std::string bytes(cut, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(cut));
        std::ofstream(Path("cut.cfb"), std::ios::binary | std::ios::trunc) << bytes;
        HRESULT hr = S_OK;
        ComPtr<IStorage> root = Open(Path("cut.cfb"), &hr);
        if (!root) {
            EXPECT_TRUE(FAILED(hr)) << cut;
            continue;
        }
        ComPtr<IStream> s;
        // Losing the directory entry of the stream is an acceptable result of a cut, so the round
        // ends here without a failure.
        if (root->OpenStream(Wide("Big").c_str(), nullptr, kRead, 0, s.put()) != S_OK) continue;
        std::string got(data.size(), '\0');
        ULONG n = 0;
        HRESULT r = s->Read(got.data(), static_cast<ULONG>(got.size()), &n);
        // S_OK is allowed only with all 20000 bytes. Data lost to the cut must give
        // STG_E_READFAULT and a smaller count, unlike an ordinary read past the end of a stream.
        if (r == S_OK) {
            EXPECT_EQ(n, data.size()) << cut;
        } else {
            EXPECT_EQ(r, STG_E_READFAULT) << cut;
            EXPECT_LT(n, data.size());
        }
    }
}

}  // namespace
