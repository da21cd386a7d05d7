/*
 * Sends a UI driver request, by its "cmd" field, to a function in the kCommands table; each
 * function gets a shared CCommandContext. The context holds the request and the answer callback.
 * Answer sends at most one reply, adds "ok": true when it is missing and echoes "cmd". Fail is
 * Answer with ok false and an error text. An unknown name fails with the list of known names.
 */
#include "agent/desktop/driver/DriverCommands.h"

#include "agent/desktop/driver/DriverCommandSet.h"

#include "agent/desktop/driver/ConditionWait.h"
#include "agent/desktop/driver/WidgetQueries.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <array>

namespace Driver {

CCommandContext::CCommandContext(
    QJsonObject request, std::function<void(const QJsonObject&)> answer, std::function<QSystemTrayIcon*()> trayIcon)
    : m_request(std::move(request))
    , m_answer(std::move(answer))
    , m_trayIcon(std::move(trayIcon))
{
}

QSystemTrayIcon* CCommandContext::TrayIcon() const
{
    // The given source wins when it returns an icon; a null result falls through to the search.
    if (m_trayIcon) {
        if (QSystemTrayIcon* icon = m_trayIcon())
            return icon;
    }
    // Without a source: an icon owned by the application object or by one of its windows.
    if (auto* icon = qApp->findChild<QSystemTrayIcon*>())
        return icon;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* icon = window->findChild<QSystemTrayIcon*>())
            return icon;
    }
    return nullptr;
}

void CCommandContext::Answer(QJsonObject answer)
{
    // Later answers are dropped, so a command sends exactly one reply even if it answers again.
    if (m_answered)
        return;
    m_answered = true;
    // An answer that sets ok itself, as Fail does, keeps that value.
    if (!answer.contains(QStringLiteral("ok")))
        answer.insert(QStringLiteral("ok"), true);
    // Replaces any "cmd" the command put in its answer with the request's.
    answer.insert(QStringLiteral("cmd"), m_request.value(QStringLiteral("cmd")));
    if (m_answer)
        m_answer(answer);
}

void CCommandContext::Fail(const QString& error)
{
    Answer(QJsonObject { { "ok", false }, { "error", error } });
}

namespace {

using namespace Commands;

struct Command {
    const char* name;
    void (*run)(const Context&);
};

// CommandNames lists the commands in this order, and RunCommand scans it in the same order.
constexpr std::array kCommands {
    Command { "windows", Windows },
    Command { "wait", Wait },
    Command { "wait-window", WaitWindow },
    Command { "controls", Controls },
    Command { "click", Click },
    Command { "text", Text },
    Command { "select", Select },
    Command { "state", State },
    Command { "grab", Grab },
    Command { "grab-screen", GrabScreen },
    Command { "tray-menu", TrayMenu },
    Command { "tray-state", TrayState },
    Command { "trigger", Trigger },
    Command { "menu-trigger-by-text", TriggerByText },
};

} // namespace

QStringList CommandNames()
{
    QStringList names;
    for (const Command& command : kCommands)
        names << QString::fromLatin1(command.name);
    return names;
}

void RunCommand(const std::shared_ptr<CCommandContext>& context)
{
    const QString name = context->Request().value(QStringLiteral("cmd")).toString();
    for (const Command& command : kCommands) {
        // An exact, case-sensitive match of the request's name against the table's Latin-1 names.
        if (name == QLatin1String(command.name)) {
            command.run(context);
            return;
        }
    }
    // Example: {"cmd":"clik"} is answered with ok false and the error: unknown command "clik"
    // (known: windows, wait, …).
    context->Fail(
        QStringLiteral("unknown command \"%1\" (known: %2)").arg(name, CommandNames().join(QStringLiteral(", "))));
}

} // namespace Driver
