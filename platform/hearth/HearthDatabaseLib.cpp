/*
 * Implements two documents over the database code: a library that holds a connection string or the
 * path of a database it fills, and a read-only view of a database file. The library's calls pass
 * to its DatabaseFile in the order OpenDatabase, CreateTable and AddRow, CloseDatabase, and saving
 * is refused until the last of these. Its own JSON file keeps only the connection and the path,
 * never the tables. Paths are held in the system's bytes and turned to UTF-8 for JSON, dumps and
 * messages.
 */
#include "HearthDatabaseLib.h"

#include "HostErrors.h"
#include "HostText.h"

namespace hearth {
namespace {

constexpr const char* kFormat = "QuorinDatabaseLibrary";
constexpr int kVersion = 1;

// The tables of a database file for a dump, or a line that says why they
// cannot be read.
std::string DumpOfDatabase(const std::string& path) {
    // Caught here so that a missing or damaged database costs the dump only its tables; the lines
    // about the library itself still come out.
    try {
        return DumpDatabaseTables(ReadDatabaseTables(path));
    } catch (const std::exception& e) {
        return "  Unreadable: " + std::string(e.what()) + "\n";
    }
}

}  // namespace

DatabaseLibDocument::DatabaseLibDocument(IServerModule* module, WideString kind, WideString fileName)
    : HostDocument(module, std::move(kind), std::move(fileName)) {}

// The class has several interface bases, each with its own place in the object, so the cast must
// name the one asked for. The AddRef gives the caller a reference to release.
HRESULT DatabaseLibDocument::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IDatabaseLibDocument::IID) {
        *out = static_cast<IDatabaseLibDocument*>(this);
        AddRef();
        return S_OK;
    }
    if (iid == host::IHostDocumentDump::IID) {
        *out = static_cast<host::IHostDocumentDump*>(this);
        AddRef();
        return S_OK;
    }
    return HostDocument::QueryInterface(iid, out);
}

HRESULT DatabaseLibDocument::Disconnect() {
    // Only the flag changes: the connection string stays, is still returned and saved, and
    // connects again at the next load.
    connected_ = false;
    return S_OK;
}

HRESULT DatabaseLibDocument::SetConnectionString(const WideString& connection) {
    return host::HostCall("IDatabaseLibDocument.SetConnectionString", [&] {
        connection_ = connection;
        // An empty string is how a caller takes the connection away.
        connected_ = !connection.empty();
        SetModified(-1);
    });
}

HRESULT DatabaseLibDocument::GetConnectionString(WideString& connection) {
    return host::HostCall("IDatabaseLibDocument.GetConnectionString", [&] { connection = connection_; });
}

HRESULT DatabaseLibDocument::OpenDatabase(const WideString& fileName) {
    return host::HostCall("IDatabaseLibDocument.OpenDatabase", [&] {
        // The library is for that database even when it cannot be opened now.
        if (!database_.IsOpen()) {
            databasePath_ = ToPath(fileName);
            SetModified(-1);
        }
        // Called even when a database is open, so that Open raises its refusal; the path above was
        // then left alone and still names the open one.
        database_.Open(ToPath(fileName));
    });
}

HRESULT DatabaseLibDocument::CreateTable(const WideString& table) {
    return host::HostCall("IDatabaseLibDocument.CreateTable", [&] { database_.CreateTable(ToUtf8(table)); });
}

HRESULT DatabaseLibDocument::AddRow(const WideString& table, const WideString& fields) {
    // The whole text is split in UTF-8, where "|" and "=" can never be part of another character.
    return host::HostCall("IDatabaseLibDocument.AddRow",
                          [&] { database_.AddRow(ToUtf8(table), ParseRowFields(ToUtf8(fields))); });
}

HRESULT DatabaseLibDocument::CloseDatabase() {
    // databasePath_ stays, so the library still names the database when it is saved or dumped.
    return host::HostCall("IDatabaseLibDocument.CloseDatabase", [&] { database_.Close(); });
}

HRESULT DatabaseLibDocument::LoadFromFile(const WideString& path) {
    return host::HostCall("IHostDocumentFile.LoadFromFile", [&] {
        Json json;
        // Cleared before the file is read: an empty file then gives an empty library, with nothing
        // left over from an earlier load.
        connection_.clear();
        connected_ = false;
        databasePath_.clear();
        if (!ReadDocumentJson(ToPath(path), kFormat, kVersion, json)) return;
        const auto c = json.find("connectionString");
        // A member that is missing or not a string is passed over, not treated as an error.
        if (c != json.end() && c->is_string()) connection_ = FromUtf8(c->get<std::string>());
        connected_ = !connection_.empty();
        const auto d = json.find("database");
        if (d != json.end() && d->is_string() && !d->get<std::string>().empty())
            databasePath_ = ResolvePath(FolderOf(ToPath(path)), Utf8ToAnsi(d->get<std::string>()));
        SetModified(0);
    });
}

HRESULT DatabaseLibDocument::SaveToFile(const WideString& path) {
    return host::HostCall("IHostDocumentFile.SaveToFile", [&] {
        // The library is saved over a database that holds what was added.
        if (database_.IsOpen())
            throw host::HostFailure("The database " + AnsiToUtf8(database_.Path()) +
                                    " is open: close it before the database library is saved");
        WriteDocument(ToPath(path), kFormat, kVersion, [&](host::JsonWriter& w) {
            w.Key("connectionString");
            w.Text(ToUtf8(connection_));
            // Left out when there is none; LoadFromFile takes a missing member the same way.
            if (!databasePath_.empty()) {
                w.Key("database");
                // Stored relative to the file being written, so both can move together: "/p/a.mdb"
                // saved from a library in "/p/" becomes "a.mdb", and LoadFromFile resolves it
                // against the library's folder.
                w.Text(AnsiToUtf8(RelativePath(FolderOf(ToPath(path)), databasePath_)));
            }
        });
    });
}

HRESULT DatabaseLibDocument::DumpToText(std::string& text) {
    return host::HostCall("IHostDocumentDump.DumpToText", [&] {
        text = "DatabaseLibrary " + ToUtf8(host::FileNamePart(FileName())) + "\nConnection " + ToUtf8(connection_) + "\n";
        if (databasePath_.empty()) return;
        text += "Database " + AnsiToUtf8(RelativePath(FolderOf(ToPath(FileName())), databasePath_)) + "\n";
        // Reads through a connection of its own, so rows added since OpenDatabase do not show
        // until CloseDatabase commits them.
        text += DumpOfDatabase(databasePath_);
    });
}

// ---------------------------------------------------------------------------

DatabaseFileDocument::DatabaseFileDocument(IServerModule* module, WideString kind, WideString fileName)
    : HostDocument(module, std::move(kind), std::move(fileName)) {}

HRESULT DatabaseFileDocument::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == host::IHostDocumentDump::IID) {
        *out = static_cast<host::IHostDocumentDump*>(this);
        AddRef();
        return S_OK;
    }
    return HostDocument::QueryInterface(iid, out);
}

HRESULT DatabaseFileDocument::LoadFromFile(const WideString& path) {
    return host::HostCall("IHostDocumentFile.LoadFromFile", [&] {
        // All tables are read into memory at once and the file is closed again; later changes to
        // it do not show. If reading throws, the former tables stay.
        tables_ = ReadDatabaseTables(ToPath(path));
        SetModified(0);
    });
}

HRESULT DatabaseFileDocument::SaveToFile(const WideString& path) {
    return host::HostCall("IHostDocumentFile.SaveToFile", [&] {
        // Always raises, so the file cannot be overwritten with anything this document holds.
        throw host::HostFailure("A database file is written through its database library only, not saved as a "
                                "document");
    });
}

HRESULT DatabaseFileDocument::DumpToText(std::string& text) {
    return host::HostCall("IHostDocumentDump.DumpToText", [&] {
        text = "Database " + AnsiToUtf8(host::FileNamePart(ToPath(FileName()))) + "\n" + DumpDatabaseTables(tables_);
    });
}

}  // namespace hearth
