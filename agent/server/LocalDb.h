#pragma once

// The agent's local cache database: one SQLCipher file per database type (only type 2, the
// server database "Lumiveil.db3", exists) in the maker's data folder. The file is made from an
// encrypted template built into this library, and made again when it is missing or has not
// opened for more than a minute of repeated failures. Every database object opens its own
// connection and closes it when destroyed; no connection stays open.
//
// Database-abort rule: a CLocalDB registers its stop event as the calling thread's abort event.
// Every statement first looks at that event and returns SQLITE_ABORT without running when it is
// signalled (or the event no longer exists); a statement already running is interrupted through
// the engine's progress handler. So a query's Stop() ends database work on its thread.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

struct sqlite3;

namespace Platform {
class CEvent;
}

// Local database types. Types 0 and 1 have no file.
inline constexpr int kServerDatabase = 2;

// The file of a database type: Platform::VantorelDataFolder() + "/Lumiveil.db3" for the server
// database; empty for the other types or when the folder cannot be made.
QString LocalDatabasePath(int type);

// One open SQLCipher connection of a database type; closed when destroyed.
class CSqliteConnection {
public:
    explicit CSqliteConnection(int type);
    ~CSqliteConnection();

    CSqliteConnection(const CSqliteConnection&) = delete;
    CSqliteConnection& operator=(const CSqliteConnection&) = delete;

    // Opens the existing file for reading and writing (never creates it), supplies the key,
    // sets the 5 s busy time-out and reads "SELECT Name FROM Times LIMIT 1". False (and closed)
    // when any step failed.
    bool Open(const QString& path, const QByteArray& key);
    void Close();

    int Type() const { return m_type; }
    sqlite3* Handle() const { return m_db; }

private:
    int m_type;
    sqlite3* m_db = nullptr;
};

// A database of one type, opened at construction (the opening rules are in LocalDbFile.cpp).
class CLocalDB {
public:
    // Registers stopEvent (may be null: no abort) as this thread's database-abort event, then
    // opens the database of the type.
    CLocalDB(int type, const std::shared_ptr<Platform::CEvent>& stopEvent);
    virtual ~CLocalDB();

    CLocalDB(const CLocalDB&) = delete;
    CLocalDB& operator=(const CLocalDB&) = delete;

    bool IsOpen() const { return m_db != nullptr; }
    const std::shared_ptr<Platform::CEvent>& StopEvent() const { return m_stopEvent; }

protected:
    // Runs a statement whose '?' parameters take the texts in order (a null QString binds NULL);
    // returns the engine's result code (SQLITE_DONE/SQLITE_OK mapped to SQLITE_OK).
    int Execute(const char* sql, const QStringList& parameters = {});
    // Runs a query and gives the text of the first column of the first row (null when none).
    int QueryText(const char* sql, const QStringList& parameters, QString* text);
    // Insert-or-update: INSERT INTO table (columns) VALUES (?, ...); when that fails with
    // SQLITE_CONSTRAINT, UPDATE table SET column = ?, ... WHERE columns[0] = values[0].
    // True when the statement that ran last succeeded. Table and column names are the code's
    // own constants; values are bound (QString as text, integers as integers, null as NULL).
    bool InsertOrUpdate(const char* table, const QStringList& columns, const QVariantList& values);

    sqlite3* Handle() const { return m_db; }

private:
    std::shared_ptr<Platform::CEvent> m_stopEvent;
    CSqliteConnection m_connection;
    sqlite3* m_db = nullptr;
};

// The Times table: when a table of the database was last refreshed.
class CTimesDB : public CLocalDB {
public:
    CTimesDB(int type, const QString& tableName, const std::shared_ptr<Platform::CEvent>& stopEvent);

    // The stored time of the managed table; null when unknown, unreadable or the zero date.
    // A time more than 5 minutes ahead of now counts as damaged: it is overwritten with the
    // zero date and null is returned (the stored value when that write fails).
    QDateTime GetChecked();
    // Stores now.
    bool SetChecked();

protected:
    bool StoreChecked(const QDateTime& when);

    QString m_tableName;
};

// The server database: the Servers table and its time in Times.
class CServerDB : public CTimesDB {
public:
    explicit CServerDB(const std::shared_ptr<Platform::CEvent>& stopEvent);

    // Replaces the stored list under the "Vantorel.ServerDB.Mutex" lock (false when another
    // holder has it): row ID i + 1 holds entry i, row 1 also the time of writing as Changed;
    // empty entries are skipped (their ID stays unused).
    bool SaveServerList(const QStringList& list);
    // The stored list in ID order and the Changed time of row 1 (null when missing).
    bool LoadServerList(QStringList* list, QDateTime* changed);
};

// Deletes the file of the type and makes it again from the template. Registration calls it for
// the server database. True when the file exists afterwards.
bool ResetDatabase(int type);

// The validation query's refresh of the stored server list (run on its worker thread):
// true when the stored list is at most 23 hours old or was refreshed. callServersList makes the
// ServersList call with the query's fall-backs: false when it failed, else the items and
// whether the answer held an array at all.
bool RefreshServerList(const std::shared_ptr<Platform::CEvent>& stopEvent,
    const std::function<bool(QStringList* hosts, bool* isArray)>& callServersList);

// The list the service's answer gives: items in order, empty ones skipped; with more than one
// item the first is entered twice (primary and host in use).
QStringList ServerListFromAnswer(const QStringList& hosts);

// Local time formatted as the tables store it ("yyyy-MM-dd HH:mm:ss").
QString DatabaseTimeText(const QDateTime& when);

namespace LocalDbTesting {
// The clock of the database rules (file age, failure minutes, Checked); null restores the
// system clock.
void SetClock(std::function<QDateTime()> clock);
// The process-wide count of failed opens since the last success or re-creation.
int OpenFailures();
void ResetOpenFailures();
} // namespace LocalDbTesting
