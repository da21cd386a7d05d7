#pragma once

// The frame every window of the agent wears: no system frame, a one-pixel border, a caption
// strip with the product icon and title, and caption buttons (system menu, optionally
// minimize, close), on a white client area. Pressing in the strip moves the window.
//
// A window derives from it, builds its controls into Body() and calls FinishSetup() at the
// end of its constructor.

#include <QDialog>
#include <QTimer>

class QMenu;
class QVBoxLayout;

namespace Look {

class CCaptionStrip;

// Command ids of the caption buttons (the system commands they send); they are also the
// buttons' control ids.
inline constexpr int kCaptionSystemId = 61584;
inline constexpr int kCaptionMinimizeId = 61472;
inline constexpr int kCaptionCloseId = 61536;

class CCustomDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCustomDlg(QWidget* parent = nullptr, bool minimizeBox = false);
    ~CCustomDlg() override;

    // The client area below the caption strip; its layout is the subclass's.
    QWidget* Body() const { return m_body; }
    // The network whose name fills "[ORGNAME]" (empty: none).
    QString Network() const { return m_network; }
    bool HasMinimizeBox() const { return m_minimizeBox; }
    // Shows another network's name in every text that was written with "[ORGNAME]" (or shows
    // the previous network's name).
    void SetNetwork(const QString& network);

    QWidget* CaptionStrip() const;
    // The window menu: "Minimize" (only with a minimize box) and "Close"; no maximize or
    // restore. Each action's data is its system command id. The menu belongs to the window.
    QMenu* CreateSystemMenu();
    // Opens the window menu at a global position and carries out the chosen command.
    void ShowSystemMenu(const QPoint& globalPos);

protected:
    // Replaces the placeholders in every text (network fills "[ORGNAME]"), applies the
    // product's style sheet, and gives every control without an accessible name its text as
    // one. (The constructor already set the product's font and icon.)
    // Call once, at the end of the subclass's constructor.
    void FinishSetup(const QString& network);

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SystemButtonClicked();
    void SystemButtonDoubleClicked();

    QWidget* m_body = nullptr;
    CCaptionStrip* m_strip = nullptr;
    QString m_network;
    bool m_minimizeBox = false;
    bool m_settingTitle = false;
    // A click on the system button opens the menu only once it is clear that no second click
    // follows: a double-click closes the window instead, as on the system's own frames.
    QTimer m_systemMenuDelay;
};

} // namespace Look
