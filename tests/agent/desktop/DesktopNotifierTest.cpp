// The alert's desktop notification against a notification service on a private bus: the text
// arrives, a click on it opens the notifications list, and without a service nothing is sent.

#include "agent/desktop/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// What a desktop's notification server offers: Notify and the ActionInvoked signal.
class CFakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QString appName;
    QString summary;
    QString body;
    QStringList actions;

public slots:
    // Notify stores what the client sent and answers with id 42, the value the test later expects
    // from LastId. The unnamed arguments are the replaced id, icon, hints and timeout of the
    // freedesktop Notify call, and they are ignored.
    uint Notify(const QString& app, uint, const QString&, const QString& summaryText, const QString& bodyText,
        const QStringList& actionList, const QVariantMap&, int)
    {
        appName = app;
        summary = summaryText;
        body = bodyText;
        actions = actionList;
        return 42;
    }

signals:
    // The test emits this itself to stand in for a click: the id names the notification and the
    // key names the action.
    void ActionInvoked(uint id, const QString& actionKey);
};

// A bus daemon of the test's own, ended with the test.
class CPrivateBus {
public:
    // With --print-address the daemon writes its bus address as its first output line. If it does
    // not start, or prints nothing within 5 s each, address stays empty and the test's first
    // assertion fails.
    CPrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address") });
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    // Both named connections are dropped before the daemon is killed. The names must match the
    // ones the test passes to connectToBus.
    ~CPrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("notifier-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("notifier-server"));
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    QString address;

private:
    QProcess m_daemon;
};

TEST(DesktopNotifierTest, TheNotificationCarriesTheTextAndItsClickOpensTheList)
{
    CPrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon started";
    // The client and server use separate connections, so the notifier's calls and the signals go
    // through the daemon.
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("notifier-client"));
    QDBusConnection server = QDBusConnection::connectToBus(bus.address, QStringLiteral("notifier-server"));
    ASSERT_TRUE(client.isConnected() && server.isConnected());

    int activated = 0;
    Desktop::CDesktopNotifier notifier([&] { ++activated; }, client);
    // No object or service is registered yet, so the service name has no owner on the bus.
    EXPECT_FALSE(notifier.ServiceAvailable());
    EXPECT_FALSE(notifier.Notify(QStringLiteral("Lumiveil"), QStringLiteral("text"))) << "no service runs";

    CFakeNotificationServer fake;
    ASSERT_TRUE(server.registerObject(QString::fromLatin1(Desktop::CDesktopNotifier::kPath), &fake,
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(server.registerService(QString::fromLatin1(Desktop::CDesktopNotifier::kService)));
    EXPECT_TRUE(notifier.ServiceAvailable());

    ASSERT_TRUE(notifier.Notify(QStringLiteral("Lumiveil"), QStringLiteral("Lumiveil detected many changes")));
    // Notify has already returned true, but the id comes back through the event loop, so this
    // check retries for up to 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(notifier.LastId(), 42u, 5000);
    EXPECT_EQ(fake.appName, QStringLiteral("Lumiveil"));
    EXPECT_EQ(fake.summary, QStringLiteral("Lumiveil"));
    EXPECT_EQ(fake.body, QStringLiteral("Lumiveil detected many changes"));
    EXPECT_TRUE(fake.actions.contains(QStringLiteral("default")));

    // Another notification's click, and another action of ours, open nothing.
    emit fake.ActionInvoked(7, QStringLiteral("default"));
    // Only the third signal matches both id 42 and the "default" key.
    emit fake.ActionInvoked(42, QStringLiteral("other"));
    emit fake.ActionInvoked(42, QStringLiteral("default"));
    QTRY_COMPARE_WITH_TIMEOUT(activated, 1, 5000);
    // After the count reaches 1, the extra 100 ms gives late deliveries time to arrive, so a wrong
    // second activation would still be counted.
    QTest::qWait(100);
    EXPECT_EQ(activated, 1);
}

} // namespace

#include "DesktopNotifierTest.moc"
