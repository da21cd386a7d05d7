#pragma once

// The statement layer under the local databases, shared by the file handling (LocalDbFile.cpp)
// and the tables (LocalDb.cpp): the clock of the database rules, the thread's abort event, and
// prepared statements that honour it.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class CSqliteConnection;

namespace Platform {
class CEvent;
}

namespace LocalDbDetail {

// Now on the clock of the database rules (the system clock unless a test set another).
QDateTime Now();
void SetClock(std::function<QDateTime()> clock);
// Whole units between two times: the difference plus half a second, truncated.
qint64 WholeUnitsBetween(const QDateTime& from, const QDateTime& to, qint64 unitMs);

// The calling thread's database-abort event (null: none). An event that has been destroyed
// since it was registered counts as signalled, as a closed handle does.
void RegisterAbortEvent(const std::shared_ptr<Platform::CEvent>& event);
bool AbortRequested();
// The engine's progress handler for every connection: interrupts the running statement once
// the abort event is signalled.
int AbortProgressHandler(void*);

// One prepared statement; preparing and every step look at the abort rule first and give
// SQLITE_ABORT without running when it applies.
class CStatement {
public:
    CStatement(sqlite3* db, const QByteArray& sql);
    ~CStatement();
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    bool Prepared() const;
    int PrepareResult() const;
    // QString binds text, int and qint64 bind integers, a null QVariant binds NULL.
    int Bind(const QVariantList& values);
    int Step();
    QString Text(int column) const;
    qint64 Integer(int column) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = 0;
};

// Runs a statement to its end; SQLITE_OK when it completed.
int RunToEnd(sqlite3* db, const QByteArray& sql, const QVariantList& values);
QVariantList ToVariants(const QStringList& texts);

// Opens the database of the connection's type with the opening rules (re-creation from the
// template, the failure counter); see LocalDbFile.cpp.
bool OpenLocalDatabase(CSqliteConnection& connection);

} // namespace LocalDbDetail
