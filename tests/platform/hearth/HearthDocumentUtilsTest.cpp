// The runtime's document helpers against the host and its workspace.
#include <gtest/gtest.h>

#include <functional>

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

// Takes a borrowed pointer and holds its own reference while reading. The document must implement
// IHostTextDocument, since the result of the cast is used without a check.
std::string TextOf(IServerDocument* d) {
    std::string text;
    ComPtr<IServerDocument> doc(d);
    doc.as<host::IHostTextDocument>()->GetText(text);
    return text;
}

}  // namespace

TEST_F(HearthDocumentUtils, SaveDocumentAsSavesThroughTheWorkspace) {
    StartHearth();
    // The kind and the path are fixed here, so the later SaveDocumentAs needs no file name and
    // writes to this path.
    ComPtr<IServerDocument> d = NewDocument(u"TEXT", work_ + "report.txt");
    ASSERT_TRUE(d);
    d.as<host::IHostTextDocument>()->SetText("line\r\n");
    auto* base = static_cast<host::HostDocument*>(d.get());
    // The format name is recorded on the document but does not alter the bytes of this text:
    // "line\r\n" reaches the disk with its line ending as it was set.
    SaveDocumentAs(d.get(), true, "BINARY");
    EXPECT_EQ(ReadFile(work_ + "report.txt"), "line\r\n");
    EXPECT_EQ(base->FileFormat(), u"BINARY");
    EXPECT_TRUE(host_->IsDocumentShown(d.get()));
    // Saving also shows and focuses the document. The focus count is a lower bound, so more than
    // one focus during the call is accepted.
    EXPECT_GE(base->FocusCount(), 1);
    EXPECT_FALSE(base->Modified());
    SaveDocumentAs(nullptr, true, "BINARY");  // nothing
}

TEST_F(HearthDocumentUtils, OpenOrCreateDocumentOpensAnExistingFileUnlessForced) {
    StartHearth();
    const std::string path = work_ + "notes.txt";
    WriteFile(path, "kept");
    ComPtr<IServerDocument> d;
    // With the last argument false, a file that exists is opened with its content and is not
    // written to.
    OpenOrCreateDocument(path, "TEXT", "", d, false);
    ASSERT_TRUE(d);
    EXPECT_EQ(TextOf(d.get()), "kept");
    EXPECT_EQ(ReadFile(path), "kept");

    // Forced: the open document is closed, and a new, empty one takes the file.
    ComPtr<IServerDocument> fresh;
    OpenOrCreateDocument(path, "TEXT", "ASCII", fresh, true);
    ASSERT_TRUE(fresh);
    // d still holds the old document, so its address cannot be reused and a different pointer
    // proves a second object. The same reference allows the old document's view count to be read
    // after it is closed.
    EXPECT_NE(fresh.get(), d.get());
    EXPECT_EQ(static_cast<host::HostDocument*>(d.get())->ViewsDestroyedCount(), 1);  // closed
    // The path must now lead to the new document. If the old one were still registered, later
    // lookups by path would reach a closed document.
    auto open = Fetch<IServerDocument>([&](IServerDocument*& p) { return Client()->GetDocumentByPath(AnsiToWide(path), p); });
    EXPECT_EQ(open.get(), fresh.get());
    EXPECT_EQ(TextOf(fresh.get()), "");
    // The file is already empty before any save, so forcing discards "kept" on disk at once and
    // not just in memory.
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
    // The file exists as soon as the call returns; no save is needed to create it.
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
    // This is a plain pointer that owns nothing; d keeps the document alive while the counts are
    // read. The counts add up over the whole test, so each later check expects the running total:
    // 1, 2, then 3.
    auto* base = static_cast<host::HostDocument*>(d.get());
    // Our own host's lock does not stop us.
    ASSERT_TRUE(Exists(work_ + "~$log.txt_loc"));
    AnsiString computer, user;
    EXPECT_FALSE(IsLockedByOther(path, computer, user));

    WriteFile(work_ + "fresh.tmp", "new");
    // The replacement is wrapped in one before-save and one after-save call on the open document,
    // as if the document had saved itself. Without them it would go on showing "old".
    EXPECT_TRUE(ReplaceFileCheckingOwnership(work_ + "fresh.tmp", path));
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(base->BeforeSaveCount(), 1);
    EXPECT_EQ(base->AfterSaveCount(), 1);
    EXPECT_EQ(TextOf(d.get()), "new");  // an unchanged text document reads its file again

    // Each string is written with its own CR LF, the last one included, so two strings give
    // "one\r\ntwo\r\n".
    TStringList lines;
    lines.Add("one");
    lines.Add("two");
    EXPECT_TRUE(SaveStringsCheckingOwnership(lines, path));
    EXPECT_EQ(ReadFile(path), "one\r\ntwo\r\n");
    EXPECT_EQ(base->BeforeSaveCount(), 2);
    EXPECT_EQ(base->AfterSaveCount(), 2);

    // An empty file made in place of it goes through the same door.
    EXPECT_TRUE(CreateEmptyFile(path, false));
    // Without force, an existing file counts as success and keeps its content.
    EXPECT_EQ(ReadFile(path), "one\r\ntwo\r\n");
    EXPECT_TRUE(CreateEmptyFile(path, true));
    EXPECT_EQ(ReadFile(path), "");
    // The total rises from 2 to 3 over the two CreateEmptyFile calls, so just one of them told the
    // document: a call that leaves the file alone must not announce a save.
    EXPECT_EQ(base->AfterSaveCount(), 3);
}

namespace {

// Returns a value, so it cannot use the ASSERT macros, which need a void function. ADD_FAILURE
// marks the test as failed and lets it run on, with whatever text was obtained.
std::string DumpOf(IServerDocument* d) {
    ComPtr<IServerDocument> doc(d);
    ComPtr<host::IHostDocumentDump> dump = doc.as<host::IHostDocumentDump>();
    std::string text;
    if (!dump || dump->DumpToText(text) != S_OK) ADD_FAILURE() << "no dump";
    return text;
}

}  // namespace

// A database library's own database: the table is made and filled through
// the document, names and values kept exactly whatever they hold (quotes and
// statement text included), a column per name as the engine matches names,
// rows in the order added; the host reads it back from the file.
TEST_F(HearthDocumentUtils, ADatabaseLibraryFillsATableOfItsOwnDatabase) {
    StartHearth();
    const std::string database = work_ + "Parts.MDB";
    // The test fills a copy in its own work folder, so the empty database that other tests start
    // from stays empty.
    CopyFile(HEARTH_EMPTY_DATABASE, database, false);
    ComPtr<IServerDocument> d;
    OpenOrCreateDocument(work_ + "Parts.DbLib", "DATABASELIB", "", d, true);
    ASSERT_TRUE(d);
    ComPtr<IDatabaseLibDocument> library = d.as<IDatabaseLibDocument>();
    ASSERT_TRUE(library);
    ASSERT_EQ(library->OpenDatabase(AnsiToWide(database)), S_OK) << LastError();
    // The name holds quotes and a statement, so it survives only if it is quoted as an identifier
    // and not pasted into SQL as it stands.
    const WideString table = u"Parts \"A\"; DROP TABLE x";
    ASSERT_EQ(library->CreateTable(table), S_OK) << LastError();
    // A row is name=value pairs parted by "|", each split at its first "=". In the second row
    // VALUE lands in the existing Value column, Col "q" gets "x=y", "no pair" and "=nameless" are
    // dropped, and the later Value=again does not displace 4k7.
    for (const char16_t* row : {u"Part Number=R1|Value=10k|Note=it's \"quoted\"'); DROP TABLE x; --",
                                u"Part Number=R2|VALUE=4k7|Col \"q\"=x=y|no pair|=nameless|Value=again",
                                u"Part Number=R3|Empty="})
        EXPECT_EQ(library->AddRow(table, row), S_OK) << LastError();
    // The close has to come before the save, because a library refuses to be saved while its
    // database is open.
    ASSERT_EQ(library->CloseDatabase(), S_OK) << LastError();
    SaveDocumentAs(d.get(), true, "");
    // The five columns build up over the rows: three from the first, Col "q" from the second,
    // Empty from the third. A column that a row never named is left out of its line, while one
    // given an empty value is shown as "", so the two must stay distinct in the file.
    const std::string tables =
        "Table \"Parts \\\"A\\\"; DROP TABLE x\": 5 columns, 3 rows\n"
        "  Columns \"Part Number\", \"Value\", \"Note\", \"Col \\\"q\\\"\", \"Empty\"\n"
        "  Row \"Part Number\"=\"R1\", \"Value\"=\"10k\", \"Note\"=\"it's \\\"quoted\\\"'); DROP TABLE x; --\"\n"
        "  Row \"Part Number\"=\"R2\", \"Value\"=\"4k7\", \"Col \\\"q\\\"\"=\"x=y\"\n"
        "  Row \"Part Number\"=\"R3\", \"Empty\"=\"\"\n";
    // The database is opened as a document of its own, apart from the library, so the dump shows
    // what was really written to the file.
    ComPtr<IServerDocument> file = OpenDocument(u"DATABASE", database);
    ASSERT_TRUE(file) << LastError();
    EXPECT_EQ(DumpOf(file.get()), "Database Parts.MDB\n" + tables);
    // A database file is not saved as a document.
    EXPECT_NE(file.as<host::IHostDocumentFile>()->SaveToFile(AnsiToWide(database)), S_OK);
    // The refused save must leave the contents as they were.
    EXPECT_EQ(DumpOf(file.get()), "Database Parts.MDB\n" + tables);
    file = nullptr;
    d = nullptr;

    // A fresh host finds the database through the saved library.
    StopHearth();
    StartHearth();
    ComPtr<IServerDocument> again = OpenDocument(u"DATABASELIB", work_ + "Parts.DbLib");
    ASSERT_TRUE(again) << LastError();
    // The library's dump ends with the same table text as the database's own, so the reloaded
    // library must have found the file and read all of it.
    EXPECT_EQ(DumpOf(again.get()), "DatabaseLibrary Parts.DbLib\nConnection \nDatabase Parts.MDB\n" + tables);
}

// Each step that cannot be done answers failure and says why; nothing of a
// failed step is left in the database.
TEST_F(HearthDocumentUtils, ADatabaseStepThatCannotBeDoneAnswersFailure) {
    StartHearth();
    const std::string database = work_ + "Parts.MDB";
    CopyFile(HEARTH_EMPTY_DATABASE, database, false);
    WriteFile(work_ + "notes.MDB", "these are notes, not a database\n");
    ComPtr<IServerDocument> d;
    OpenOrCreateDocument(work_ + "Parts.DbLib", "DATABASELIB", "", d, true);
    ASSERT_TRUE(d);
    ComPtr<IDatabaseLibDocument> library = d.as<IDatabaseLibDocument>();
    ASSERT_TRUE(library);
    const WideString open = AnsiToWide(database);
    // The steps share one library and run in the order listed, so each relies on the state left by
    // those before it: the same AddRow fails before the open, works after it and fails again after
    // the close. Moving or removing an entry changes what later ones test.
    struct Case {
        const char* what;
        // The steps capture by reference and run later in the loop, so library, d and open must
        // outlive the table.
        std::function<HRESULT()> step;
        // Null means the step must succeed, as the second close does although nothing is open any
        // more. Otherwise it is a part of the expected error text.
        const char* reason;
    } cases[] = {
        {"a table before a database is open", [&] { return library->CreateTable(u"T"); }, "no database is open"},
        {"a row before a database is open", [&] { return library->AddRow(u"T", u"A=1"); }, "no database is open"},
        {"a file that is not there", [&] { return library->OpenDatabase(AnsiToWide(work_ + "none.MDB")); },
         "Cannot open the database"},
        {"a file that is not a database", [&] { return library->OpenDatabase(AnsiToWide(work_ + "notes.MDB")); },
         "file is not a database"},
        {"the database", [&] { return library->OpenDatabase(open); }, nullptr},
        {"a second database while one is open", [&] { return library->OpenDatabase(open); }, "is open"},
        {"a table", [&] { return library->CreateTable(u"Parts"); }, nullptr},
        {"a table of a name in use", [&] { return library->CreateTable(u"PARTS"); }, "already exists"},
        {"a table of a name the engine keeps", [&] { return library->CreateTable(u"sqlite_parts"); }, "reserved"},
        {"a table without a name", [&] { return library->CreateTable(u""); }, "needs a name"},
        {"a first row without a column", [&] { return library->AddRow(u"Parts", u"no pair"); }, "names no column"},
        {"a row of a table never made", [&] { return library->AddRow(u"Other", u"A=1"); }, "no such table"},
        {"a row", [&] { return library->AddRow(u"Parts", u"A=1"); }, nullptr},
        {"a row whose second new column cannot be named",
         [&] { return library->AddRow(u"Parts", WideString(u"B=2|X\0Y=3", 10)); }, "zero character"},
        {"the library saved while its database is open",
         [&] { return d.as<host::IHostDocumentFile>()->SaveToFile(AnsiToWide(work_ + "Parts.DbLib")); }, "is open"},
        {"the close", [&] { return library->CloseDatabase(); }, nullptr},
        {"a row after the close", [&] { return library->AddRow(u"Parts", u"A=2"); }, "no database is open"},
        {"a second close", [&] { return library->CloseDatabase(); }, nullptr},
    };
    for (const Case& c : cases) {
        const HRESULT hr = c.step();
        if (!c.reason) {
            EXPECT_EQ(hr, S_OK) << c.what << ": " << LastError();
            continue;
        }
        EXPECT_EQ(hr, E_UNEXPECTED) << c.what;
        // The reason is matched as a part of the message, so the wording around it may change. It
        // is read straight after the step, before another call can replace it.
        EXPECT_NE(LastError().find(c.reason), std::string::npos) << c.what << ": " << LastError();
    }
    // Only the good row is there, without the columns of the failed one.
    ComPtr<IServerDocument> file = OpenDocument(u"DATABASE", database);
    ASSERT_TRUE(file) << LastError();
    // The failed row offered a valid column B before the name with the zero character. B must be
    // undone with the rest, which leaves column A and the one row A=1.
    EXPECT_EQ(DumpOf(file.get()), "Database Parts.MDB\nTable \"Parts\": 1 columns, 1 rows\n  Columns \"A\"\n  Row \"A\"=\"1\"\n");
}
