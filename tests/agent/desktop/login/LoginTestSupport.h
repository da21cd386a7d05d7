#pragma once

// What the login windows' tests share: a private account store per test, accounts saved the
// way a successful login saves them, and answering a window that a call opens with exec().

#include "agent/accounts/User.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace LoginTest {

// One fresh registry (and XDG folders) per test case.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    LumiveilTest::TestEnvironment m_env;
};

inline void SaveAccount(const QString& network, const QString& id, const QString& userName, const QString& email)
{
    CUser user;
    user.m_orgName = network;
    user.m_id = id;
    user.m_userName = userName;
    user.m_email = email;
    user.m_password = QStringLiteral("secret-") + id;
    ASSERT_TRUE(user.Save());
}

// Account keys without a record: they count toward a network's limit but do not load.
inline void CreateEmptyAccountKeys(const QString& network, int count)
{
    Platform::CRegKey users;
    ASSERT_EQ(users.Create(Platform::HKEY_CURRENT_USER, UserKeys::UsersKey(network)), Platform::ERROR_SUCCESS);
    for (int i = 0; i < count; ++i) {
        Platform::CRegKey key;
        ASSERT_EQ(key.Create(users, QStringLiteral("empty%1").arg(i)), Platform::ERROR_SUCCESS);
    }
}

// Runs answer on the modal window that the next call opens with exec(), once its event loop
// runs. The window must close itself through answer, or the call does not return.
inline void AnswerNextModal(std::function<void(QWidget*)> answer)
{
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr) << "no modal window is open";
        answer(modal);
    });
}

} // namespace LoginTest
