/*
 * Builds the Twitter accounts and seed for the sandbox from the usual test account, and sets up a
 * CNetworkRunner for the network with its account list and its TwitterLogin program, signed in as
 * that account.
 */
#include "TwitterRunner.h"

namespace TwitterTest {

namespace {

// The sandbox state's list of the network's accounts.
constexpr char kAccountList[] = "twitterAccounts";

LumiveilTest::CUsualAccount Usual()
{
    return { kAccountId, kAccountEmail, kAccountPassword, kAccountName };
}

} // namespace

QJsonObject Account(const QJsonObject& settings, const QJsonObject& more)
{
    // Usual() supplies the id, e-mail, password and name; the screen name is passed as an extra
    // key, and settings and more are passed on to SeedAccount.
    return LumiveilTest::SeedAccount(
        Usual(), { { "screenName", QString::fromLatin1(kAccountScreenName) } }, settings, more);
}

QJsonObject Seed(const QJsonArray& twitterAccounts, const QJsonObject& more)
{
    return LumiveilTest::NetworkSeed(QString::fromLatin1(kAccountList), twitterAccounts, more);
}

CTwitterRunner::CTwitterRunner()
    : CNetworkRunner({ "Twitter", kAccountList, { "Twitter" }, "TwitterLogin", Usual() })
    , settings(App::CAgent::Instance().SettingsObject().m_twitter)
{
}

} // namespace TwitterTest
