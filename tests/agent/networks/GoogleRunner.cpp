/*
 * Builds Google+ sandbox seeds from the usual test account, and sets up the network runner with
 * Google+'s account list, its three sites and its login action.
 */
#include "GoogleRunner.h"

namespace GoogleTest {

namespace {

// The sandbox state's list of the network's accounts.
constexpr char kAccountList[] = "googleAccounts";

LumiveilTest::CUsualAccount Usual()
{
    return { kAccountId, kAccountEmail, kAccountPassword, kAccountName };
}

} // namespace

QJsonObject Account(const QJsonObject& settings, const QJsonObject& more)
{
    // The usual account with "language" set to "en", plus the given settings and extra keys.
    return LumiveilTest::SeedAccount(Usual(), { { "language", "en" } }, settings, more);
}

QJsonObject Seed(const QJsonArray& googleAccounts, const QJsonObject& more)
{
    return LumiveilTest::NetworkSeed(QString::fromLatin1(kAccountList), googleAccounts, more);
}

// settings refers to the agent singleton's Google settings, so tests see what the actions read and
// write.
CGoogleRunner::CGoogleRunner()
    : CNetworkRunner(
        { "Google+", kAccountList, { "Google Accounts", "Google Settings", "Google+" }, "GoogleLogin", Usual() })
    , settings(App::CAgent::Instance().SettingsObject().m_google)
{
}

} // namespace GoogleTest
