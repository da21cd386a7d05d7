#pragma once

// Runs Google+'s login and settings actions as the shipped programs do, against the sandbox in
// real headless Chromium (CNetworkRunner). The sandbox serves Google's three sites (accounts,
// settings, Google+) and the agent's three Google site settings point at them.
//
//   CGoogleRunner runner;
//   ASSERT_TRUE(runner.Open(GoogleTest::Seed({ GoogleTest::Account() }), &error));
//   ASSERT_TRUE(runner.StoreAccount(GoogleTest::kAccountId));
//   runner.Run({ "GoogleWhoCanInteract" }, 1);
//
// Needs a QCoreApplication and a LumiveilTest::TestEnvironment that outlive it.

#include "NetworkRunner.h"

#include "agent/policy/GoogleSettings.h"

#include <QJsonArray>
#include <QJsonObject>

namespace GoogleTest {

// The usual test account.
inline constexpr char kAccountId[] = "112233445566778899";
inline constexpr char kAccountEmail[] = "gina@example.com";
inline constexpr char kAccountPassword[] = "gina-secret-1";
inline constexpr char kAccountName[] = "Gina Example";

// A Google account of the sandbox seed: the usual one, with settings and the given keys
// ("hasProfile", "securityCheck", "hangoutCircles", "faults", an "id" of its own, ...) replaced.
QJsonObject Account(const QJsonObject& settings = {}, const QJsonObject& more = {});
// A seed with these Google accounts and no Facebook account.
QJsonObject Seed(const QJsonArray& googleAccounts, const QJsonObject& more = {});

class CGoogleRunner : public LumiveilTest::CNetworkRunner {
public:
    CGoogleRunner();

    // The agent's own Google+ settings: what the actions read into and write from.
    Settings::CGoogleSettings& settings;
};

using LumiveilTest::RunUntil;

} // namespace GoogleTest
