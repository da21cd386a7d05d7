// Writes the template of the local server database: an empty SQLCipher database with the
// tables the agent uses, encrypted with the built-in database key. The build embeds the file in
// agent_server; a copy of it becomes the user's database when there is none.
//
// Usage: lumiveil_localdb_template <output file>

#include "agent/server/ServiceSettings.h"

#include <cstdio>

#include <sqlcipher/sqlite3.h>
#include <unistd.h>

namespace {

const char* const kSchema[] = {
    "CREATE TABLE Times (Name TEXT PRIMARY KEY, Checked TEXT)",
    "CREATE TABLE Servers (ID INTEGER PRIMARY KEY, Host TEXT, Changed TEXT)",
};

int Fail(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "lumiveil_localdb_template: %s: %s\n", what, db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumiveil_localdb_template <output file>\n");
        return 2;
    }
    const char* path = argv[1];
    // A template left from an earlier build would keep its old content: start from nothing.
    ::unlink(path);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return Fail(db, "cannot create the file");
    const QByteArray key = DefaultServiceSettings().databaseKey;
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
        return Fail(db, "cannot set the key");
    for (const char* sql : kSchema) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return Fail(db, "cannot create the tables");
    }
    if (sqlite3_close(db) != SQLITE_OK) {
        std::fprintf(stderr, "lumiveil_localdb_template: cannot close the file\n");
        return 1;
    }
    return 0;
}
