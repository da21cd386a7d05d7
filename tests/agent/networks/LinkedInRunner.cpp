/*
 * Builds LinkedIn's sandbox seeds and runner from the shared helpers. Account and Seed fill them
 * with the usual account and the "linkedinAccounts" list key, and the runner is given that same
 * key and account, so seeded accounts and stored ones match.
 */
#include "LinkedInRunner.h"

namespace LinkedInTest {

namespace {

// The sandbox state's list of the network's accounts.
constexpr char kAccountList[] = "linkedinAccounts";

LumiveilTest::CUsualAccount Usual()
{
    return { kAccountId, kAccountEmail, kAccountPassword, kAccountName };
}

} // namespace

QJsonObject Account(const QJsonObject& settings, const QJsonObject& more)
{
    return LumiveilTest::SeedAccount(Usual(), { { "language", "en" } }, settings, more);
}

QJsonObject Seed(const QJsonArray& linkedinAccounts, const QJsonObject& more)
{
    return LumiveilTest::NetworkSeed(QString::fromLatin1(kAccountList), linkedinAccounts, more);
}

// settings refers to the agent singleton's LinkedIn settings, so what actions read or write
// appears there directly.
CLinkedInRunner::CLinkedInRunner()
    : CNetworkRunner({ "LinkedIn", kAccountList, { "LinkedIn" }, "LinkedInLogin", Usual() })
    , settings(App::CAgent::Instance().SettingsObject().m_linkedIn)
{
}

} // namespace LinkedInTest
