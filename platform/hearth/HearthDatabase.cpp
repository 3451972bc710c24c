/*
 * Adds tables and rows to an SQLite file inside one transaction, and reads such a file back as
 * text. Open begins the transaction, Close commits it, and Abandon rolls it back on any other way
 * out. Within it each AddRow runs under a savepoint, so a failed row leaves nothing behind while
 * earlier ones stay. A table from CreateTable is only a name in pending_ until its first row
 * supplies the columns. Reading uses a separate read-only connection and shares just the Statement
 * and column helpers with the writing side.
 */
#include "HearthDatabase.h"

#include <sqlite3.h>

#include "HostErrors.h"
#include "HostText.h"

namespace hearth {
namespace {

using host::HostFailure;

// A name as the engine reads it whatever it holds: in double quotes, each
// double quote inside doubled.
std::string Identifier(const std::string& name) {
    // Execute hands SQL over as a C string, which would end at the zero character and cut the
    // statement short. Otherwise any name will do: a"b becomes "a""b".
    if (name.find('\0') != std::string::npos) throw HostFailure("A name holds a zero character");
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Escapes line breaks and quotes so that a value stays on its own line of the dump and its end can
// be told.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql, const char* what) : db_(db) {
        // When this throws, the destructor does not run; nothing leaks, because a failed prepare
        // leaves stmt_ null.
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
            throw HostFailure(std::string(what) + ": " + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(int index, const std::string& value, const char* what) {
        // Parameters count from 1. SQLITE_TRANSIENT makes the engine take its own copy, so value
        // need not outlive the call.
        if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            throw HostFailure(std::string(what) + ": " + sqlite3_errmsg(db_));
    }
    // True while there is a row to read.
    bool Step(const char* what) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw HostFailure(std::string(what) + ": " + sqlite3_errmsg(db_));
    }
    int ColumnCount() const { return sqlite3_column_count(stmt_); }
    std::optional<std::string> Text(int column) const {
        // The type has to be asked before sqlite3_column_text, which may convert the value, and
        // the byte count after it, so that it measures the converted text. Using that count keeps
        // zero bytes inside a value.
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

std::vector<std::string> TableColumns(sqlite3* db, const std::string& table) {
    std::vector<std::string> columns;
    Statement s(db, "SELECT name FROM pragma_table_info(?1)", "Cannot read the columns of a table");
    s.Bind(1, table, "Cannot read the columns of a table");
    while (s.Step("Cannot read the columns of a table")) columns.push_back(s.Text(0).value_or(std::string()));
    return columns;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (host::SameNoCase(n, name)) return true;
    return false;
}

}  // namespace

DatabaseFile::~DatabaseFile() { Abandon(); }

void DatabaseFile::Abandon() {
    if (!db_) return;
    // After a successful COMMIT there is no transaction left and this fails without effect, which
    // is why its result is not looked at. Close relies on that to share this method.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    // Tables that never got a row are forgotten here, so they never reach the file.
    pending_.clear();
}

void DatabaseFile::Execute(const std::string& sql, const char* what) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return;
    // The reason is copied before the engine's buffer is freed; sqlite3_free accepts null.
    const std::string reason = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw HostFailure(std::string(what) + ": " + reason);
}

std::vector<std::string> DatabaseFile::Columns(const std::string& table) { return TableColumns(db_, table); }

void DatabaseFile::Open(const std::string& path) {
    if (db_) throw HostFailure("The database " + AnsiToUtf8(path_) + " is open: close it before another is opened");
    const std::string what = "Cannot open the database " + AnsiToUtf8(path);
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
        // A failed open usually still hands out a connection that must be closed; closing null
        // does nothing.
        sqlite3_close_v2(db);
        throw HostFailure(what + ": " + reason);
    }
    // Set before the checks below so that Abandon can close the connection when one of them
    // throws.
    db_ = db;
    path_ = path;
    try {
        // SQLite quietly falls back to reading only when it may not write the file, so a
        // successful open does not prove that rows can be added.
        if (sqlite3_db_readonly(db_, "main") == 1) throw HostFailure(what + ": the file cannot be written");
        // Reading the schema tells a database from any other file.
        Execute("SELECT count(*) FROM sqlite_master", what.c_str());
        // IMMEDIATE takes the write lock now: a database that another connection is writing to
        // fails here and not at the first row.
        Execute("BEGIN IMMEDIATE", what.c_str());
    } catch (...) {
        Abandon();
        throw;
    }
}

void DatabaseFile::CreateTable(const std::string& table) {
    if (!db_) throw HostFailure("Cannot create the table " + table + ": no database is open");
    const std::string what = "Cannot create the table " + table;
    if (table.empty()) throw HostFailure(what + ": a table needs a name");
    // The engine knows nothing of pending tables, so their names are compared here: after "Parts",
    // "PARTS" is refused.
    if (Contains(pending_, table)) throw HostFailure(what + ": table \"" + table + "\" already exists");
    // The engine itself judges the name (one in use, one it keeps for
    // itself): the table is made and taken back at once. It is made for good
    // with its first row, which brings its columns.
    const std::string trial = "CREATE TABLE " + Identifier(table) + " (\"x\" TEXT)";
    Execute("SAVEPOINT hearth_table", what.c_str());
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, trial.c_str(), nullptr, nullptr, &message);
    // Copied before the rollback, because the next call on the connection replaces the engine's
    // message.
    const std::string reason = rc == SQLITE_OK ? std::string() : message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    Execute("ROLLBACK TO hearth_table", what.c_str());
    // ROLLBACK TO undoes the work but leaves the savepoint on the stack; RELEASE removes it.
    Execute("RELEASE hearth_table", what.c_str());
    // Thrown only now, so that a refused name leaves no savepoint open and the transaction can go
    // on.
    if (rc != SQLITE_OK) throw HostFailure(what + ": " + reason);
    pending_.push_back(table);
}

void DatabaseFile::AddRow(const std::string& table, const std::vector<std::pair<std::string, std::string>>& fields) {
    const std::string what = "Cannot add a row to the table " + table;
    if (!db_) throw HostFailure(what + ": no database is open");
    Execute("SAVEPOINT hearth_row", what.c_str());
    try {
        // An index equal to pending_.size() means that the table is not pending and must already
        // be in the database.
        size_t pending = pending_.size();
        for (size_t i = 0; i < pending_.size(); ++i)
            if (host::SameNoCase(pending_[i], table)) pending = i;
        if (pending < pending_.size()) {
            if (fields.empty()) throw HostFailure(what + ": the row names no column");
            std::string sql = "CREATE TABLE " + Identifier(table) + " (";
            // A first row of Name=R1 and Value=10k makes the columns "Name" TEXT, "Value" TEXT.
            for (size_t i = 0; i < fields.size(); ++i) sql += (i ? ", " : "") + Identifier(fields[i].first) + " TEXT";
            Execute(sql + ")", what.c_str());
        } else {
            std::vector<std::string> columns = Columns(table);
            if (columns.empty()) throw HostFailure(what + ": there is no such table");
            for (const auto& field : fields)
                if (!Contains(columns, field.first)) {
                    // Rows added earlier read as null in the new column.
                    Execute("ALTER TABLE " + Identifier(table) + " ADD COLUMN " + Identifier(field.first) + " TEXT",
                            what.c_str());
                    // Keeps the list current, so that a later field of this row is compared with
                    // the column just made.
                    columns.push_back(field.first);
                }
        }
        std::string sql = "INSERT INTO " + Identifier(table);
        if (fields.empty()) {
            // An INSERT cannot have an empty column list; this form adds a row that names no
            // column.
            sql += " DEFAULT VALUES";
        } else {
            std::string names, values;
            for (size_t i = 0; i < fields.size(); ++i) {
                names += (i ? ", " : "") + Identifier(fields[i].first);
                // Builds numbered parameters, "?1, ?2" for two fields, matching the i + 1 of the
                // Bind calls below.
                values += (i ? ", ?" : "?") + std::to_string(i + 1);
            }
            sql += " (" + names + ") VALUES (" + values + ")";
        }
        Statement insert(db_, sql, what.c_str());
        for (size_t i = 0; i < fields.size(); ++i) insert.Bind(static_cast<int>(i + 1), fields[i].second, what.c_str());
        insert.Step(what.c_str());
        Execute("RELEASE hearth_row", what.c_str());
        // Struck off only after the release: if anything above throws, the table is still pending
        // and the next row can try again.
        if (pending < pending_.size()) pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(pending));
    } catch (...) {
        // Results are ignored so that the first failure is the one the caller sees.
        sqlite3_exec(db_, "ROLLBACK TO hearth_row", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "RELEASE hearth_row", nullptr, nullptr, nullptr);
        throw;
    }
}

// Does nothing when no database is open. If the commit fails the database is closed all the same
// and what was added is lost, so Close cannot be tried again; the reason is copied before Abandon
// closes the connection it comes from.
void DatabaseFile::Close() {
    if (!db_) return;
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, &message);
    const std::string reason = rc == SQLITE_OK ? std::string() : message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    const std::string path = path_;
    Abandon();
    if (rc != SQLITE_OK) throw HostFailure("Cannot close the database " + AnsiToUtf8(path) + ": " + reason);
}

std::vector<DatabaseTable> ReadDatabaseTables(const std::string& path) {
    const std::string what = "Cannot read the database " + AnsiToUtf8(path);
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const std::string reason = raw ? sqlite3_errmsg(raw) : "out of memory";
        sqlite3_close_v2(raw);
        throw HostFailure(what + ": " + reason);
    }
    // Declared before the statements below, so it is destroyed after them, on an exception as
    // well.
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{raw};
    std::vector<DatabaseTable> tables;
    {
        // An underscore in LIKE matches any character; escaped, the pattern leaves out
        // "sqlite_sequence" but keeps a table called "sqliteX".
        Statement names(raw,
                        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                        "ESCAPE '\\' ORDER BY rowid",
                        what.c_str());
        while (names.Step(what.c_str())) tables.push_back(DatabaseTable{names.Text(0).value_or(std::string()), {}, {}});
    }
    for (DatabaseTable& table : tables) {
        table.columns = TableColumns(raw, table.name);
        // A scan of a table without an order gives its rows in the order
        // they were added.
        Statement rows(raw, "SELECT * FROM " + Identifier(table.name), what.c_str());
        while (rows.Step(what.c_str())) {
            std::vector<std::optional<std::string>> row;
            for (int c = 0; c < rows.ColumnCount(); ++c) row.push_back(rows.Text(c));
            table.rows.push_back(std::move(row));
        }
    }
    return tables;
}

// One row of two fields prints as: Table "Parts": 2 columns, 1 rows, then Columns "Name", "Value",
// then Row "Name"="R1", "Value"="10k".
std::string DumpDatabaseTables(const std::vector<DatabaseTable>& tables) {
    std::string text;
    for (const DatabaseTable& table : tables) {
        text += "Table " + Quoted(table.name) + ": " + std::to_string(table.columns.size()) + " columns, " +
                std::to_string(table.rows.size()) + " rows\n  Columns";
        for (size_t i = 0; i < table.columns.size(); ++i) text += (i ? ", " : " ") + Quoted(table.columns[i]);
        text += "\n";
        for (const auto& row : table.rows) {
            text += "  Row";
            bool first = true;
            for (size_t i = 0; i < row.size() && i < table.columns.size(); ++i) {
                // Null is left out while an empty text prints as "Name"="". The separator hangs on
                // first and not on i, since the leading columns may be the ones skipped.
                if (!row[i]) continue;
                text += (first ? " " : ", ") + Quoted(table.columns[i]) + "=" + Quoted(*row[i]);
                first = false;
            }
            text += "\n";
        }
    }
    return text;
}

// "Name=R1|Value=a=b|NAME=R2|x" gives Name=R1 and Value=a=b. Nothing is trimmed or escaped, so a
// value cannot hold "|", and "Name=" gives an empty text, not null. Empty input gives no fields.
std::vector<std::pair<std::string, std::string>> ParseRowFields(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos && equals > 0) {
            std::string name = pair.substr(0, equals);
            bool seen = false;
            for (const auto& f : fields) seen = seen || host::SameNoCase(f.first, name);
            if (!seen) fields.emplace_back(std::move(name), pair.substr(equals + 1));
        }
        // When no "|" was left, end is text.size() and this steps past it, which ends the loop.
        start = end + 1;
    }
    return fields;
}

}  // namespace hearth
