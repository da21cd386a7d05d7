/*
 * Keeps a tree of keys and typed values in one encrypted SQLite database reached through a single
 * connection. open() prepares the files and the key, opens and keys the connection, then
 * initialise() checks the key and, for a writable hive, switches to WAL and creates the schema.
 * Each operation runs cached prepared statements through Statement, which resets them when it goes
 * out of scope. createKey, setValue, deleteKey and deleteTree put their steps in one IMMEDIATE
 * transaction and roll back at the first failure. Names match by their case-folded form, and
 * findKey caches resolved paths until another process commits or a key is deleted here.
 */
#include "platform/registry/Hive.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QUrl>

namespace Platform::Detail {

namespace {

// A connection that meets another process's lock retries for up to five seconds before giving up
// with SQLITE_BUSY, which StatusFromSqlite turns into ERROR_BUSY.
constexpr int kBusyTimeoutMs = 5000;

// initialise() runs these in order inside one transaction, and IF NOT EXISTS and OR IGNORE make
// running them again on an existing hive change nothing. The last row makes the root key with id 1
// (kRootKeyId) and parent 0, so the root is no key's child.
const char* const kSchema[] = {
    // AUTOINCREMENT keeps ids from being reused, which is what lets an open handle tell
    // that its key was deleted (even if one of the same name was created since).
    "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name TEXT NOT NULL, folded TEXT NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, folded)",
    // Rows of one parent in id order: the creation order enumeration uses.
    "CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent)",
    "CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
    " name TEXT NOT NULL, folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS vals_by_name ON vals(key, folded)",
    "CREATE INDEX IF NOT EXISTS vals_by_key ON vals(key)",
    "INSERT OR IGNORE INTO keys(id, parent, name, folded) VALUES(1, 0, '', '')",
};

// The folded form goes into the folded columns that the unique indexes cover, so "Run" and "RUN"
// name the same key or value, while name keeps the spelling first given.
QString fold(const QString& name)
{
    return name.toCaseFolded();
}

// sqlite3_column_bytes16 counts UTF-16 bytes, so halving gives code units: 10 bytes become 5
// characters. Fetching the text before its size follows SQLite's rule for converting column types.
// A NULL column gives a null QString.
QString columnText(sqlite3_stmt* s, int column)
{
    const void* text = sqlite3_column_text16(s, column);
    const int bytes = sqlite3_column_bytes16(s, column);
    return text ? QString::fromUtf16(static_cast<const char16_t*>(text), bytes / 2) : QString();
}

// SQLite returns a null pointer for a zero-length blob, so an empty value reads back as a null
// QByteArray.
QByteArray columnBlob(sqlite3_stmt* s, int column)
{
    const void* data = sqlite3_column_blob(s, column);
    const int bytes = sqlite3_column_bytes(s, column);
    return data ? QByteArray(static_cast<const char*>(data), bytes) : QByteArray();
}

// A row of "SELECT name, type, data FROM vals".
void readValueRow(sqlite3_stmt* s, ValueRecord* value)
{
    value->name = columnText(s, 0);
    value->type = DWORD(sqlite3_column_int64(s, 1));
    value->data = columnBlob(s, 2);
}

} // namespace

// Masking keeps only the primary code, so an extended code maps like its base:
// SQLITE_BUSY_SNAPSHOT (517) & 0xFF is 5, SQLITE_BUSY, giving ERROR_BUSY. Any code not listed
// becomes ERROR_BADDB.
LSTATUS StatusFromSqlite(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_BUSY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ERROR_ACCESS_DENIED;
    case SQLITE_NOMEM:
        return ERROR_OUTOFMEMORY;
    case SQLITE_TOOBIG:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_BADDB;
    }
}

// A cached prepared statement in use: bound on the way in, reset on the way out.
class Hive::Statement {
public:
    // m_stmt is null when preparing failed; step() then returns SQLITE_ERROR, so callers see a
    // failure status.
    Statement(Hive& hive, const char* sql)
        : m_stmt(hive.statement(sql))
    {
    }
    // Resetting ends the statement's run, so it stops holding its read of the database before the
    // next COMMIT or ROLLBACK. Clearing the bindings keeps one caller's values from reaching the
    // next user of the same cached statement.
    ~Statement()
    {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }
    Statement& bind(int index, qint64 value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Statement& bind(int index, const QString& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as fold(name) may be
        // bound. The size is in bytes: two per UTF-16 code unit.
        sqlite3_bind_text16(m_stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, const QByteArray& data)
    {
        // A null pointer would bind SQL NULL; an empty value is a zero-length blob.
        sqlite3_bind_blob(m_stmt, index, data.isNull() ? "" : data.constData(), int(data.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }

private:
    sqlite3_stmt* m_stmt;
};

Hive::Hive(sqlite3* db, bool writable)
    : m_db(db)
    , m_writable(writable)
{
}

// Every cached statement is finalized before sqlite3_close, which refuses to close a connection
// that still has unfinalized statements.
Hive::~Hive()
{
    for (auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

// Order matters: the files and key must be ready before the connection opens, the key must be set
// before anything is read, and initialise() is the first read.
std::shared_ptr<Hive> Hive::open(const HiveLocation& location, LSTATUS* status)
{
    bool writable = false;
    *status = PrepareHiveFiles(location, &writable);
    if (*status != ERROR_SUCCESS)
        return {};
    const QByteArray key = LoadOrCreateHiveKey(location, writable, status);
    if (key.isEmpty())
        return {};

    // readonly_shm lets a user who may only read a machine hive use its WAL index without
    // write access to it.
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(QFile::encodeName(location.dbPath), "/")
        + (writable ? QByteArray() : QByteArray("?readonly_shm=1"));
    const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(uri.constData(), &db, flags, nullptr);
    // The handle is wrapped before rc is checked, so ~Hive closes the connection on every early
    // return, including a failed open that still produced a handle.
    std::shared_ptr<Hive> hive(new Hive(db, writable));
    if (rc != SQLITE_OK) {
        *status = StatusFromSqlite(rc);
        return {};
    }
    // The raw key-and-salt form skips SQLCipher's pass-phrase derivation (the key file already
    // holds 256 random bits) and pins the salt, see LoadOrCreateHiveKey.
    const QByteArray rawKey = "x'" + key.toHex() + "'";
    // The 48-byte key becomes 96 hex digits, so rawKey is "x'" plus 96 digits plus "'", 99 bytes
    // in all.
    rc = sqlite3_key(db, rawKey.constData(), int(rawKey.size()));
    if (rc != SQLITE_OK) {
        *status = StatusFromSqlite(rc);
        return {};
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Keep the -wal and -shm files when the last connection closes, so that readers without
    // write access to the folder can still open the hive.
    int persist = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    *status = hive->initialise();
    if (*status != ERROR_SUCCESS)
        return {};
    return hive;
}

LSTATUS Hive::initialise()
{
    // Reading the schema is the first access that needs the key: a wrong key shows here.
    int rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return (rc & 0xFF) == SQLITE_NOTADB ? ERROR_BADDB : StatusFromSqlite(rc);
    if (!m_writable) {
        // A read-only connection cannot create the schema, so a database without a keys table,
        // such as a still-empty file, reports ERROR_FILE_NOT_FOUND.
        Statement probe(*this, "SELECT 1 FROM sqlite_master WHERE name = 'keys'");
        return probe.step() == SQLITE_ROW ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }
    // WAL lets readers go on while one process writes; NORMAL sync keeps every commit atomic
    // and the file consistent when a process dies, at the price of the last commits on a
    // power cut.
    if ((rc = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return StatusFromSqlite(rc);
    if ((rc = sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return StatusFromSqlite(rc);
    // The WAL file is kept between connections (see open()); keep it from growing unbounded.
    if ((rc = sqlite3_exec(m_db, "PRAGMA journal_size_limit=1048576", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return StatusFromSqlite(rc);
    // The schema is created in one IMMEDIATE transaction, so two processes initialising the same
    // new hive do not interleave their statements.
    LSTATUS status = begin();
    if (status != ERROR_SUCCESS)
        return status;
    for (const char* sql : kSchema) {
        if ((status = exec(sql)) != ERROR_SUCCESS) {
            rollback();
            return status;
        }
    }
    return commit();
}

// The cache is keyed by the address of the SQL text, not by its content. This holds because
// callers pass string literals. A failed prepare is not cached, so the next call tries again.
sqlite3_stmt* Hive::statement(const char* sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return nullptr;
    m_statements.emplace(sql, stmt);
    return stmt;
}

LSTATUS Hive::exec(const char* sql)
{
    Statement s(*this, sql);
    if (!s.ok())
        return StatusFromSqlite(sqlite3_errcode(m_db));
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) { }
    return StatusFromSqlite(rc);
}

// IMMEDIATE takes the write lock up front, so a transaction never has to upgrade from a
// stale read snapshot (which SQLite refuses without calling the busy handler).
LSTATUS Hive::begin()
{
    return exec("BEGIN IMMEDIATE");
}

LSTATUS Hive::commit()
{
    const LSTATUS status = exec("COMMIT");
    if (status != ERROR_SUCCESS)
        rollback();
    return status;
}

void Hive::rollback()
{
    // autocommit is back on once a COMMIT succeeded or a failure already ended the transaction,
    // and a ROLLBACK then would only fail.
    if (!sqlite3_get_autocommit(m_db))
        exec("ROLLBACK");
}

void Hive::noticeForeignWrites()
{
    Statement s(*this, "PRAGMA data_version");
    // data_version changes when another connection commits. A failed read gives -2, and any
    // negative version clears the cache, so a failed check never keeps cached paths. m_dataVersion
    // starts at -1, so the first call also clears.
    const qint64 version = s.step() == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : -2;
    if (version != m_dataVersion || version < 0) {
        m_pathCache.clear();
        m_dataVersion = version;
    }
}

LSTATUS Hive::keyExists(qint64 id)
{
    Statement s(*this, "SELECT 1 FROM keys WHERE id = ?1");
    const int rc = s.bind(1, id).step();
    if (rc == SQLITE_ROW)
        return ERROR_SUCCESS;
    // No row means ERROR_KEY_DELETED. Ids are never reused, so a handle's id without a row belongs
    // to a key that is gone.
    return rc == SQLITE_DONE ? ERROR_KEY_DELETED : StatusFromSqlite(rc);
}

LSTATUS Hive::missIn(qint64 key, LSTATUS missing)
{
    const LSTATUS status = keyExists(key);
    return status == ERROR_SUCCESS ? missing : status;
}

LSTATUS Hive::checkKey(qint64 id)
{
    return keyExists(id);
}

LSTATUS Hive::lookupChild(qint64 parent, const QString& folded, qint64* id)
{
    Statement s(*this, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
    const int rc = s.bind(1, parent).bind(2, folded).step();
    if (rc == SQLITE_ROW) {
        *id = sqlite3_column_int64(s.get(), 0);
        return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : StatusFromSqlite(rc);
}

// Cache entries are the start id followed by the folded parts, each behind a backslash: start 1
// with "Software" and "Run" gives "1\software\run". Only successful walks are cached. An empty
// parts list skips the cache and only checks start.
LSTATUS Hive::findKey(qint64 start, const QStringList& parts, qint64* id)
{
    if (parts.isEmpty()) {
        const LSTATUS status = keyExists(start);
        if (status == ERROR_SUCCESS)
            *id = start;
        return status;
    }
    noticeForeignWrites();
    QString cacheKey = QString::number(start);
    for (const QString& part : parts)
        cacheKey += QLatin1Char('\\') + fold(part);
    if (auto it = m_pathCache.constFind(cacheKey); it != m_pathCache.constEnd()) {
        *id = it.value();
        return ERROR_SUCCESS;
    }
    qint64 current = start;
    for (const QString& part : parts) {
        const LSTATUS status = lookupChild(current, fold(part), &current);
        if (status == ERROR_FILE_NOT_FOUND) {
            // A missing part is reported as ERROR_FILE_NOT_FOUND only while start still exists; a
            // deleted start gives ERROR_KEY_DELETED.
            const LSTATUS startStatus = keyExists(start);
            return startStatus == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : startStatus;
        }
        if (status != ERROR_SUCCESS)
            return status;
    }
    m_pathCache.insert(cacheKey, current);
    *id = current;
    return ERROR_SUCCESS;
}

LSTATUS Hive::createKey(qint64 start, const QStringList& parts, qint64* id, bool* created)
{
    *created = false;
    if (!m_writable)
        return ERROR_ACCESS_DENIED;
    LSTATUS status = begin();
    if (status != ERROR_SUCCESS)
        return status;
    if ((status = keyExists(start)) != ERROR_SUCCESS) {
        rollback();
        return status;
    }
    qint64 current = start;
    for (const QString& part : parts) {
        const QString folded = fold(part);
        // On ERROR_FILE_NOT_FOUND, lookupChild leaves current alone, so it still holds the parent
        // id that the insert below needs.
        status = lookupChild(current, folded, &current);
        *created = status == ERROR_FILE_NOT_FOUND;
        if (*created) {
            Statement insert(*this, "INSERT INTO keys(parent, name, folded) VALUES(?1, ?2, ?3)");
            const int rc = insert.bind(1, current).bind(2, part).bind(3, folded).step();
            status = StatusFromSqlite(rc);
            // The new row's id becomes the parent for the next part.
            current = sqlite3_last_insert_rowid(m_db);
        }
        if (status != ERROR_SUCCESS) {
            rollback();
            return status;
        }
    }
    if ((status = commit()) != ERROR_SUCCESS)
        return status;
    *id = current;
    return ERROR_SUCCESS;
}

LSTATUS Hive::queryValue(qint64 key, const QString& name, ValueRecord* value)
{
    {
        // The block ends this statement before missIn runs its own query.
        Statement s(*this, "SELECT name, type, data FROM vals WHERE key = ?1 AND folded = ?2");
        const int rc = s.bind(1, key).bind(2, fold(name)).step();
        if (rc == SQLITE_ROW) {
            readValueRow(s.get(), value);
            return ERROR_SUCCESS;
        }
        if (rc != SQLITE_DONE)
            return StatusFromSqlite(rc);
    }
    // A key's values go with it in one transaction, so only a miss needs to tell a missing
    // value from a deleted key.
    return missIn(key, ERROR_FILE_NOT_FOUND);
}

LSTATUS Hive::setValue(qint64 key, const QString& name, DWORD type, const QByteArray& data)
{
    if (!m_writable)
        return ERROR_ACCESS_DENIED;
    LSTATUS status = begin();
    if (status != ERROR_SUCCESS)
        return status;
    if ((status = keyExists(key)) != ERROR_SUCCESS) {
        rollback();
        return status;
    }
    const QString folded = fold(name);
    {
        // An existing value keeps its place in the enumeration order and its name's case.
        Statement update(*this, "UPDATE vals SET type = ?3, data = ?4 WHERE key = ?1 AND folded = ?2");
        status = StatusFromSqlite(update.bind(1, key).bind(2, folded).bind(3, qint64(type)).bind(4, data).step());
    }
    if (status == ERROR_SUCCESS && sqlite3_changes(m_db) == 0) {
        Statement insert(*this, "INSERT INTO vals(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)");
        status = StatusFromSqlite(
            insert.bind(1, key).bind(2, name).bind(3, folded).bind(4, qint64(type)).bind(5, data).step());
    }
    if (status != ERROR_SUCCESS) {
        rollback();
        return status;
    }
    return commit();
}

LSTATUS Hive::deleteValue(qint64 key, const QString& name)
{
    if (!m_writable)
        return ERROR_ACCESS_DENIED;
    {
        // This is a single statement with no explicit transaction. A removed row means success;
        // otherwise missIn tells a missing value from a deleted key.
        Statement s(*this, "DELETE FROM vals WHERE key = ?1 AND folded = ?2");
        const LSTATUS status = StatusFromSqlite(s.bind(1, key).bind(2, fold(name)).step());
        if (status != ERROR_SUCCESS)
            return status;
    }
    if (sqlite3_changes(m_db) > 0)
        return ERROR_SUCCESS;
    return missIn(key, ERROR_FILE_NOT_FOUND);
}

LSTATUS Hive::enumKey(qint64 key, DWORD index, QString* name)
{
    {
        // Each call reruns the query, so index 0 is the oldest child. Deleting a child between
        // calls moves every later one down by one, and a newly created one appears last. An index
        // past the end gives ERROR_NO_MORE_ITEMS while the key exists.
        Statement s(*this, "SELECT name FROM keys WHERE parent = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
        const int rc = s.bind(1, key).bind(2, qint64(index)).step();
        if (rc == SQLITE_ROW) {
            *name = columnText(s.get(), 0);
            return ERROR_SUCCESS;
        }
        if (rc != SQLITE_DONE)
            return StatusFromSqlite(rc);
    }
    return missIn(key, ERROR_NO_MORE_ITEMS);
}

LSTATUS Hive::enumValue(qint64 key, DWORD index, ValueRecord* value)
{
    {
        Statement s(*this, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
        const int rc = s.bind(1, key).bind(2, qint64(index)).step();
        if (rc == SQLITE_ROW) {
            readValueRow(s.get(), value);
            return ERROR_SUCCESS;
        }
        if (rc != SQLITE_DONE)
            return StatusFromSqlite(rc);
    }
    return missIn(key, ERROR_NO_MORE_ITEMS);
}

// Lengths are in UTF-16 code units: sub-keys "A" and "Beta" give subKeys 2 and maxSubKeyChars 4.
// maxValueBytes takes length(data), which counts bytes for a blob. The scans run outside a
// transaction, each on its own read.
LSTATUS Hive::queryInfo(qint64 key, KeyInfo* info)
{
    *info = KeyInfo();
    LSTATUS status = keyExists(key);
    if (status != ERROR_SUCCESS)
        return status;
    {
        Statement s(*this, "SELECT name FROM keys WHERE parent = ?1");
        s.bind(1, key);
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            ++info->subKeys;
            info->maxSubKeyChars = std::max<DWORD>(info->maxSubKeyChars, DWORD(sqlite3_column_bytes16(s.get(), 0) / 2));
        }
        if (rc != SQLITE_DONE)
            return StatusFromSqlite(rc);
    }
    Statement s(*this, "SELECT name, length(data) FROM vals WHERE key = ?1");
    s.bind(1, key);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        ++info->values;
        info->maxValueNameChars
            = std::max<DWORD>(info->maxValueNameChars, DWORD(sqlite3_column_bytes16(s.get(), 0) / 2));
        info->maxValueBytes = std::max<DWORD>(info->maxValueBytes, DWORD(sqlite3_column_int64(s.get(), 1)));
    }
    return StatusFromSqlite(rc);
}

LSTATUS Hive::deleteKey(qint64 key)
{
    // The root is never deleted. deleteTree with keepKey is the only way to empty it.
    if (!m_writable || key == kRootKeyId)
        return ERROR_ACCESS_DENIED;
    LSTATUS status = begin();
    if (status != ERROR_SUCCESS)
        return status;
    if ((status = keyExists(key)) == ERROR_SUCCESS) {
        Statement children(*this, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
        const int rc = children.bind(1, key).step();
        // A key with any child is refused with ERROR_ACCESS_DENIED, and nothing has been changed
        // yet.
        status = rc == SQLITE_ROW ? ERROR_ACCESS_DENIED : StatusFromSqlite(rc);
    }
    if (status == ERROR_SUCCESS)
        status = StatusFromSqlite(Statement(*this, "DELETE FROM vals WHERE key = ?1").bind(1, key).step());
    if (status == ERROR_SUCCESS)
        status = StatusFromSqlite(Statement(*this, "DELETE FROM keys WHERE id = ?1").bind(1, key).step());
    if (status != ERROR_SUCCESS) {
        rollback();
        return status;
    }
    // Cached paths may lead to the deleted id, so the cache is dropped. A commit that then fails
    // leaves only an empty cache.
    m_pathCache.clear();
    return commit();
}

LSTATUS Hive::deleteTree(qint64 key, bool keepKey)
{
    if (!m_writable || (!keepKey && key == kRootKeyId))
        return ERROR_ACCESS_DENIED;
    LSTATUS status = begin();
    if (status != ERROR_SUCCESS)
        return status;
    status = keyExists(key);
    // The recursive query collects every descendant id, but not key itself. Descendants' values go
    // first, because once their keys rows are deleted the same query can no longer find them. Then
    // key's own values go.
    const char* const steps[] = {
        "WITH RECURSIVE below(id) AS (SELECT id FROM keys WHERE parent = ?1"
        " UNION ALL SELECT keys.id FROM keys JOIN below ON keys.parent = below.id)"
        " DELETE FROM vals WHERE key IN (SELECT id FROM below)",
        "WITH RECURSIVE below(id) AS (SELECT id FROM keys WHERE parent = ?1"
        " UNION ALL SELECT keys.id FROM keys JOIN below ON keys.parent = below.id)"
        " DELETE FROM keys WHERE id IN (SELECT id FROM below)",
        "DELETE FROM vals WHERE key = ?1",
    };
    for (const char* sql : steps) {
        if (status == ERROR_SUCCESS)
            status = StatusFromSqlite(Statement(*this, sql).bind(1, key).step());
    }
    // With keepKey the key and its id survive, so open handles to it stay valid. This lets
    // deleteTree on the root empty the hive.
    if (status == ERROR_SUCCESS && !keepKey)
        status = StatusFromSqlite(Statement(*this, "DELETE FROM keys WHERE id = ?1").bind(1, key).step());
    if (status != ERROR_SUCCESS) {
        rollback();
        return status;
    }
    m_pathCache.clear();
    return commit();
}

} // namespace Platform::Detail
