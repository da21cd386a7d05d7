/*
 * Tests how the service takes an update notice that the agent left in the user's product key. The
 * helpers write UpdateVersion and UpdateURL, or the Active DWORD, through CWriteableHKCU.
 * NoticeLeft checks whether either notice value remains. The service functions are called with the
 * current user's SID. TakeUpdateNotice returns the version and URL only for a version newer than
 * the installed one, and deletes the notice in every case. IsAgentActive reports whether Active is
 * non-zero.
 */
#include "service/UpdateNotice.h"

#include "common/ProfileKeys.h"
#include "common/WriteableHKCU.h"
#include "tests/support/TestEnvironment.h"

#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

namespace {

using Platform::CRegKey;

// The agent's side writes through the same writable root it uses in the product; the
// service's side reads the same user's hive through HKEY_USERS and its SID.
class UpdateNoticeTest : public testing::Test {
protected:
    void WriteNotice(const QString& version, const QString& url)
    {
        CWriteableHKCU root;
        CRegKey key;
        ASSERT_EQ(key.Create(root.Get(), ProfileKeys::ProductKey()), Platform::ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue(QStringLiteral("UpdateVersion"), version), Platform::ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue(QStringLiteral("UpdateURL"), url), Platform::ERROR_SUCCESS);
    }

    void SetActive(Platform::DWORD active)
    {
        CWriteableHKCU root;
        CRegKey key;
        ASSERT_EQ(key.Create(root.Get(), ProfileKeys::ProductKey()), Platform::ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(QStringLiteral("Active"), active), Platform::ERROR_SUCCESS);
    }

    // True if either value still exists. A key that cannot be opened counts as no notice, and
    // passing nullptr to QueryStringValue only tests whether the value exists.
    bool NoticeLeft()
    {
        CWriteableHKCU root;
        CRegKey key;
        if (key.Open(root.Get(), ProfileKeys::ProductKey(), Platform::KEY_READ) != Platform::ERROR_SUCCESS)
            return false;
        return key.QueryStringValue(QStringLiteral("UpdateVersion"), nullptr) == Platform::ERROR_SUCCESS
            || key.QueryStringValue(QStringLiteral("UpdateURL"), nullptr) == Platform::ERROR_SUCCESS;
    }

    LumiveilTest::TestEnvironment m_environment;
    const QString m_sid = Platform::CurrentUserSid();
    // The URL text itself does not matter. It only has to come back unchanged when the notice is
    // taken.
    const QString m_url = QStringLiteral("https://ws.vantorel.localhost/update/lumiveil_1.0.0.187_amd64.deb");
};

TEST_F(UpdateNoticeTest, ANewerVersionIsTakenAndEveryNoticeIsDeleted)
{
    struct Case {
        const char* version;
        bool wanted;
    } cases[] = {
        { "1.0.0.187", true },
        { "1, 0, 0, 200", true },
        { "1.0.0.186", false },
        { "1.0.186", false },
        { "1.0.0.0186", false },
        { "not a version", false },
    };
    for (const Case& c : cases) {
        WriteNotice(QString::fromUtf8(c.version), m_url);
        const Service::UpdateNotice notice = Service::TakeUpdateNotice(m_sid, QStringLiteral("1.0.0.186"));
        EXPECT_EQ(!notice.version.isEmpty(), c.wanted) << c.version;
        EXPECT_EQ(notice.url, c.wanted ? m_url : QString()) << c.version;
        EXPECT_FALSE(NoticeLeft()) << c.version;
    }
}

TEST_F(UpdateNoticeTest, NoUserOrNoKeyGivesNoNoticeAndAnIdleAgent)
{
    // An empty SID gives neither a notice nor an active agent. So does a real SID whose key holds
    // no notice and no Active value.
    EXPECT_TRUE(Service::TakeUpdateNotice(QString(), QStringLiteral("1.0.0.186")).version.isEmpty());
    EXPECT_TRUE(Service::TakeUpdateNotice(m_sid, QStringLiteral("1.0.0.186")).version.isEmpty());
    EXPECT_FALSE(Service::IsAgentActive(QString()));
    EXPECT_FALSE(Service::IsAgentActive(m_sid));
}

TEST_F(UpdateNoticeTest, TheAgentIsBusyWhileActiveIsNonZero)
{
    SetActive(1);
    EXPECT_TRUE(Service::IsAgentActive(m_sid));
    SetActive(0);
    EXPECT_FALSE(Service::IsAgentActive(m_sid));
}

} // namespace
