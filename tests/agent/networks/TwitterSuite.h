#pragma once

// The one sandbox, stored account and environment that every Twitter browser test of the
// program shares (one test suite across TwitterLoginTest.cpp and TwitterPrivacyTest.cpp, run in
// one process): the browser, its sign-in and the sandbox start once. Each test puts the
// accounts it needs on the server first.

#include "QtPrinters.h"
#include "RunnerSuite.h"
#include "TwitterRunner.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

namespace TwitterTest {

inline const QString kNetwork = QStringLiteral("Twitter");
inline const QString kTessaId = QString::fromLatin1(kAccountId);
inline const QString kTessaEmail = QString::fromLatin1(kAccountEmail);
inline const QString kTessaPassword = QString::fromLatin1(kAccountPassword);

// Another account, one without a full name (its screen name names it) and one whose next
// sign-in Twitter checks with an image.
inline const QString kOwenId = QStringLiteral("99001");
inline const QString kOwenEmail = QStringLiteral("owen@example.com");
inline const QString kNinaId = QStringLiteral("99003");
inline const QString kNinaEmail = QStringLiteral("nina@example.com");
inline const QString kCaraId = QStringLiteral("99002");
inline const QString kCaraEmail = QStringLiteral("cara@example.com");
// An account the agent has not stored: added as a new one.
inline const QString kAdaId = QStringLiteral("99004");
inline const QString kAdaEmail = QStringLiteral("ada@example.com");

// A server account beside the usual one (same password), with more keys replaced.
inline QJsonObject OtherAccount(const QString& id, const QString& screenName, const QString& email, const QString& name,
    const QJsonObject& more = {})
{
    QJsonObject account = Account({}, more);
    account.insert(QStringLiteral("id"), id);
    account.insert(QStringLiteral("screenName"), screenName);
    account.insert(QStringLiteral("email"), email);
    account.insert(QStringLiteral("name"), name);
    return account;
}

class TwitterBrowser : public LumiveilTest::CRunnerSuite<CTwitterRunner> {
protected:
    static void SetUpTestSuite()
    {
        const QJsonArray accounts {
            Account(),
            OtherAccount(kOwenId, QStringLiteral("owen_other"), kOwenEmail, QStringLiteral("Owen Other")),
            OtherAccount(kNinaId, QStringLiteral("nameless_nina"), kNinaEmail, QString()),
            OtherAccount(kCaraId, QStringLiteral("cara_checked"), kCaraEmail, QStringLiteral("Cara Checked"),
                { { "captcha", true } }),
            OtherAccount(kAdaId, QStringLiteral("ada_new"), kAdaEmail, QStringLiteral("Ada New")),
        };
        OpenSuite(Seed(accounts), kTessaId);
    }
};

// The suite's runner, for the tests' helpers.
inline CTwitterRunner& Runner()
{
    return *TwitterBrowser::runner;
}

} // namespace TwitterTest
