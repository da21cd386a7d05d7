#pragma once

// The small window that stands in for the notification-area icon on a desktop without a
// notification area: it says why it is there and offers the icon menu's commands as buttons,
// following the same rules as the menu.

#include "agent/desktop/TrayMenu.h"

#include "agent/editor/look/CustomDlg.h"

#include <QMap>

#include <functional>

class QLabel;
class QPushButton;

namespace Desktop {

class CCommandsWindow : public Look::CCustomDlg {
    Q_OBJECT
public:
    // The explanation shown above the buttons.
    static QString ExplanationText();

    explicit CCommandsWindow(std::function<void(unsigned)> onCommand, QWidget* parent = nullptr);

    // The icon's picture (normal, or marked for unread reports), beside the text and as the
    // window's icon.
    void SetIcon(const QIcon& icon);
    // Shows the buttons of commands (the others are hidden); each is enabled when its command
    // is and the host allows the menu.
    void Update(const QList<TrayCommand>& commands, bool menuEnabled);
    QPushButton* Button(unsigned commandId) const { return m_buttons.value(commandId); }

    // There is no other way to the commands: closing the window only minimises it.
    void reject() override;

private:
    std::function<void(unsigned)> m_onCommand;
    QLabel* m_picture = nullptr;
    QMap<unsigned, QPushButton*> m_buttons;
};

} // namespace Desktop
