// The local database file: where it lives, the connection that opens it, its template, and the
// rules that make it again when it is missing or keeps failing to open.

#include "agent/server/LocalDb.h"

#include "agent/server/LocalDbEngine.h"
#include "agent/server/NamedMutex.h"
#include "agent/server/ServiceSettings.h"
#include "platform/paths/Paths.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>

#include <sqlcipher/sqlite3.h>

// Q_INIT_RESOURCE must be used outside of any namespace. The template lives in a static
// library, whose resource registration a linker would otherwise drop.
static void RegisterLocalDatabaseTemplates()
{
    Q_INIT_RESOURCE(localdb);
}

using namespace LocalDbDetail;

namespace {

constexpr char kServerDatabaseFile[] = "Lumiveil.db3";
constexpr char kTemplateMutex[] = "Vantorel.LocalDB.Mutex";

constexpr int kBusyTimeoutMs = 5000;
// How many virtual-machine steps the engine runs between looks at the abort event.
constexpr int kProgressSteps = 100;
// A file made from the template less than this long ago is left alone: another process has
// just made it.
constexpr qint64 kFreshFileSeconds = 120;
// Re-creation after repeated failures: more than this many failed opens...
constexpr int kFailuresBeforeRecreation = 10;
// ...the first of them more than this many whole minutes ago.
constexpr qint64 kFailureMinutes = 1;

// --- The failure counter ---------------------------------------------------------------------

// Failed opens of this process since the last success or re-creation, and the time of the
// first of them. Shared by all threads.
struct COpenFailures {
    std::mutex mutex;
    int count = 0;
    QDateTime first;
};

COpenFailures& Failures()
{
    static COpenFailures failures;
    return failures;
}

void CountFailure()
{
    COpenFailures& failures = Failures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    if (failures.count++ == 0)
        failures.first = Now();
}

void ResetFailures()
{
    COpenFailures& failures = Failures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    failures.count = 0;
    failures.first = QDateTime();
}

bool RecreationDueToFailures()
{
    COpenFailures& failures = Failures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    return failures.count > kFailuresBeforeRecreation
        && WholeUnitsBetween(failures.first, Now(), 60 * 1000) > kFailureMinutes;
}

// --- The template ----------------------------------------------------------------------------

// The template of a database type: the resource ":/localdb/<type + 1>", an empty database
// with the tables, encrypted with the built-in key. The agent carries it in this library, so
// no module has to be looked up and loaded to read it.
QByteArray LocalDatabaseTemplate(int type)
{
    static std::once_flag once;
    std::call_once(once, RegisterLocalDatabaseTemplates);
    QFile file(QStringLiteral(":/localdb/%1").arg(type + 1));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QDateTime FileCreationTime(const QString& path)
{
    const QFileInfo info(path);
    const QDateTime born = info.birthTime();
    return born.isValid() ? born : info.lastModified();
}

// Re-keys a file just written from the template (encrypted with the built-in key) to the key
// of this installation.
bool RekeyTemplateCopy(const QString& path, const QByteArray& key)
{
    const QByteArray builtInKey = DefaultServiceSettings().databaseKey;
    if (key == builtInKey)
        return true;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_key(db, builtInKey.constData(), int(builtInKey.size())) == SQLITE_OK
        && sqlite3_rekey(db, key.constData(), int(key.size())) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Makes the file from the template unless another process is doing so: a file older than the
// fresh-file time is deleted first, a younger one is left to its maker.
void CreateFromTemplate(int type, const QString& path, const QByteArray& key)
{
    CNoWaitNamedMutexLock lock(QString::fromLatin1(kTemplateMutex));
    if (!lock.IsLocked())
        return;
    if (QFileInfo::exists(path) && FileCreationTime(path).secsTo(Now()) > kFreshFileSeconds)
        QFile::remove(path);
    if (QFileInfo::exists(path))
        return;
    const QByteArray bytes = LocalDatabaseTemplate(type);
    if (bytes.isEmpty()) {
        qWarning("The local database has no template; it stays closed.");
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qWarning("The local database file could not be created: %s", qPrintable(file.errorString()));
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written || !RekeyTemplateCopy(path, key)) {
        qWarning("The local database file could not be made from its template.");
        QFile::remove(path);
    }
}

// One open attempt (steps 2 to 5 of opening). An attempt that the abort rule stopped is not
// counted: it says nothing about the file, and counting it could have a stopped thread's
// attempts destroy a good database.
bool TryOpen(CSqliteConnection& connection, const QString& path, const QByteArray& key)
{
    if (connection.Open(path, key)) {
        ResetFailures();
        return true;
    }
    if (!AbortRequested())
        CountFailure();
    return false;
}

} // namespace

bool LocalDbDetail::OpenLocalDatabase(CSqliteConnection& connection)
{
    const QString path = LocalDatabasePath(connection.Type());
    if (path.isEmpty())
        return false;
    const QByteArray key = LoadServiceSettings().databaseKey;
    if (TryOpen(connection, path, key))
        return true;
    if (AbortRequested() || (QFileInfo::exists(path) && !RecreationDueToFailures()))
        return false;
    CreateFromTemplate(connection.Type(), path, key);
    ResetFailures();
    return TryOpen(connection, path, key);
}

QString LocalDatabasePath(int type)
{
    if (type != kServerDatabase)
        return QString();
    const QString folder = Platform::VantorelDataFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + QLatin1String(kServerDatabaseFile);
}

// --- CSqliteConnection -----------------------------------------------------------------------

CSqliteConnection::CSqliteConnection(int type)
    : m_type(type)
{
}

CSqliteConnection::~CSqliteConnection()
{
    Close();
}

bool CSqliteConnection::Open(const QString& path, const QByteArray& key)
{
    Close();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_key(db, key.constData(), int(key.size()));
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        sqlite3_progress_handler(db, kProgressSteps, AbortProgressHandler, nullptr);
        // The first read that needs the key: a wrong key or a damaged file shows here.
        rc = RunToEnd(db, "SELECT Name FROM Times LIMIT 1", {});
    }
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    return true;
}

void CSqliteConnection::Close()
{
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

bool ResetDatabase(int type)
{
    const QString path = LocalDatabasePath(type);
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        qWarning("The local database file could not be deleted.");
        return false;
    }
    CreateFromTemplate(type, path, LoadServiceSettings().databaseKey);
    return QFileInfo::exists(path);
}

namespace LocalDbTesting {

void SetClock(std::function<QDateTime()> clock)
{
    LocalDbDetail::SetClock(std::move(clock));
}

int OpenFailures()
{
    COpenFailures& failures = Failures();
    std::lock_guard<std::mutex> lock(failures.mutex);
    return failures.count;
}

void ResetOpenFailures()
{
    ResetFailures();
}

} // namespace LocalDbTesting
