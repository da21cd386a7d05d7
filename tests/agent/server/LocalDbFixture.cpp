/*
 * Reads and writes the encrypted database file directly through SQLCipher, next to the code under
 * test, and sets up each case's registry, failure counter and clock. Each reader opens its own
 * keyed connection through OpenKeyed, runs one query, then finalizes and closes, so no connection
 * outlives a call. SetUp resets the registry and the open-failure count, then installs a clock
 * that returns m_now. TearDown removes the clock and resets both again, so nothing carries over to
 * the next case.
 */
#include "LocalDbFixture.h"

#include "platform/registry/Registry.h"

#include <QFile>

#include <ostream>

#include <sqlcipher/sqlite3.h>

namespace LocalDbTest {

namespace {

// A connection keyed with key that has read the schema (so a wrong key shows), or null.
sqlite3* OpenKeyed(const QString& path, const QByteArray& key)
{
    sqlite3* db = nullptr;
    // The open, the key and the schema read are chained with ||, so the first failure skips the
    // rest; the read is the step that exposes a wrong key or a file that is not a database.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK
        || sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails, so the handle is closed on every
        // failure path; closing a null handle does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Keeps SQL NULL apart from empty text: NULL gives a null QString and '' gives an empty one, and
// the row comparisons depend on that difference.
QString ColumnText(sqlite3_stmt* stmt, int column)
{
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
}

} // namespace

std::optional<std::vector<ServerRow>> ReadServers(const QString& path, const QByteArray& key)
{
    sqlite3* db = OpenKeyed(path, key);
    if (!db)
        return std::nullopt;
    std::vector<ServerRow> rows;
    sqlite3_stmt* stmt = nullptr;
    // If prepare fails, the result is an empty vector rather than nullopt, so nullopt means only
    // that the file did not open with the key.
    if (sqlite3_prepare_v2(db, "SELECT ID, Host, Changed FROM Servers ORDER BY ID", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows.push_back({ sqlite3_column_int64(stmt, 0), ColumnText(stmt, 1), ColumnText(stmt, 2) });
    }
    // Finalizing a null statement does nothing, so this runs whether or not prepare succeeded.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

std::optional<QString> ReadChecked(const QString& path, const QByteArray& key, const QString& name)
{
    sqlite3* db = OpenKeyed(path, key);
    if (!db)
        return std::nullopt;
    QString checked;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = name.toUtf8();
    if (sqlite3_prepare_v2(db, "SELECT Checked FROM Times WHERE Name = ?", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        // Only the first matching row is read; with no row, checked stays a null QString, which is
        // distinct from an empty stored text.
        if (sqlite3_step(stmt) == SQLITE_ROW)
            checked = ColumnText(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return checked;
}

bool RunSql(const QString& path, const QByteArray& key, const QString& sql)
{
    sqlite3* db = OpenKeyed(path, key);
    if (!db)
        return false;
    // sqlite3_exec runs every statement in the string, and the result is false at the first one
    // that fails.
    const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

void SetMachineString(const QString& key, const QString& name, const QString& value)
{
    Platform::CRegKey regKey;
    // ASSERT_EQ in a void helper returns only from this helper, not from the calling test.
    ASSERT_EQ(regKey.Create(Platform::HKEY_LOCAL_MACHINE, key), Platform::ERROR_SUCCESS);
    ASSERT_EQ(regKey.SetStringValue(name, value), Platform::ERROR_SUCCESS);
}

void LocalDbFixture::SetUp()
{
    Platform::RegistryResetForTesting();
    LocalDbTesting::ResetOpenFailures();
    // Whole seconds, as the tables store them.
    m_now = QDateTime::currentDateTime();
    // Drops the milliseconds so that a time stored and read back compares equal to m_now, e.g.
    // 12:00:05.734 becomes 12:00:05.
    m_now.setTime(QTime(m_now.time().hour(), m_now.time().minute(), m_now.time().second()));
    // The lambda captures this, so Advance and direct writes to m_now move the clock the code
    // under test sees.
    LocalDbTesting::SetClock([this] { return m_now; });
}

void LocalDbFixture::TearDown()
{
    // The clock is cleared first, because its lambda points into this fixture.
    LocalDbTesting::SetClock(nullptr);
    LocalDbTesting::ResetOpenFailures();
    Platform::RegistryResetForTesting();
}

} // namespace LocalDbTest

std::ostream& operator<<(std::ostream& out, const LocalDbTest::ServerRow& row)
{
    return out << row.id << "=" << row.host.toStdString() << " (" << row.changed.toStdString() << ")";
}
