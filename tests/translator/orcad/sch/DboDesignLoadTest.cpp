/*
 * Saves sample designs and libraries, damages or extends single streams of the files through
 * structured storage, and checks what a load makes of them. Some damage is logged or only makes
 * the load return false, while a missing main stream ends it with an error. Recording handlers for
 * status and log keep what the loader reports, so it can be compared afterwards. Further tests
 * cover header versions, the finders and saves that fail. The clock and the Orcad version are
 * shared by the whole process and are put back after use.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "DboSampleHelper.h"

using namespace dbotest;
namespace fs = std::filesystem;

namespace {

// A fixed time gives the written files the same time stamps on each run.
constexpr int32_t kClock = 1700000000;

// Stands in for the progress display and keeps what it is told. The tests hold their own
// reference, so the records can still be read once the design is gone.
class RecordingStatus : public IHandler_Status, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IHandler_Status)
    HRESULT GetText1(WideString& t) override { t = caption; return S_OK; }
    HRESULT GetText2(WideString& t) override { t = text; return S_OK; }
    HRESULT GetText3(WideString& t) override { t.clear(); return S_OK; }
    HRESULT SetText1(const WideString& t) override { caption = t; return S_OK; }
    // The current text is overwritten by the next one, so a history is kept as well; it shows the
    // order of the load steps.
    HRESULT SetText2(const WideString& t) override {
        text = t;
        texts.push_back(WideToAnsiString(t));
        return S_OK;
    }
    HRESULT SetText3(const WideString&) override { return S_OK; }
    HRESULT PushTexts() override { ++pushes; return S_OK; }
    HRESULT PopTexts() override { ++pops; return S_OK; }
    HRESULT StartProgress(int32_t) override { return S_OK; }
    // The amounts are kept one by one, so a test can check either the single steps or their sum.
    HRESULT StepProgress(int32_t count) override { steps.push_back(count); return S_OK; }
    HRESULT FinishProgress() override { return S_OK; }

    WideString caption, text;
    std::vector<std::string> texts;
    std::vector<int> steps;
    int pushes = 0, pops = 0;
};

// Keeps log sections as a tree: each section holds its own lines and its child sections.
class RecordingLog : public ILogSection, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(ILogSection)
    HRESULT GetLogReport(ILogReport*& report) override { report = nullptr; return S_OK; }
    // The child is kept in the list and the caller gets a reference of its own, so the lines
    // survive when the loader releases the section.
    HRESULT AddSection(const WideString& name, ILogSection*& section) override {
        auto* sub = new RecordingLog;
        sub->name = WideToAnsiString(name);
        children.push_back(ComPtr<RecordingLog>(sub));
        section = sub;
        sub->AddRef();
        return S_OK;
    }
    HRESULT AddText(uint8_t kind, const WideString& text) override {
        // A line is the kind as a number, a space and the text, as in "0 Invalid component: 7400".
        // to_string turns the uint8_t into digits instead of a character.
        lines.push_back(std::to_string(kind) + " " + WideToAnsiString(text));
        return S_OK;
    }
    HRESULT AddNote(const WideString&) override { return S_OK; }

    std::string name;
    std::vector<std::string> lines;
    std::vector<ComPtr<RecordingLog>> children;
};

class DboDesignLoad : public ::testing::Test {
protected:
    void SetUp() override { SetDboFixedClock(kClock); }
    // The fixed clock is global and would otherwise carry over into the tests that follow.
    void TearDown() override { SetDboFixedClock(0); }

    // The design that wrote the file is destroyed on return, so a test starts from the file alone.
    std::string SavedSample(const std::string& name, bool library) {
        std::string path = ScratchPath(name);
        TDboDesign d(path);
        BuildSample(d, library);
        d.Save();
        return path;
    }
};

// Puts bytes in place of one stream of a saved file ("Packages/7400").
void ReplaceStream(const std::string& file, const std::vector<std::string>& path, const Bytes& bytes) {
    // Structured storage opens nested storages and streams only with exclusive sharing; the root
    // file is opened with a mode of its own below.
    constexpr DWORD rw = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    ComPtr<IStorage> root;
    ASSERT_EQ(StgOpenStorage(AnsiToWide(file).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_DENY_WRITE, nullptr, 0,
                             root.put()),
              S_OK);
    ComPtr<IStorage> at = root;
    // Opens all but the last name as storages. For {"Packages", "7400"} that is Packages, and 7400
    // is the stream; for {"Cache"} the loop does nothing and the stream lies in the root.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        ComPtr<IStorage> sub;
        ASSERT_EQ(at->OpenStorage(AnsiToWide(EscapeElementName(path[i])).c_str(), nullptr, rw, nullptr, 0, sub.put()),
                  S_OK);
        at = sub;
    }
    WideString leaf = AnsiToWide(EscapeElementName(path.back()));
    if (bytes.empty() && path.back() == "-") return;
    ComPtr<IStream> s;
    // STGM_CREATE replaces an existing stream, so no bytes of a longer old content remain behind
    // the new ones.
    ASSERT_EQ(at->CreateStream(leaf.c_str(), rw | STGM_CREATE, 0, 0, s.put()), S_OK);
    ULONG n = 0;
    if (!bytes.empty()) s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
}

// Removes a storage or stream directly below the root. The name is used as it is, without
// escaping.
void RemoveElement(const std::string& file, const std::string& name) {
    ComPtr<IStorage> root;
    ASSERT_EQ(StgOpenStorage(AnsiToWide(file).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_DENY_WRITE, nullptr, 0,
                             root.put()),
              S_OK);
    ASSERT_EQ(root->DestroyElement(AnsiToWide(name).c_str()), S_OK);
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
}

TEST_F(DboDesignLoad, TheIdentifierFollowsTheExtensionAndValidityTheFileContent) {
    EXPECT_TRUE(TDboDesign("a/b.olb").GetLib()->IsLibrary());
    EXPECT_TRUE(TDboDesign("a/b.DSN").GetLib()->IsDesign());
    // Only the extension of the last path part counts; a folder named a.olb does not make a
    // library.
    EXPECT_TRUE(TDboDesign("a.olb/b").GetLib()->IsDesign());
    EXPECT_EQ(TDboDesign("x.OLB").GetDefaultLibraryPath(), "");
    EXPECT_EQ(TDboDesign("x.DSN").GetDefaultLibraryPath(), "C:\\QUORIN\\ORCADLIB.OLB");

    // A library saved under a design's name is still a valid library.
    std::string lib = SavedSample("lib.OLB", true);
    std::string renamed = ScratchPath("renamed.DSN");
    fs::copy_file(lib, renamed);
    TDboDesign d(renamed);
    // Before the load the name makes this a design. The identifier read from the file then
    // replaces that choice.
    d.Load(false);
    EXPECT_TRUE(d.IsValid());
    EXPECT_TRUE(d.GetLib()->IsLibrary());
    EXPECT_EQ(d.GetComponentCount(), 2);
}

TEST_F(DboDesignLoad, HeaderVersionsDecideTheExtraBytesAndTheValidity) {
    TDboDesign d("v.DSN");
    // The version is a global setting that WriteRecord follows. The same header is written under
    // two versions, so the difference in size comes from the version alone.
    SetOrcadVersion(0x10002);
    size_t plain = WriteRecord(*d.GetLib()).size();
    SetOrcadVersion(2);
    size_t v9 = WriteRecord(*d.GetLib()).size();
    EXPECT_EQ(v9, plain + 16);

    d.GetLib()->AddString("one");
    d.GetLib()->AddString("two");
    d.GetLib()->AddString("three");
    SetOrcadVersion(0x10001);
    Bytes header = WriteRecord(*d.GetLib());
    // StrlistCount is the string count plus one; it follows UnknownData.
    size_t at = 32 + 4 + 12 + 2 + 42 + 8 * 17 - 1 + 156;
    EXPECT_EQ(header[at], 4);

    Bytes old = header;
    // The version follows the identifier at offset 32, lowest byte first, so 00 00 11 00 reads as
    // 0x110000.
    old[32] = 0x00, old[33] = 0x00, old[34] = 0x11, old[35] = 0x00;  // version 0x110000
    TDboDesign reader("r.DSN");
    size_t left = ReadRecord(*reader.GetLib(), old);
    EXPECT_FALSE(reader.GetLib()->IsValid());
    EXPECT_EQ(reader.GetLib()->GetStringCount(), 3) << "read up to the string table";
    EXPECT_GT(left, 0u) << "the aliases and what follows are not read";

    Bytes unknown = header;
    // The header was written with 0x10001, whose lowest byte is 1; putting 7 there gives 0x10007.
    unknown[32] = 7;
    TDboDesign other("o.DSN");
    left = ReadRecord(*other.GetLib(), unknown);
    EXPECT_FALSE(other.GetLib()->IsValid());
    // 36 bytes are used: 32 for the identifier and 4 for the version.
    EXPECT_EQ(left, header.size() - 36) << "the read ends after the version";
    // Later tests write with whatever version is set, so the usual one is put back.
    SetOrcadVersion(0x10001);
}

TEST_F(DboDesignLoad, AQuickLoadStepsOnceAndCompletesTheRest) {
    std::string path = SavedSample("quick.DSN", false);
    ComPtr<RecordingStatus> status(new RecordingStatus);
    {
        // The 100 is the share of the progress that this load has to use up.
        TDboDesign d(path, nullptr, 100, status.get());
        EXPECT_TRUE(d.Load(true));
        EXPECT_EQ(d.GetViewCount(), 0);
        EXPECT_EQ(d.GetComponentCount(), 2) << "the cache is read also by a quick load";
    }
    // One of five steps reports 100 / 5 = 20, and the remaining 80 follow in a single step, so a
    // caller's progress bar still ends where it should.
    EXPECT_EQ(status->steps, (std::vector<int>{20, 80}));
    EXPECT_EQ(WideToAnsiString(status->caption), "Parsing Orcad Design File : " + path);
    EXPECT_EQ(status->pushes, 1);
    EXPECT_EQ(status->pops, 1);

    ComPtr<RecordingStatus> full(new RecordingStatus);
    TDboDesign d(path, nullptr, 7, full.get());
    d.Load(false);
    // Each of the five steps adds round(7 / 5) = 1; nothing is left to complete.
    EXPECT_EQ(full->steps, (std::vector<int>{1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(full->texts, (std::vector<std::string>{"Parsing Library Content", "Parsing Library Packages",
                                                     "Parsing Library Symbols", "Parsing Views and Pages",
                                                     "Building Objects"}));
}

TEST_F(DboDesignLoad, ABrokenComponentIsLoggedAndTheOthersAreKept) {
    std::string path = SavedSample("broken.OLB", true);
    // The new content is only three bytes long, so reading the component runs out of data.
    ReplaceStream(path, {"Packages", "7400"}, TBytes().i16(1).u8(6));
    ComPtr<RecordingLog> log(new RecordingLog);
    TDboDesign d(path, log.get());
    // A component that cannot be read does not make the load false. It is left out, and RES moves
    // up to index 0.
    EXPECT_TRUE(d.Load(false));
    ASSERT_EQ(d.GetComponentCount(), 1);
    EXPECT_EQ(d.GetComponent(0)->PartInfo->CompName, "RES");
    ASSERT_EQ(log->children.size(), 1u);
    EXPECT_EQ(log->children[0]->name, "Load Messages");
    EXPECT_EQ(log->children[0]->lines, std::vector<std::string>{"0 Invalid component: 7400"});
}

TEST_F(DboDesignLoad, ABrokenCacheMakesTheLoadFalseButKeepsTheRest) {
    std::string path = SavedSample("cache.DSN", false);
    // A cache starts with Root, followed by its lists. Here the first list announces one item and
    // the stream ends right after its name.
    ReplaceStream(path, {"Cache"}, TBytes().i16(0).i16(1).str("GND"));
    TDboDesign d(path);
    // Unlike a broken component, a broken cache shows in the result. The view was still read, but
    // the components of a design come from the cache, so there are none.
    EXPECT_FALSE(d.Load(false));
    EXPECT_TRUE(d.IsValid());
    EXPECT_EQ(d.GetViewCount(), 1);
    EXPECT_EQ(d.GetComponentCount(), 0);
}

TEST_F(DboDesignLoad, MissingStreamsEndTheLoadWithTheLayersMessage) {
    struct Case {
        const char* element;
        const char* message;
    };
    const Case cases[] = {
        {"Cache", "Invalid stream: Cache\r\nThe storage object with the specified name does not exist."},
        {"Library", "Invalid stream: Library\r\nThe storage object with the specified name does not exist."},
        {"Views Directory",
         "Invalid stream: Views Directory\r\nThe storage object with the specified name does not exist."},
    };
    for (const Case& c : cases) {
        // Each case needs a file of its own, because the removal changes it for good.
        std::string path = SavedSample(std::string("missing ") + c.element + ".DSN", false);
        RemoveElement(path, c.element);
        ComPtr<RecordingStatus> status(new RecordingStatus);
        TDboDesign d(path, nullptr, 100, status.get());
        EXPECT_EQ(FileIOMessage([&] { d.Load(false); }), c.message);
        // How many steps are reported depends on where the load stops, so only the sum is checked.
        int total = 0;
        for (int s : status->steps) total += s;
        EXPECT_EQ(total, 100) << "the progress is completed also after a failure";
        EXPECT_EQ(status->pops, 1);
        // The root storage must be let go on failure too, or the file would stay open as long as
        // the design lives.
        EXPECT_EQ(d.GetRootStorage(), nullptr);
    }
}

TEST_F(DboDesignLoad, ACacheEntryWithSeveralPartInfosGivesRenamedDuplicates) {
    // Two libraries hold a part named ABC; each has its own package.
    TDboDesign source("dup.DSN");
    // This cache is filled apart from the saved file and only its bytes are put into that file
    // later. The source design is declared first because the cache and its records refer to it.
    TDboCache cache(&source);
    // One item with two elements is the case under test: the name ABC is the same and only the
    // library path tells the parts apart.
    TDboCacheItem* infos = cache.PartInfos.NewItem();
    infos->Name = "ABC";
    TDboCacheItem* packages = cache.Packages.NewItem();
    packages->Name = "PKG";
    for (const char* lib : {"C:\\ONE.OLB", "C:\\TWO.OLB"}) {
        auto* info = new TDboLibPartInfo(&source);
        info->CompName = "ABC";
        auto* part = new TDboLibPart(&source);
        part->PkgName = "PKG";
        info->AddPart(part);
        auto* e = new TDboCachePartInfo(&source, info);
        e->LibPath = info->LibPath = lib;
        infos->Elements->Add(e);
        auto* package = new TDboLibPackage(&source);
        package->Name = "PKG";
        auto* pe = new TDboCachePackage(&source, package);
        pe->LibPath = lib;
        packages->Elements->Add(pe);
    }
    cache.PartInfos.Add(infos);
    cache.Packages.Add(packages);
    Bytes bytes = WriteRecord(cache);

    std::string path = SavedSample("dups.DSN", false);
    ReplaceStream(path, {"Cache"}, bytes);
    TDboDesign d(path);
    EXPECT_TRUE(d.Load(false));
    ASSERT_EQ(d.GetComponentCount(), 2);
    EXPECT_EQ(d.GetComponent(0)->PartInfo->CompName, "ABC");
    // The first part keeps its name and the second gets _Dup1, with the matching index 1. Its path
    // still tells which library it came from.
    EXPECT_EQ(d.GetComponent(1)->PartInfo->CompName, "ABC_Dup1");
    EXPECT_EQ(d.GetComponent(1)->PartInfo->DuplicateIndex, 1);
    EXPECT_EQ(d.GetComponent(1)->PartInfo->LibPath, "C:\\TWO.OLB");
    EXPECT_EQ(d.FindComponent("abc_dup1"), d.GetComponent(1));
    // The name starts with a marker because ResolveComponentName writes to it only when name and
    // path match; a changed marker shows a hit.
    AnsiString name = "unchanged";
    d.ResolveComponentName("ABC", "C:\\TWO.OLB", name);
    EXPECT_EQ(name, "ABC_Dup1");
    name = "unchanged";
    // The path is compared exactly, so the lower-case spelling finds nothing and the marker stays.
    d.ResolveComponentName("ABC", "c:\\two.olb", name);
    EXPECT_EQ(name, "unchanged");
}

TEST_F(DboDesignLoad, AViewsHierarchyStorageIsRead) {
    std::string path = SavedSample("hier.DSN", false);
    {
        // The pointers live in a block of their own, so the file is closed before the design opens
        // it again.
        constexpr DWORD rw = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
        ComPtr<IStorage> root, views, view, hier;
        ASSERT_EQ(StgOpenStorage(AnsiToWide(path).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_DENY_WRITE, nullptr,
                                 0, root.put()),
                  S_OK);
        ASSERT_EQ(root->OpenStorage(u"Views", nullptr, rw, nullptr, 0, views.put()), S_OK);
        ASSERT_EQ(views->OpenStorage(u"SCHEMATIC1", nullptr, rw, nullptr, 0, view.put()), S_OK);
        ASSERT_EQ(view->CreateStorage(u"Hierarchy", rw | STGM_CREATE, 0, 0, hier.put()), S_OK);
        ComPtr<IStream> s;
        // The stream bears the same name as the storage around it:
        // Views/SCHEMATIC1/Hierarchy/Hierarchy.
        ASSERT_EQ(hier->CreateStream(u"Hierarchy", rw | STGM_CREATE, 0, 0, s.put()), S_OK);
        TBytes b;
        // The values that matter are those checked after the load: SCHEMATIC1 as the
        // implementation name, 580 as the search index of the title block and U1 as the part
        // reference.
        b.str("SCHEMATIC1").str("").zeros(2);
        b.i16(0).i16(0);                                                   // no pins, no nets
        b.i16(1).u8(3).i16(0).i32(1).i32(580);                             // a title block
        b.i16(1).u8(4).i16(0).i32(9).i32(30).str("SUB").str("U1").i16(0);  // a record ...
        b.i16(0).i16(0).i16(0).i16(0);                                     // ... with empty lists
        ULONG n = 0;
        s->Write(b.get().data(), static_cast<ULONG>(b.get().size()), &n);
        // The stream is released before the root is committed, so its content is complete by then.
        s.reset();
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    TDboDesign d(path);
    d.Load(false);
    TDboHierarchy* h = d.FindHierarchy();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->ImplementationName, "SCHEMATIC1");
    EXPECT_EQ(h->TitleBlocks.Get(0)->SearchIndex, 580);
    EXPECT_EQ(h->Records->Get(0)->PartReference, "U1");
}

TEST_F(DboDesignLoad, FindersLookAtSymbolsComponentsAndHierarchies) {
    TDboDesign d(ScratchPath("find.DSN"));
    BuildSample(d, false);
    EXPECT_EQ(d.FindComponent("res"), d.GetComponent(1));
    EXPECT_EQ(d.FindComponent("none"), nullptr);
    // An empty path accepts a symbol from any library. A path that is given is compared ignoring
    // case, unlike in ResolveComponentName.
    EXPECT_EQ(d.FindView("gnd", ""), d.GetSymbol(0));
    EXPECT_EQ(d.FindView("gnd", "c:\\quorin\\orcadlib.olb"), d.GetSymbol(0));
    EXPECT_EQ(d.FindView("gnd", "C:\\OTHER.OLB"), nullptr);
    EXPECT_EQ(d.FindHierarchy(), nullptr);
    TDboHierarchy& h = d.GetView(0)->Schematics.Hierarchy;
    h.Records->AddNew();
    // A record alone is not enough: the hierarchy is found only after a title block has been added
    // as well.
    EXPECT_EQ(d.FindHierarchy(), nullptr);
    h.TitleBlocks.AddNew();
    EXPECT_EQ(d.FindHierarchy(), &h);
}

TEST_F(DboDesignLoad, AViewThatCannotBeWrittenFailsTheSaveAndLeavesNoFile) {
    std::string path = ScratchPath("badview.DSN");
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the save starts.
    std::ofstream(path) << "previous content";
    TDboDesign d(path);
    BuildSample(d, false);
    // Structured storage allows at most 31 characters in an element name, so a page name of 40
    // makes creating its stream fail.
    const std::string longName(40, 'P');
    auto* page = new TDboPage(&d);
    page->PageName = longName;
    d.GetView(0)->Schematics.AddPage(page);
    // The message grows from the inside out: the view comes first, then the stream that failed,
    // then the system's reason.
    EXPECT_EQ(FileIOMessage([&] { d.Save(); }),
              "The view SCHEMATIC1 could not be written.\r\nInvalid stream: " + longName +
                  "\r\nInvalid value for pwcsName.");
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "previous content") << "a failed save keeps what was there";
}

TEST_F(DboDesignLoad, SavingIntoAMissingFolderFailsAtOnce) {
    // The folder none is never created. The design stays empty, as the save has to stop before its
    // content matters.
    std::string path = ScratchPath("none/x.OLB");
    TDboDesign d(path);
    EXPECT_EQ(FileIOMessage([&] { d.Save(); }),
              "Error creating storage " + path + "\r\nThe folder of the file does not exist.");
}

// In a child process that may write no more than 8 KiB into a file.
[[noreturn]] void SaveUnderAFileSizeLimit(const std::string& path) {
    // By default SIGXFSZ ends the process. When it is ignored, the write returns an error instead,
    // which the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim {};
    lim.rlim_cur = lim.rlim_max = 8192;
    setrlimit(RLIMIT_FSIZE, &lim);
    TDboDesign d(path);
    BuildSample(d, false);
    std::string message = FileIOMessage([&] { d.Save(); });
    // The result goes to the parent only through the exit code, 0 for the expected message. _exit
    // leaves without running destructors or exit handlers that belong to the test process.
    _exit(message == "Error saving storage " + path +
                         "\r\nThere is not enough room on the disk to write the file."
              ? 0
              : 1);
}

TEST_F(DboDesignLoad, AFailedFinalWriteIsReportedAndLeavesNoDamagedFile) {
    std::string path = ScratchPath("limited.DSN");
    // The save runs in a child process, so the size limit and the ignored signal do not reach the
    // other tests. The empty pattern accepts any error output.
    EXPECT_EXIT(SaveUnderAFileSizeLimit(path), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
