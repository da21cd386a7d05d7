// The icon's menu follows the command rules: which items, in which order, which are enabled.

#include "agent/desktop/TrayMenu.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using App::CommandState;

struct MenuCase {
    const char* label;
    bool engineIdle;
    bool unattended;
    bool debug;
    bool modal;
    // "id" enabled, "id-" disabled, in menu order.
    QStringList expected;
};

QStringList Describe(const QList<Desktop::TrayCommand>& commands)
{
    QStringList items;
    for (const Desktop::TrayCommand& command : commands)
        items << QString::number(command.id) + (command.enabled ? QString() : QStringLiteral("-"));
    return items;
}

TEST(TrayMenuTest, ItemsFollowReadinessDebugModeAndOpenModalWindow)
{
    const MenuCase cases[] = {
        { "ready", true, false, false, false, { "33003", "33002" } },
        { "ready, modal open", true, false, false, true, { "33003-", "33002-" } },
        { "ready, debug", true, false, true, false, { "33003", "33002", "33004", "32780" } },
        { "ready, debug, modal open", true, false, true, true, { "33003-", "33002-", "33004-", "32780" } },
        { "engine busy", false, false, false, false, { "33005" } },
        { "engine busy, modal open", false, false, false, true, { "33005-" } },
        { "unattended job, debug", true, true, true, false, { "33005", "32780" } },
        { "unattended job, debug, modal open", true, true, true, true, { "33005-", "32780" } },
    };
    for (const MenuCase& c : cases) {
        CommandState state;
        state.engineIdle = c.engineIdle;
        state.unattendedJob = c.unattended;
        state.debugMode = c.debug;
        state.modalWindowOpen = c.modal;
        EXPECT_EQ(Describe(Desktop::TrayMenuCommands(state, QStringLiteral("Facebook"))), c.expected) << c.label;
    }
}

TEST(TrayMenuTest, ActionsCarryTheCommandIdAndReportTheChoice)
{
    CommandState state;
    state.debugMode = true;
    QMenu menu;
    QList<unsigned> chosen;
    Desktop::FillTrayMenu(&menu, Desktop::TrayMenuCommands(state, QString()), [&](unsigned id) { chosen << id; });

    QStringList names;
    QStringList texts;
    for (QAction* action : menu.actions()) {
        names << action->objectName();
        texts << action->text();
    }
    EXPECT_EQ(names, QStringList({ "c33003", "c33002", "c33004", "c32780" }));
    EXPECT_EQ(texts, QStringList({ "Settings...", "Notifications...", "Scan Now (Debug Mode)", "Exit (Debug Mode)" }));

    menu.findChild<QAction*>(QStringLiteral("c33004"))->trigger();
    menu.findChild<QAction*>(QStringLiteral("c32780"))->trigger();
    EXPECT_EQ(chosen, QList<unsigned>({ 33004u, 32780u }));
}

} // namespace
