/*
 * Helpers shared by the desktop tests: a brief event-loop pump, a lookup of a visible top-level
 * widget by object name, and saving an account together with an empty schedule.
 */
#include "DesktopTestSupport.h"

#include "agent/accounts/Scheduling.h"
#include "agent/accounts/User.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace DesktopTest {

void Pump()
{
    // Five rounds are run so that events posted while earlier ones are handled get delivered too.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

QWidget* FindTopLevel(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName && !widget->isHidden())
            return widget;
    }
    return nullptr;
}

void SaveAccount(const QString& network, const QString& id)
{
    CUser user;
    user.m_orgName = network;
    user.m_id = id;
    user.m_userName = QStringLiteral("User ") + id;
    user.m_email = id + QStringLiteral("@example.org");
    user.m_password = QStringLiteral("secret-") + id;
    EXPECT_TRUE(user.Save());
    // No scheduled day: the scheduler tick never starts a run of its own during a test.
    Settings::CScheduling schedule;
    schedule.m_days = 0;
    EXPECT_TRUE(schedule.Save(network, id));
}

} // namespace DesktopTest
