#include "agent/server/ServerManager.h"

#include "agent/server/LocalDb.h"
#include "agent/server/ServiceSettings.h"
#include "platform/registry/Registry.h"

#include <QUrl>

namespace {

constexpr char16_t kVantorelKey[] = u"Software\\Vantorel";
constexpr Platform::DWORD kMaxHostChars = 256;
// Minutes after the last change of the list before the primary host is taken back into use.
constexpr qint64 kReturnToPrimaryMinutes = 30;
// The list has a primary, a host in use and a failover order only from this many entries on.
constexpr int kFailoverListSize = 3;

} // namespace

QString ConstantServerHost()
{
    Platform::CRegKey key;
    if (key.Open(Platform::HKEY_LOCAL_MACHINE, QString::fromUtf16(kVantorelKey),
            Platform::KEY_READ | Platform::KEY_WOW64_64KEY)
        != Platform::ERROR_SUCCESS)
        return QString();
    QString host;
    if (key.QueryStringValue(QStringLiteral("ConstantServerHost"), &host, kMaxHostChars) != Platform::ERROR_SUCCESS)
        return QString();
    return host.trimmed();
}

QString WithHost(const QString& address, const QString& host)
{
    if (host.isEmpty())
        return address;
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return address;
    url.setHost(host, QUrl::StrictMode);
    if (!url.isValid())
        return address;
    return url.toString();
}

CServerManager::CServerManager(int databaseType, const QString& defaultHost, Clock clock)
    : m_databaseType(databaseType)
    , m_defaultHost(defaultHost)
    , m_clock(std::move(clock))
{
}

CServerManager::~CServerManager() = default;

QDateTime CServerManager::Now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString CServerManager::GetServiceHost(const std::shared_ptr<Platform::CEvent>& stopEvent)
{
    const QString constant = ConstantServerHost();
    if (!constant.isEmpty())
        return constant;

    std::lock_guard<std::mutex> lock(m_mutex);
    LoadListLocked(stopEvent);
    if (m_list.size() >= kFailoverListSize && m_list[0] != m_list[1]) {
        // A list that never changed in this run or the table has no time: take the primary back.
        const bool due
            = !m_lastChange.isValid() || (m_lastChange.msecsTo(Now()) + 500) / (60 * 1000) > kReturnToPrimaryMinutes;
        if (due)
            ReturnToPrimaryLocked(stopEvent);
    }
    if (m_list.size() >= kFailoverListSize)
        return m_list[1];
    if (!m_list.isEmpty())
        return m_list[0];
    return m_defaultHost;
}

QString CServerManager::Failover(const QString& failedHost, const std::shared_ptr<Platform::CEvent>& stopEvent)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        LoadListLocked(stopEvent);
        if (m_list.size() >= kFailoverListSize && m_list[1] == failedHost) {
            m_list.append(m_list.takeAt(1));
            if (SaveListLocked(stopEvent))
                m_lastChange = Now();
        }
    }
    return GetServiceHost(stopEvent);
}

// Entries 0 and 1 both name the primary again; the primary's old place in the failover order
// is given up. Nothing changes when the primary is not in the failover order.
void CServerManager::ReturnToPrimaryLocked(const std::shared_ptr<Platform::CEvent>& stopEvent)
{
    for (int i = 2; i < m_list.size(); ++i) {
        if (m_list[i] == m_list[0]) {
            m_list.removeAt(i);
            m_list.prepend(m_list[0]);
            if (SaveListLocked(stopEvent))
                m_lastChange = Now();
            return;
        }
    }
}

bool CServerManager::SaveListLocked(const std::shared_ptr<Platform::CEvent>& stopEvent)
{
    // Only the server database has a file; a manager of another type keeps its list in memory.
    if (m_databaseType != kServerDatabase)
        return false;
    CServerDB db(stopEvent);
    return db.SaveServerList(m_list);
}

void CServerManager::LoadListLocked(const std::shared_ptr<Platform::CEvent>& stopEvent)
{
    if (m_loaded)
        return;
    // One attempt per run: a database that does not open leaves the list empty, as the
    // configured or default host then serves.
    m_loaded = true;
    if (m_databaseType != kServerDatabase)
        return;
    CServerDB db(stopEvent);
    QStringList list;
    QDateTime changed;
    if (db.LoadServerList(&list, &changed)) {
        m_list = list;
        m_lastChange = changed;
    }
}

bool CServerManager::LoadList(const std::shared_ptr<Platform::CEvent>& stopEvent)
{
    if (m_databaseType != kServerDatabase)
        return false;
    CServerDB db(stopEvent);
    QStringList list;
    QDateTime changed;
    if (!db.LoadServerList(&list, &changed))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loaded = true;
    m_list = list;
    m_lastChange = changed;
    return true;
}

void CServerManager::AdoptList(const QStringList& list)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loaded = true;
    m_list = list;
    m_lastChange = Now();
}

void CServerManager::SetList(const QStringList& list, const QDateTime& lastChange)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loaded = true;
    m_list = list;
    m_lastChange = lastChange;
}

QStringList CServerManager::List() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_list;
}

QDateTime CServerManager::LastChange() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastChange;
}

CServerManager& ServerManager()
{
    static CServerManager manager(kServerDatabase, LoadServiceSettings().defaultHost);
    return manager;
}
