/*
 * Checks what a project keeps: its source and generated documents, search paths and importer
 * settings. The tests change a project through its interfaces and save it with the
 * Hearth:SaveObject process. They then read the JSON file directly or let a second host open it,
 * after StopHearth and another StartHearth. Items turns either document list into path and kind
 * pairs, so whole lists can be compared before and after. Other tests open a hand-written file
 * with bad entries and compile a library package.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "HearthTestHelper.h"
#include "HostDocument.h"

using namespace hearthtest;

namespace {

class HearthProject : public HearthTest {};

// Reads the source or the generated list through the matching pair of calls and keeps its order. A
// failed count is reported, but the loop then runs on count as it stands, 0 if nothing was
// written.
std::vector<std::pair<WideString, WideString>> Items(IProject* p, bool generated) {
    std::vector<std::pair<WideString, WideString>> items;
    int32_t count = 0;
    EXPECT_EQ(generated ? p->GetGeneratedDocumentCount(count) : p->GetDocumentCount(count), S_OK);
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IDocument> d = Fetch<IDocument>(
            [&](IDocument*& x) { return generated ? p->GetGeneratedDocument(i, x) : p->GetDocument(i, x); });
        WideString path, kind;
        d->GetFullPath(path);
        d->GetDocumentKind(kind);
        items.emplace_back(path, kind);
    }
    return items;
}

}  // namespace

TEST_F(HearthProject, DocumentsAreListedOnceInOrderWithTheirKinds) {
    StartHearth();
    // An empty file is enough for the host to open a project.
    WriteFile(work_ + "P.PrjPcb", "");
    ComPtr<IProject> p = OpenProject(work_ + "P.PrjPcb");
    ASSERT_TRUE(p);
    for (const char* name : {"top.SchDoc", "parts.SchLib", "board.PcbDoc", "TOP.SCHDOC", "notes.dsn"})
        EXPECT_EQ(p->AddSourceDocument(AnsiToWide(work_ + name)), S_OK);
    EXPECT_EQ(p->AddGeneratedDocument(AnsiToWide(work_ + "P.LOG")), S_OK);
    // Adding a path again succeeds but does not list it a second time.
    EXPECT_EQ(p->AddGeneratedDocument(AnsiToWide(work_ + "P.LOG")), S_OK);

    // Five paths were added and four are expected: "TOP.SCHDOC" differs from the first only in
    // case, so it is the same document, and the first spelling stays. An extension the host does
    // not know, as .dsn, gives an empty kind but is still listed.
    const std::vector<std::pair<WideString, WideString>> sources{
        {AnsiToWide(work_ + "top.SchDoc"), u"SCH"},
        {AnsiToWide(work_ + "parts.SchLib"), u"SCHLIB"},
        {AnsiToWide(work_ + "board.PcbDoc"), u"PCB"},
        {AnsiToWide(work_ + "notes.dsn"), u""},
    };
    EXPECT_EQ(Items(p.get(), false), sources);
    EXPECT_EQ(Items(p.get(), true), (std::vector<std::pair<WideString, WideString>>{{AnsiToWide(work_ + "P.LOG"), u"TEXT"}}));

    ComPtr<IDocument> first = Fetch<IDocument>([&](IDocument*& d) { return p->GetDocument(0, d); });
    WideString name;
    first->GetFileName(name);
    EXPECT_EQ(name, u"top.SchDoc");
    // Starts as a non-null value that is never dereferenced, so the null checked below must come
    // from the failed call. Index 4 is the first one past the four documents.
    IDocument* none = reinterpret_cast<IDocument*>(1);
    EXPECT_EQ(p->GetDocument(4, none), E_UNEXPECTED);
    EXPECT_EQ(none, nullptr);
    // Only full paths name a document.
    EXPECT_EQ(p->AddSourceDocument(u"relative.SchDoc"), E_UNEXPECTED);
    EXPECT_EQ(p->AddSourceDocument(u""), E_UNEXPECTED);

    // Removal ignores case, works on either list, and also succeeds for a path that was never
    // added. Of the four sources three are left, and no generated document.
    EXPECT_EQ(p->RemoveDocument(AnsiToWide(work_ + "PARTS.SCHLIB")), S_OK);
    EXPECT_EQ(p->RemoveDocument(AnsiToWide(work_ + "P.log")), S_OK);
    EXPECT_EQ(p->RemoveDocument(AnsiToWide(work_ + "never.SchDoc")), S_OK);
    EXPECT_EQ(Items(p.get(), false).size(), 3u);
    EXPECT_TRUE(Items(p.get(), true).empty());
    // A document removed can be added again (at the end); the others stay once.
    for (const char* name : {"Parts.SchLib", "BOARD.PcbDoc", "parts.schlib"})
        EXPECT_EQ(p->AddSourceDocument(AnsiToWide(work_ + name)), S_OK);
    EXPECT_EQ(p->AddGeneratedDocument(AnsiToWide(work_ + "p.log")), S_OK);
    // After the removal the list was top, board, notes. "Parts.SchLib" goes to the end as index 3,
    // in its new spelling. "BOARD.PcbDoc" and "parts.schlib" are already there, so the count stays
    // 4 and index 1 keeps the spelling board.PcbDoc.
    const auto again = Items(p.get(), false);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[1].first, AnsiToWide(work_ + "board.PcbDoc"));
    EXPECT_EQ(again[3].first, AnsiToWide(work_ + "Parts.SchLib"));
    EXPECT_EQ(Items(p.get(), true).size(), 1u);
}

// The three sources lie below the project's folder, beside it and in another tree, one for each
// form a relative path can take.
TEST_F(HearthProject, SavedFileListsRelativePathsAndAFreshHostReadsItBack) {
    StartHearth();
    std::filesystem::create_directories(work_ + "Imported X/sheets");
    const std::string path = work_ + "Imported X/X.PrjPcb";
    WriteFile(path, "");
    ComPtr<IProject> p = OpenProject(path);
    ASSERT_TRUE(p);
    p->AddSourceDocument(AnsiToWide(work_ + "Imported X/sheets/top.SchDoc"));
    p->AddSourceDocument(AnsiToWide(work_ + "shared.SchLib"));
    p->AddSourceDocument(u"/elsewhere/board.PcbDoc");
    p->AddGeneratedDocument(AnsiToWide(work_ + "Imported X/X.LOG"));
    // Items gives full paths here, while the file holds relative ones. Comparing the lists after
    // the reopening shows that each path is resolved back to where it was.
    const auto sources = Items(p.get(), false);
    const auto generated = Items(p.get(), true);
    ASSERT_EQ(p->PrepareForSave(), S_OK);
    ASSERT_EQ(Run("Hearth:SaveObject", "SaveMode=Standard|ObjectKind=Project|FileFormat= "), S_OK) << LastError();

    // ordered_json keeps the keys as they stand in the file, so begin() is the first one written.
    // The plain json type sorts its keys and would put "documents" before "format".
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(ReadFile(path));
    EXPECT_EQ(json.begin().key(), "format");
    EXPECT_EQ(json["format"], "QuorinProject");
    EXPECT_EQ(json["version"], 1);
    EXPECT_EQ(json["kind"], "PCBPROJECT");
    ASSERT_EQ(json["documents"].size(), 3u);
    EXPECT_EQ(json["documents"][0]["path"], "sheets/top.SchDoc");
    EXPECT_EQ(json["documents"][0]["kind"], "SCH");
    EXPECT_EQ(json["documents"][1]["path"], "../shared.SchLib");
    // A document outside the project's tree is reached by climbing to the root.
    std::string up;
    // Adds one "../" for each folder on the way up and nothing for the root itself: a project in
    // /tmp/w/Imported X would give "../../../", followed by "elsewhere/board.PcbDoc".
    for (const auto& part : std::filesystem::path(work_ + "Imported X")) up += part == "/" ? "" : "../";
    EXPECT_EQ(json["documents"][2]["path"], up + "elsewhere/board.PcbDoc");
    EXPECT_EQ(json["generated"][0]["path"], "X.LOG");
    const std::string firstSave = ReadFile(path);
    ASSERT_EQ(Run("Hearth:SaveObject", "ObjectKind=Project"), S_OK);
    EXPECT_EQ(ReadFile(path), firstSave);  // the same content gives the same bytes
    p = nullptr;

    StopHearth();
    StartHearth();
    ComPtr<IProject> again = OpenProject(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(Items(again.get(), false), sources);
    EXPECT_EQ(Items(again.get(), true), generated);
    auto doc = Fetch<IServerDocument>([&](IServerDocument*& d) { return Client()->GetDocumentByPath(AnsiToWide(path), d); });
    // Starts as true, so the false expected below must come from the call: reading a project does
    // not mark it as changed.
    bool modified = true;
    doc->GetModified(modified);
    EXPECT_FALSE(modified);
}

TEST_F(HearthProject, EntriesThatCannotBeReadAreSkippedAndTheRestKept) {
    StartHearth();
    const std::string path = work_ + "Hand.PrjPcb";
    // Two of the five entries can be used. The first has no kind and gets SCH from its extension;
    // the fourth has a backslash, which is read as a folder separator. The others are an entry
    // without a path, a number and an empty path. A "generated" that is not a list counts as an
    // empty one.
    WriteFile(path, R"({"format": "QuorinProject", "version": 1,
      "documents": [{"path": "a.SchDoc"}, {"kind": "SCH"}, 17, {"path": "sub\\b.PcbDoc", "kind": "PCB"}, {"path": ""}],
      "generated": "not a list"})");
    ComPtr<IProject> p = OpenProject(path);
    ASSERT_TRUE(p);
    const auto items = Items(p.get(), false);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], std::make_pair(AnsiToWide(work_ + "a.SchDoc"), WideString(u"SCH")));
    EXPECT_EQ(items[1], std::make_pair(AnsiToWide(work_ + "sub/b.PcbDoc"), WideString(u"PCB")));
    EXPECT_TRUE(Items(p.get(), true).empty());
    size_t notes = 0;
    // Adds one for each message that names the file, so every skipped item must be reported
    // exactly once.
    for (const auto& line : host_->Messages()) notes += line.find("Hand.PrjPcb") != std::string::npos;
    EXPECT_EQ(notes, 4u);  // three entries without a path, and the list that is none
}

TEST_F(HearthProject, CompilingALibraryPackageWritesTheIntegratedLibrary) {
    StartHearth();
    const std::string path = work_ + "Parts.LibPkg";
    WriteFile(path, "");
    ComPtr<IProject> package = OpenProject(path);
    ASSERT_TRUE(package);
    package->AddSourceDocument(AnsiToWide(work_ + "Parts.SchLib"));
    package->AddSourceDocument(AnsiToWide(work_ + "Parts.PcbLib"));
    // Compile requires this argument, but its value is not checked.
    int32_t unused = -1;
    ASSERT_EQ(package->Compile(unused), S_OK) << LastError();

    // The output takes the package's name and folder, with the extension IntLib.
    const std::string library = work_ + "Parts.IntLib";
    ASSERT_TRUE(Exists(library));
    const auto json = nlohmann::ordered_json::parse(ReadFile(library));
    EXPECT_EQ(json["format"], "QuorinIntegratedLibrary");
    EXPECT_EQ(json["package"], "Parts.LibPkg");
    ASSERT_EQ(json["libraries"].size(), 2u);
    EXPECT_EQ(json["libraries"][0]["path"], "Parts.SchLib");
    EXPECT_EQ(json["libraries"][1]["kind"], "PCBLIB");
    // Compiling also enters the library among the package's generated documents.
    const auto generated = Items(package.get(), true);
    ASSERT_EQ(generated.size(), 1u);
    EXPECT_EQ(generated[0].first, AnsiToWide(library));

    // A design project compiles without an output; the free documents do not compile.
    WriteFile(work_ + "D.PrjPcb", "");
    ComPtr<IProject> design = OpenProject(work_ + "D.PrjPcb");
    EXPECT_EQ(design->Compile(unused), S_OK);
    EXPECT_TRUE(Items(design.get(), true).empty());
    ComPtr<IWorkspace> w = Workspace();
    // Documents that belong to no project are held in a project of their own, and this one refuses
    // to compile.
    ComPtr<IProject> free = Fetch<IProject>([&](IProject*& p) { return w->GetFreeDocumentsProject(p); });
    EXPECT_EQ(free->Compile(unused), E_UNEXPECTED);

    // The compile process: every open project, or the focused one.
    ::unlink(library.c_str());
    // The library was deleted just before, so its presence afterwards shows that the process has
    // written it again. The design project was opened later than the package, and "All" still
    // reaches the package.
    EXPECT_EQ(Run("Hearth:Compile", "ObjectKind=All"), S_OK) << LastError();
    EXPECT_TRUE(Exists(library));
    EXPECT_EQ(Run("Hearth:Compile", "ObjectKind=Sheet"), E_UNEXPECTED);
}

TEST_F(HearthProject, SearchPathsAreKeptInOrderSavedAndRead) {
    StartHearth();
    const std::string path = work_ + "Pkg.LibPkg";
    WriteFile(path, "");
    ComPtr<IProject> p = OpenProject(path);
    ASSERT_TRUE(p);
    int32_t count = -1;
    ASSERT_EQ(p->GetSearchPathCount(count), S_OK);
    EXPECT_EQ(count, 0);
    // A search path may be relative and contain wildcards. It is stored as given, unlike a
    // document, which needs a full path.
    EXPECT_EQ(p->AddSearchPath(u"PSpice Models/*.*", true), S_OK);
    EXPECT_EQ(p->AddSearchPath(u"/shared/models/*.lib", false), S_OK);
    EXPECT_EQ(p->AddSearchPath(u"", false), E_UNEXPECTED);
    WideString text;
    // Two paths were accepted, as indexes 0 and 1. The refused empty one took no place, so index 2
    // is already past the end.
    EXPECT_EQ(p->GetSearchPath(2, text), E_UNEXPECTED);
    ASSERT_EQ(p->PrepareForSave(), S_OK);
    ASSERT_EQ(Run("Hearth:SaveObject", "ObjectKind=Project"), S_OK) << LastError();
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(ReadFile(path));
    ASSERT_EQ(json["searchPaths"].size(), 2u);
    EXPECT_EQ(json["searchPaths"][0]["path"], "PSpice Models/*.*");
    EXPECT_EQ(json["searchPaths"][0]["includeSubFolders"], true);
    p = nullptr;

    StopHearth();
    StartHearth();
    ComPtr<IProject> again = OpenProject(path);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->GetSearchPathCount(count), S_OK);
    // Asserted because the next call reads index 1.
    ASSERT_EQ(count, 2);
    ASSERT_EQ(again->GetSearchPath(1, text), S_OK);
    EXPECT_EQ(text, u"/shared/models/*.lib");
}

// An importer's project settings are kept in the order written, saved, read
// back by a fresh host and shown in the dump; an unknown further setting is
// refused.
TEST_F(HearthProject, ImporterSettingsAreKeptInOrderAndReadBack) {
    StartHearth();
    const std::string path = work_ + "S.PrjPcb";
    WriteFile(path, "");
    ComPtr<IProject> p = OpenProject(path);
    ASSERT_TRUE(p);
    ComPtr<IProjectSettings> settings = p.as<IProjectSettings>();
    ASSERT_TRUE(settings);
    // Option 9 is set before option 0 on purpose: a list sorted by number would come out
    // differently in the dump.
    EXPECT_EQ(settings->SetProjectOption(9, 0), S_OK);
    EXPECT_EQ(settings->SetProjectOption(0, 1), S_OK);
    EXPECT_EQ(settings->SetFurtherSetting(2, 0), S_OK);
    EXPECT_EQ(settings->SetFlatDesignSetting(3), S_OK);
    // Setting 2 was accepted and 3 is refused; the dump below therefore has a single "Further"
    // line.
    EXPECT_NE(settings->SetFurtherSetting(3, 0), S_OK);
    ASSERT_EQ(p->PrepareForSave(), S_OK);
    ASSERT_EQ(Run("Hearth:SaveObject", "SaveMode=Standard|ObjectKind=Project|FileFormat= "), S_OK) << LastError();
    // Both pointers refer to the same project, so both are released before the host stops.
    settings = nullptr;
    p = nullptr;

    StopHearth();
    StartHearth();
    ASSERT_TRUE(OpenProject(path));
    auto doc = Fetch<IServerDocument>([&](IServerDocument*& d) { return Client()->GetDocumentByPath(AnsiToWide(path), d); });
    std::string text;
    ASSERT_EQ(doc.as<host::IHostDocumentDump>()->DumpToText(text), S_OK);
    // Compares the whole text, so an extra line, a missing one or another order fails the test.
    EXPECT_EQ(text,
              "Project S.PrjPcb (PCBPROJECT)\nSetting Option 9 = 0\nSetting Option 0 = 1\nSetting Further 2 = 0\n"
              "Setting FlatDesign = 3\n");
}
