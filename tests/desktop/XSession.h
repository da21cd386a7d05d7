#pragma once

// A private X display for one test: Xvfb on a display number it picks itself, reachable only
// with a cookie of this test (no TCP), and trayer on it as the notification area that the
// agent's icon docks into. Both are stopped when the object goes.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace DesktopTest {

class CXSession {
public:
    CXSession();
    ~CXSession();

    CXSession(const CXSession&) = delete;
    CXSession& operator=(const CXSession&) = delete;

    // The programs it needs, or the reason they are missing.
    static bool ProgramsFound(QString* missing);
    // Starts the X server and the tray; false with the reason.
    bool Start(QString* error);

    // DISPLAY and XAUTHORITY for the programs shown on this display.
    void AddTo(QProcessEnvironment* environment) const;

private:
    bool StartServer(QString* error);
    bool StartTray(QString* error);

    QTemporaryDir m_folder;
    QString m_display;
    QProcess m_server;
    QProcess m_tray;
};

} // namespace DesktopTest
