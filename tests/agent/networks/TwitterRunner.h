#pragma once

// Runs Twitter's login and privacy action as the shipped programs do, against the sandbox in
// real headless Chromium (CNetworkRunner). The agent's "Twitter" site setting points at the
// sandbox's twitter.localhost.
//
//   CTwitterRunner runner;
//   ASSERT_TRUE(runner.Open(TwitterTest::Seed({ TwitterTest::Account() }), &error));
//   ASSERT_TRUE(runner.StoreAccount(TwitterTest::kAccountId));
//   runner.Run({ "TwitterPrivacy" }, 1);
//
// Security checks are answered through the login's seam (Login::ICaptchaDlg), for instance by
// LumiveilTest::CSandboxCaptchaAnswerer, which reads the code from the sandbox.
//
// Needs a QCoreApplication and a LumiveilTest::TestEnvironment that outlive it.

#include "NetworkRunner.h"

#include "agent/policy/TwitterSettings.h"

#include <QJsonArray>
#include <QJsonObject>

namespace TwitterTest {

// The usual test account.
inline constexpr char kAccountId[] = "783214";
inline constexpr char kAccountScreenName[] = "tessa_example";
inline constexpr char kAccountEmail[] = "tessa@example.com";
inline constexpr char kAccountPassword[] = "tessa-Secret 1";
inline constexpr char kAccountName[] = "Tessa Example";

// A Twitter account of the sandbox seed: the usual one, with settings and the given keys
// ("captcha", "faults", an "id" of its own, ...) replaced.
QJsonObject Account(const QJsonObject& settings = {}, const QJsonObject& more = {});
// A seed with these Twitter accounts and no Facebook account.
QJsonObject Seed(const QJsonArray& twitterAccounts, const QJsonObject& more = {});

class CTwitterRunner : public LumiveilTest::CNetworkRunner {
public:
    CTwitterRunner();

    // The agent's own Twitter settings: what the action reads into and writes from.
    Settings::CTwitterSettings& settings;
};

using LumiveilTest::RunUntil;

} // namespace TwitterTest
