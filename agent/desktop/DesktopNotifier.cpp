/*
 * Sends notifications over D-Bus and reports clicks on them. Notify checks that the service is
 * registered and connects once to its ActionInvoked signal. It then calls the service's Notify
 * method asynchronously and keeps the id that comes back. OnActionInvoked runs the callback only
 * for the default action of that latest id.
 */
#include "agent/desktop/DesktopNotifier.h"

#include "common/Branding.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace Desktop {

namespace {

// How long the notification stays, in milliseconds (-1 would leave it to the server).
constexpr int kTimeoutMs = 10000;
// This action key is both offered in each Notify call and matched in OnActionInvoked.
const QString kDefaultAction = QStringLiteral("default");

} // namespace

CDesktopNotifier::CDesktopNotifier(std::function<void()> onActivated, const QDBusConnection& bus)
    : m_onActivated(std::move(onActivated))
    , m_bus(bus)
{
}

CDesktopNotifier::~CDesktopNotifier() = default;

bool CDesktopNotifier::ServiceAvailable() const
{
    // A disconnected bus, or one without a bus interface, counts as having no service.
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    // value() waits for the reply to the registration query; an error reply gives false.
    return m_bus.interface()->isServiceRegistered(QString::fromLatin1(kService)).value();
}

bool CDesktopNotifier::Notify(const QString& summary, const QString& body)
{
    if (!ServiceAvailable())
        return false;
    // The connect is tried again on each Notify until it succeeds; a failed connect does not stop
    // the notification from being sent.
    if (!m_connected) {
        m_connected
            = m_bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                QStringLiteral("ActionInvoked"), this, SLOT(OnActionInvoked(uint, QString)));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
        QString::fromLatin1(kInterface), QStringLiteral("Notify"));
    const QString product = ReplaceBrandPlaceholders(QStringLiteral("[PRODUCTNAME]"));
    // The arguments follow the Notify method's order: application name, a replaced id of 0 (a new
    // notification), no icon, summary, body, the actions as key and label pairs, no hints, and the
    // timeout.
    call << product << uint(0) << QString() << summary << body
         << QStringList { kDefaultAction, QStringLiteral("Click here to view details") } << QVariantMap()
         << int(kTimeoutMs);
    // This returns true as soon as the call is sent. The id arrives later, and an error reply
    // leaves m_lastId at the previous id.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isValid())
            m_lastId = reply.value();
        finished->deleteLater();
    });
    return true;
}

void CDesktopNotifier::OnActionInvoked(uint id, const QString& actionKey)
{
    // Only the latest notification responds. An id of 0 means none has been accepted yet, and a
    // click on an older notification or on another action key is ignored.
    if (id == 0 || id != m_lastId || actionKey != kDefaultAction)
        return;
    if (m_onActivated)
        m_onActivated();
}

} // namespace Desktop
