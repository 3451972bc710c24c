// Writes the install's empty database template: a database file without
// tables, which database libraries copy and fill. Usage: MakeEmptyDatabase FILE
#include <sqlite3.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const std::string target = argv[1];
    const std::string partial = target + ".partial";
    std::remove(partial.c_str());
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(partial.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A database without tables is a file of its header page alone; making
    // and dropping a table writes it, and the vacuum leaves that one page.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "CREATE TABLE t (x); DROP TABLE t; VACUUM;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", partial.c_str(), db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close_v2(db);
        std::remove(partial.c_str());
        return 1;
    }
    if (sqlite3_close(db) != SQLITE_OK || std::rename(partial.c_str(), target.c_str()) != 0) {
        std::perror(target.c_str());
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
