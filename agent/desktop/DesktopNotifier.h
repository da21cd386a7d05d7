#pragma once

// The alert's text as a freedesktop desktop notification (org.freedesktop.Notifications on the
// session bus), for desktops that hide tray icons. Sent only where a notification service
// runs; clicking the notification (its default action) opens the notifications list.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace Desktop {

class CDesktopNotifier final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";

    // onActivated: what a click on the notification does. bus: where the service is looked
    // for (the session bus; tests give a bus of their own).
    explicit CDesktopNotifier(
        std::function<void()> onActivated, const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~CDesktopNotifier() override;

    // Whether a notification service runs on the bus.
    bool ServiceAvailable() const;
    // Sends the notification; false when no service runs or the call could not be made. The
    // answer (the notification's id) comes back later.
    bool Notify(const QString& summary, const QString& body);
    // The id of the last notification the service accepted (0: none yet).
    uint LastId() const { return m_lastId; }

private slots:
    void OnActionInvoked(uint id, const QString& actionKey);

private:
    std::function<void()> m_onActivated;
    QDBusConnection m_bus;
    uint m_lastId = 0;
    bool m_connected = false;
};

} // namespace Desktop
