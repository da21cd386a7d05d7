#pragma once

// Which host of the maker's service the agent talks to.
//
// The list holds the hosts the service publishes: entry 0 is the primary host, entry 1 the host
// in use, the others the failover order. A host that fails moves to the end of the list; thirty
// minutes after the last change the primary is taken back into use. A host set as the REG_SZ
// value "ConstantServerHost" under HKLM Software\Vantorel (trimmed, non-empty) overrides the
// list; with no list the default service host is used.
//
// The list is read from the Servers table of the local server database the first time it is
// needed, so that failover and the return to the primary also work in a run that has not
// refreshed the list yet; a refresh hands its new list over (AdoptList).

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace Platform {
class CEvent;
}

class CServerManager {
public:
    using Clock = std::function<QDateTime()>;

    // databaseType is the local database of the list (kServerDatabase); a null clock is the
    // system clock (local time).
    CServerManager(int databaseType, const QString& defaultHost, Clock clock = {});
    virtual ~CServerManager();

    CServerManager(const CServerManager&) = delete;
    CServerManager& operator=(const CServerManager&) = delete;

    // The host to talk to now. stopEvent (may be null) aborts the database work the call may do.
    QString GetServiceHost(const std::shared_ptr<Platform::CEvent>& stopEvent);
    // failedHost did not answer: when it is the host in use, it goes to the end of the list.
    // Returns the host to try next.
    QString Failover(const QString& failedHost, const std::shared_ptr<Platform::CEvent>& stopEvent);

    // Replaces the list in memory (no database work), as a refresh that saved it does; the
    // time of last change becomes now.
    void AdoptList(const QStringList& list);
    // Replaces the list and its time of last change in memory (tests).
    void SetList(const QStringList& list, const QDateTime& lastChange);
    // Reads the list from the server database now; false when the database did not open.
    bool LoadList(const std::shared_ptr<Platform::CEvent>& stopEvent);

    QStringList List() const;
    QDateTime LastChange() const;
    QString DefaultHost() const { return m_defaultHost; }

private:
    QDateTime Now() const;
    void LoadListLocked(const std::shared_ptr<Platform::CEvent>& stopEvent);
    void ReturnToPrimaryLocked(const std::shared_ptr<Platform::CEvent>& stopEvent);
    bool SaveListLocked(const std::shared_ptr<Platform::CEvent>& stopEvent);

    mutable std::mutex m_mutex;
    QStringList m_list;
    QDateTime m_lastChange;
    bool m_loaded = false;
    const int m_databaseType;
    const QString m_defaultHost;
    const Clock m_clock;
};

// The process-wide manager: the server database, the default host of LoadServiceSettings().
// Made on first use.
CServerManager& ServerManager();

// The address with its host part replaced (scheme, port, path and query stay). An empty host
// or an address that does not parse leaves the address unchanged.
QString WithHost(const QString& address, const QString& host);

// The trimmed "ConstantServerHost" of HKLM Software\Vantorel; empty when missing or blank.
QString ConstantServerHost();
