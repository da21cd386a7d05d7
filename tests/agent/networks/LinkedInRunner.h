#pragma once

// Runs LinkedIn's login and settings actions as the shipped programs do, against the sandbox in
// real headless Chromium (CNetworkRunner). The agent's "LinkedIn" site setting points at the
// sandbox's linkedin.localhost.
//
//   CLinkedInRunner runner;
//   ASSERT_TRUE(runner.Open(LinkedInTest::Seed({ LinkedInTest::Account() }), &error));
//   ASSERT_TRUE(runner.StoreAccount(LinkedInTest::kAccountId));
//   runner.Run({ "LinkedInSecurity" }, 1);
//
// Security checks are answered through the login's seam (Login::ICaptchaDlg), for instance by
// LumiveilTest::CSandboxCaptchaAnswerer, which reads the code from the sandbox's admin endpoint.
//
// Needs a QCoreApplication and a LumiveilTest::TestEnvironment that outlive it.

#include "NetworkRunner.h"

#include "agent/policy/LinkedInSettings.h"

#include <QJsonArray>
#include <QJsonObject>

namespace LinkedInTest {

// The usual test account.
inline constexpr char kAccountId[] = "20012345";
inline constexpr char kAccountEmail[] = "lina@example.com";
inline constexpr char kAccountPassword[] = "lina-secret-1";
inline constexpr char kAccountName[] = "Lina Example";

// A LinkedIn account of the sandbox seed: the usual one, with settings and the given keys
// ("captcha", "faults", an "id" of its own, ...) replaced.
QJsonObject Account(const QJsonObject& settings = {}, const QJsonObject& more = {});
// A seed with these LinkedIn accounts and no Facebook account.
QJsonObject Seed(const QJsonArray& linkedinAccounts, const QJsonObject& more = {});

class CLinkedInRunner : public LumiveilTest::CNetworkRunner {
public:
    CLinkedInRunner();

    // The agent's own LinkedIn settings: what the actions read into and write from.
    Settings::CLinkedInSettings& settings;
};

using LumiveilTest::RunUntil;

} // namespace LinkedInTest
