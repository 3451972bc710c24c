// The database file behind a database library: an SQLite 3 database under
// whatever name the library gives it (an ".MDB" copy of the install's empty
// template). Tables and columns are named by the caller, so names are always
// quoted identifiers and values always bound parameters.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace hearth {

// One open database that rows are added to. Every step raises
// host::HostFailure with the engine's reason when it cannot be done. What is
// added is kept when the database is closed; a database still open when this
// object goes keeps nothing of what was added since it was opened.
class DatabaseFile {
public:
    DatabaseFile() = default;
    ~DatabaseFile();
    DatabaseFile(const DatabaseFile&) = delete;
    DatabaseFile& operator=(const DatabaseFile&) = delete;

    // Opens an existing database file for changes.
    void Open(const std::string& path);
    // A table of that name: it must not exist yet and the engine must accept
    // the name. It is made with the columns of its first row.
    void CreateTable(const std::string& table);
    // One row: a column per name (made when first named; names are matched
    // as the engine matches them, without regard to ASCII case), the values
    // as text; columns the row does not name stay empty (null).
    void AddRow(const std::string& table, const std::vector<std::pair<std::string, std::string>>& fields);
    void Close();

    bool IsOpen() const { return db_ != nullptr; }
    const std::string& Path() const { return path_; }

private:
    void Execute(const std::string& sql, const char* what);
    std::vector<std::string> Columns(const std::string& table);
    void Abandon();

    sqlite3* db_ = nullptr;
    std::string path_;
    std::vector<std::string> pending_;  // tables created and not yet given a row
};

// A table as read back: its columns in order and its rows in the order they
// were added (no value where the row left a column empty).
struct DatabaseTable {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;
};

// Every table of a database file, in the order they were made; raises
// host::HostFailure when the file is not a database that can be read.
std::vector<DatabaseTable> ReadDatabaseTables(const std::string& path);

// The tables as `quorin dump` prints them: per table a line with its name and
// counts, a line of its columns and a line per row with the row's values.
std::string DumpDatabaseTables(const std::vector<DatabaseTable>& tables);

// "Name=Value" pairs joined by "|": a pair is split at its first "=", a pair
// without "=" or with an empty name is dropped, and of two pairs of the same
// name (ASCII case ignored) the first is kept.
std::vector<std::pair<std::string, std::string>> ParseRowFields(const std::string& text);

}  // namespace hearth
