// The tables of the local databases: Times, Servers, and the refresh of the server list.

#include "agent/server/LocalDb.h"

#include "agent/server/LocalDbEngine.h"
#include "agent/server/NamedMutex.h"
#include "agent/server/ServerManager.h"
#include "platform/messages/Event.h"

#include <chrono>
#include <thread>

#include <sqlcipher/sqlite3.h>

using namespace LocalDbDetail;

namespace {

// The name of the lock that one writer of the Servers table holds while it replaces the list.
constexpr char kServerTableMutex[] = "Vantorel.ServerDB.Mutex";
constexpr char kServersTable[] = "Servers";
constexpr char kTimeFormat[] = "yyyy-MM-dd HH:mm:ss";
// A Checked time further ahead of now than this is damaged.
constexpr qint64 kFutureToleranceSeconds = 5 * 60;
// Compared against whole hours rounded as WholeUnitsBetween does. A list 23 h 59 min old still
// counts as fresh, while one 24 hours old does not.
constexpr int kFreshListHours = 23;
// The pause between attempts to open the server database while it keeps failing.
constexpr unsigned kReopenWaitMs = 10000;

// The date-time value 0 of the tables: what a damaged Checked time is reset to.
const QDateTime& ZeroDate()
{
    // The start date of OLE automation time, the value 0 of a date-time.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0, 0));
    return zero;
}

} // namespace

QString DatabaseTimeText(const QDateTime& when)
{
    return when.toString(QLatin1String(kTimeFormat));
}

// --- CLocalDB --------------------------------------------------------------------------------

CLocalDB::CLocalDB(int type, const std::shared_ptr<Platform::CEvent>& stopEvent)
    : m_stopEvent(stopEvent)
    , m_connection(type)
{
    // Registration comes before opening, so the statements run while the connection opens already
    // obey the stop event.
    RegisterAbortEvent(stopEvent);
    if (OpenLocalDatabase(m_connection))
        m_db = m_connection.Handle();
}

CLocalDB::~CLocalDB() = default;

int CLocalDB::Execute(const char* sql, const QStringList& parameters)
{
    if (!m_db)
        return SQLITE_MISUSE;
    // The texts are bound in order; a null QString becomes NULL.
    return RunToEnd(m_db, QByteArray(sql), ToVariants(parameters));
}

int CLocalDB::QueryText(const char* sql, const QStringList& parameters, QString* text)
{
    *text = QString();
    if (!m_db)
        return SQLITE_MISUSE;
    CStatement statement(m_db, QByteArray(sql));
    if (!statement.Prepared())
        return statement.PrepareResult();
    int rc = statement.Bind(ToVariants(parameters));
    if (rc != SQLITE_OK)
        return rc;
    rc = statement.Step();
    if (rc == SQLITE_ROW) {
        *text = statement.Text(0);
        return SQLITE_OK;
    }
    // A query with no rows still succeeds and leaves text null.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// For the table Times with columns {Name, Checked} and values {"Servers", t}, this first runs
// INSERT INTO Times (Name, Checked) VALUES (?, ?). On a key clash it runs UPDATE Times SET Name =
// ?, Checked = ? WHERE Name = ? with the values {"Servers", t, "Servers"}.
bool CLocalDB::InsertOrUpdate(const char* table, const QStringList& columns, const QVariantList& values)
{
    if (!m_db || columns.isEmpty() || columns.size() != values.size())
        return false;
    QStringList placeholders;
    QStringList assignments;
    for (const QString& column : columns) {
        placeholders.append(QStringLiteral("?"));
        assignments.append(column + QStringLiteral(" = ?"));
    }
    const QByteArray insert
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(QLatin1String(table), columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")))
              .toUtf8();
    int rc = RunToEnd(m_db, insert, values);
    // Masking with 0xFF keeps the primary result code, so extended constraint codes also lead to
    // the update. Any other failure, including SQLITE_ABORT, is returned without retrying.
    if ((rc & 0xFF) != SQLITE_CONSTRAINT)
        return rc == SQLITE_OK;
    // The key exists: update the row, the first column and its value naming it.
    const QByteArray update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                  .arg(QLatin1String(table), assignments.join(QStringLiteral(", ")), columns.first())
                                  .toUtf8();
    QVariantList updateValues = values;
    // The extra value fills the WHERE placeholder that follows the SET list.
    updateValues.append(values.first());
    return RunToEnd(m_db, update, updateValues) == SQLITE_OK;
}

// --- CTimesDB --------------------------------------------------------------------------------

CTimesDB::CTimesDB(int type, const QString& tableName, const std::shared_ptr<Platform::CEvent>& stopEvent)
    : CLocalDB(type, stopEvent)
    , m_tableName(tableName)
{
}

QDateTime CTimesDB::GetChecked()
{
    QString text;
    if (QueryText("SELECT Checked FROM Times WHERE Name = ? LIMIT 1", { m_tableName }, &text) != SQLITE_OK)
        return QDateTime();
    const QDateTime checked = QDateTime::fromString(text.trimmed(), QLatin1String(kTimeFormat));
    // The zero date is what a damaged time is reset to, so it reads as "never checked".
    if (!checked.isValid() || checked == ZeroDate())
        return QDateTime();
    // Without this reset, a future time would give a negative age. That age rounds to 0 or less
    // hours, so the list would count as fresh until the clock passed the stored time.
    if (Now().secsTo(checked) > kFutureToleranceSeconds) {
        if (StoreChecked(ZeroDate()))
            return QDateTime();
    }
    return checked;
}

bool CTimesDB::SetChecked()
{
    return StoreChecked(Now());
}

bool CTimesDB::StoreChecked(const QDateTime& when)
{
    return InsertOrUpdate(
        "Times", { QStringLiteral("Name"), QStringLiteral("Checked") }, { m_tableName, DatabaseTimeText(when) });
}

// --- CServerDB -------------------------------------------------------------------------------

CServerDB::CServerDB(const std::shared_ptr<Platform::CEvent>& stopEvent)
    : CTimesDB(kServerDatabase, QLatin1String(kServersTable), stopEvent)
{
}

bool CServerDB::SaveServerList(const QStringList& list)
{
    // The lock does not wait: when another holder has it, the call fails at once and the stored
    // list stays as it was.
    CNoWaitNamedMutexLock lock(QString::fromLatin1(kServerTableMutex));
    if (!lock.IsLocked() || !IsOpen())
        return false;
    // A list that could not be cleared is not written over: rows of the old list would stay.
    if (Execute("DELETE FROM Servers") != SQLITE_OK)
        return false;
    const QString now = DatabaseTimeText(Now());
    // Row IDs follow the positions in the list, so {"a", "", "b"} fills rows 1 and 3 and leaves ID
    // 2 unused.
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].isEmpty())
            continue;
        QStringList columns { QStringLiteral("ID"), QStringLiteral("Host") };
        QVariantList values { qint64(i + 1), list[i] };
        // Only row 1 carries the Changed time; LoadServerList reads it back from the row whose ID
        // is 1.
        if (i == 0) {
            columns.append(QStringLiteral("Changed"));
            values.append(now);
        }
        if (!InsertOrUpdate(kServersTable, columns, values))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool CServerDB::LoadServerList(QStringList* list, QDateTime* changed)
{
    list->clear();
    *changed = QDateTime();
    if (!IsOpen())
        return false;
    CStatement statement(Handle(), "SELECT ID, Host, Changed FROM Servers ORDER BY ID");
    if (!statement.Prepared())
        return false;
    int rc;
    // Rows with an empty host are skipped. If row 1 is among them, changed stays null.
    while ((rc = statement.Step()) == SQLITE_ROW) {
        const QString host = statement.Text(1);
        if (host.isEmpty())
            continue;
        list->append(host);
        if (statement.Integer(0) == 1)
            *changed = QDateTime::fromString(statement.Text(2).trimmed(), QLatin1String(kTimeFormat));
    }
    // Any end other than SQLITE_DONE, an abort included, empties both outputs, so a partly read
    // list is never returned.
    if (rc != SQLITE_DONE) {
        list->clear();
        *changed = QDateTime();
        return false;
    }
    return true;
}

QStringList ServerListFromAnswer(const QStringList& hosts)
{
    QStringList list;
    for (const QString& host : hosts) {
        if (!host.isEmpty())
            list.append(host);
    }
    // The size of the whole answer decides this, not the number of items kept: {"a", "b"} gives
    // {"a", "a", "b"}, {"a"} stays {"a"}, and {"", "a"} gives {"a", "a"}.
    if (hosts.size() > 1 && !list.isEmpty())
        list.prepend(list.first());
    return list;
}

bool RefreshServerList(const std::shared_ptr<Platform::CEvent>& stopEvent,
    const std::function<bool(QStringList* hosts, bool* isArray)>& callServersList)
{
    // A null stop event never stops the refresh.
    const auto stopped = [&] { return stopEvent && stopEvent->IsSet(); };
    std::unique_ptr<CServerDB> db;
    // A fresh database object is made on each pass, because opening happens only in the
    // constructor; this repeats every 10 s until the file opens or the stop event is set.
    for (;;) {
        if (stopped())
            return false;
        db = std::make_unique<CServerDB>(stopEvent);
        if (db->IsOpen())
            break;
        db.reset();
        if (stopEvent) {
            // The stop event being signalled during the wait ends the refresh without a list.
            if (stopEvent->Wait(kReopenWaitMs) == Platform::WAIT_OBJECT_0)
                return false;
        } else {
            // With no stop event the loop can only end by the database opening.
            std::this_thread::sleep_for(std::chrono::milliseconds(kReopenWaitMs));
        }
    }

    const QDateTime checked = db->GetChecked();
    // A list that is fresh enough is kept and the service is not called at all.
    if (checked.isValid() && WholeUnitsBetween(checked, Now(), 3600 * 1000) <= kFreshListHours)
        return true;

    QStringList hosts;
    bool isArray = false;
    // An answer without an array is treated as a failure, so the stored list and its Checked time
    // stay unchanged.
    if (!callServersList || !callServersList(&hosts, &isArray) || !isArray)
        return false;
    const QStringList list = ServerListFromAnswer(hosts);
    // A stop that arrives after the answer skips saving the list but still reports success.
    if (stopped())
        return true;
    if (!db->SaveServerList(list))
        return false;
    db->SetChecked();
    // The running manager takes the new list at once, so that failover can use it in this run.
    ServerManager().AdoptList(list);
    return true;
}
