/*
 * Provides the statement layer of the local databases: a replaceable clock, a per-thread abort
 * event, and a prepared-statement wrapper with a run-to-end helper. A connection's progress
 * handler and every prepare and step consult the calling thread's registered event. Each thread
 * registers its event through CLocalDB before it opens a database, so all later statements on that
 * thread are checked against the event.
 */
#include "agent/server/LocalDbEngine.h"

#include "platform/messages/Event.h"

#include <QVariant>

#include <mutex>

#include <sqlcipher/sqlite3.h>

namespace LocalDbDetail {

// --- Clock -----------------------------------------------------------------------------------

namespace {
std::mutex g_clockMutex;
// Empty means the system clock; tests install another clock through SetClock.
std::function<QDateTime()> g_clock;
} // namespace

QDateTime Now()
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    // The clock is called while the lock is held, so a test clock must not call Now or SetClock
    // itself, since std::mutex is not recursive.
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

void SetClock(std::function<QDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clock = std::move(clock);
}

qint64 WholeUnitsBetween(const QDateTime& from, const QDateTime& to, qint64 unitMs)
{
    // Adding 500 ms before truncating counts a difference that is half a second short of a unit as
    // a full unit: 3,599,600 ms in hours gives (3,599,600 + 500) / 3,600,000 = 1. Negative
    // differences truncate toward zero.
    return (from.msecsTo(to) + 500) / unitMs;
}

// --- The abort rule --------------------------------------------------------------------------

namespace {
// The flag tells "no event registered" apart from "event registered but since destroyed"; the weak
// pointer keeps the registration from holding the event alive.
struct AbortRegistration {
    bool registered = false;
    std::weak_ptr<Platform::CEvent> event;
};
// Each thread has its own registration, so one query's stop event does not abort database work on
// other threads.
thread_local AbortRegistration t_abort;
} // namespace

void RegisterAbortEvent(const std::shared_ptr<Platform::CEvent>& event)
{
    t_abort.registered = static_cast<bool>(event);
    t_abort.event = event;
}

bool AbortRequested()
{
    if (!t_abort.registered)
        return false;
    const std::shared_ptr<Platform::CEvent> event = t_abort.event.lock();
    // An event that no longer exists counts as signalled.
    return !event || event->IsSet();
}

int AbortProgressHandler(void*)
{
    // A non-zero return makes the engine interrupt the running statement.
    return AbortRequested() ? 1 : 0;
}

// --- Statements ------------------------------------------------------------------------------

CStatement::CStatement(sqlite3* db, const QByteArray& sql)
{
    if (AbortRequested()) {
        // The statement handle stays null; finalizing a null handle in the destructor does
        // nothing.
        m_rc = SQLITE_ABORT;
        return;
    }
    m_rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr);
}

CStatement::~CStatement()
{
    sqlite3_finalize(m_stmt);
}

bool CStatement::Prepared() const
{
    // sqlite3_prepare_v2 reports success with no statement for SQL that holds only whitespace or
    // comments; that case does not count as prepared.
    return m_rc == SQLITE_OK && m_stmt;
}

int CStatement::PrepareResult() const
{
    return m_rc == SQLITE_OK && !m_stmt ? SQLITE_MISUSE : m_rc;
}

int CStatement::Bind(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values[i];
        int rc;
        if (value.isNull()) {
            // Placeholders are numbered from 1, so value i binds placeholder i + 1.
            rc = sqlite3_bind_null(m_stmt, i + 1);
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
            rc = sqlite3_bind_int64(m_stmt, i + 1, value.toLongLong());
        } else {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes the engine copy the text, because the buffer is freed at the
            // end of the iteration.
            rc = sqlite3_bind_text(m_stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

int CStatement::Step()
{
    if (AbortRequested())
        return SQLITE_ABORT;
    return sqlite3_step(m_stmt);
}

QString CStatement::Text(int column) const
{
    // A NULL column gives a null QString, which tells it apart from an empty text.
    if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
        return QString();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // The byte count is read after the text pointer, because fetching the text may convert the
    // value; the count then describes the converted text.
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

qint64 CStatement::Integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

int RunToEnd(sqlite3* db, const QByteArray& sql, const QVariantList& values)
{
    CStatement statement(db, sql);
    if (!statement.Prepared())
        return statement.PrepareResult();
    int rc = statement.Bind(values);
    if (rc != SQLITE_OK)
        return rc;
    // Rows are stepped through and discarded until the statement ends or fails.
    while ((rc = statement.Step()) == SQLITE_ROW) { }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

QVariantList ToVariants(const QStringList& texts)
{
    QVariantList values;
    for (const QString& text : texts)
        values.append(text.isNull() ? QVariant() : QVariant(text));
    return values;
}

} // namespace LocalDbDetail
