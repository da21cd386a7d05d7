#pragma once

// The UI driver: lets a test program steer the agent's windows as a person would, through a
// local socket, one JSON request per line and one JSON answer per line (the commands are in
// DriverCommands.h). It is off unless the host program's environment names a socket in
// LUMIVEIL_UI_DRIVER; then the agent listens there, reachable by its own user only.

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QSystemTrayIcon;

namespace Driver {

// The environment variable that switches the driver on.
inline constexpr char kDriverVariable[] = "LUMIVEIL_UI_DRIVER";

class CUiDriver : public QObject {
    Q_OBJECT
public:
    // trayIcon tells where the program's tray icon is (may be empty: the driver looks among
    // the application's objects).
    explicit CUiDriver(std::function<QSystemTrayIcon*()> trayIcon = {}, QObject* parent = nullptr);
    ~CUiDriver() override;

    // Listens on socketPath (a socket file of mode 0600). False, with the reason, when the
    // path's folder is not the user's own or is writable by others, or the socket cannot be
    // made.
    bool Listen(const QString& socketPath, QString* error);
    QString SocketPath() const { return m_path; }

private:
    void Accept();

    std::function<QSystemTrayIcon*()> m_trayIcon;
    QLocalServer* m_server = nullptr;
    QString m_path;
};

// The agent's one hook: when LUMIVEIL_UI_DRIVER is set, a driver listens there for the rest of
// the application's life (the application object owns it). When it cannot, one sentence on
// standard error says why and the program goes on without it. Null when off or refused.
CUiDriver* StartDriverFromEnvironment(std::function<QSystemTrayIcon*()> trayIcon = {});

} // namespace Driver
