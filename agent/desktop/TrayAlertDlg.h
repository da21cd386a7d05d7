#pragma once

// CTrayAlertDlg: the small borderless window near the notification area that says a scan found
// many changes. It is made once, hidden; the run controller counts every finished job into it
// and asks it after the last job whether to show itself (CAlertCounters). Its close button
// hides it and starts the counting again; its link opens the notifications list.

#include "agent/desktop/AlertCounters.h"

#include <QDialog>
#include <QRect>

#include <functional>

namespace Look {
class CCustomBitmapButton;
class CCustomLink;
} // namespace Look

namespace Desktop {

class CTrayAlertDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 249;
    static constexpr int kIdClose = 1268;
    static constexpr int kIdTitle = 1160;
    static constexpr int kIdText = 1161;
    static constexpr int kIdLink = 1270;
    // The close button's distance from the top and right edges.
    static constexpr int kCloseMargin = 5;

    // The alert's texts, placeholders filled.
    static QString TitleText();
    static QString MessageText();
    static QString LinkText();

    // checkAdministrator: whether the person may go on (the administrator password, where one
    // is set); null lets everybody. openNotifications: opens the notifications list, after the
    // window has hidden. trayGeometry: where the icon is on the screen, when the desktop says
    // (an empty rectangle otherwise). shown: told each time ShowIfNeeded shows the window (the
    // desktop notification goes out with it).
    CTrayAlertDlg(std::function<bool()> checkAdministrator, std::function<void()> openNotifications,
        std::function<QRect()> trayGeometry, std::function<void()> shown = {}, QWidget* parent = nullptr);
    ~CTrayAlertDlg() override;

    // After each finished job, with the violations it found.
    void CountJob(int violations);
    // After the last job: shows the window when the counters say so. True when shown.
    bool ShowIfNeeded();
    const CAlertCounters& Counters() const { return m_counters; }

    // Where the window goes for a tray at trayGeometry on a screen whose work area is
    // workArea: in the work area's corner nearest to the icon, or its bottom-right corner when
    // the tray's place is unknown (an empty rectangle).
    static QPoint PlaceFor(const QSize& size, const QRect& workArea, const QRect& trayGeometry);

    // The close button: the counters start again and the window hides.
    void CloseAlert();
    // The link: when the administrator check passes, the window hides and the notifications
    // list opens.
    void OpenLink();

private:
    void MoveToCorner();

    std::function<bool()> m_checkAdministrator;
    std::function<void()> m_openNotifications;
    std::function<QRect()> m_trayGeometry;
    std::function<void()> m_shown;
    CAlertCounters m_counters;
    Look::CCustomBitmapButton* m_close = nullptr;
    Look::CCustomLink* m_link = nullptr;
};

} // namespace Desktop
