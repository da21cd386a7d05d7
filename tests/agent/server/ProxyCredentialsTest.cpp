// Asking for proxy credentials: at most once per process, never while another holder has the
// dialog's lock, up to three attempts, and only credentials the proxy accepts are stored. The
// dialog is scripted through its seam; the proxy is the test's own server.

#include "agent/server/ProxyCredentials.h"

#include "TestHttpServer.h"
#include "agent/server/AuthProxy.h"
#include "agent/server/NamedMutex.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <deque>

using LumiveilTest::CRecordedRequest;
using LumiveilTest::CTestHttpServer;

namespace {

// One scripted reply; ok false acts as a cancel.
struct CAnswer {
    bool ok;
    QString user;
    QString password;
};

// Answers with the next scripted answer and records what it was shown.
class CScriptedDialog : public IProxyCredentialsDialog {
public:
    explicit CScriptedDialog(std::deque<CAnswer> answers)
        : m_answers(std::move(answers))
    {
    }
    bool Ask(const QString& prompt, QString* user, QString* password) override
    {
        m_prompts.append(prompt);
        // The prompt is recorded first, and an empty script answers as a cancel.
        if (m_answers.empty())
            return false;
        const CAnswer answer = m_answers.front();
        m_answers.pop_front();
        *user = answer.user;
        *password = answer.password;
        return answer.ok;
    }
    QStringList m_prompts;

private:
    std::deque<CAnswer> m_answers;
};

class ProxyCredentialsTest : public ::testing::Test {
protected:
    ProxyCredentialsTest()
        : m_proxy([](const CRecordedRequest& request, httplib::Response& response) {
            // "bob:right" passes; anything else is refused.
            response.status = request.Header("Proxy-Authorization") == "Basic Ym9iOnJpZ2h0" ? 200 : 407;
        })
    {
    }
    void SetUp() override
    {
        Platform::RegistryResetForTesting();
        // The once-per-process flag is reset before and after each case, so every case gets its
        // one time.
        ResetProxyCredentialsAskedForTesting();
    }
    void TearDown() override
    {
        // The dialogs live on the test's stack, so the pointer is cleared before they go away.
        SetProxyCredentialsDialog(nullptr);
        ResetProxyCredentialsAskedForTesting();
        Platform::RegistryResetForTesting();
    }

    bool Ask(const QString& realm = QString())
    {
        // Targets the local proxy with Basic; a given realm appears in the prompt as 'host
        // (realm)', and no realm gives the host alone.
        return AskProxyCredentials(CAuthProxyInfo::Basic, QStringLiteral("127.0.0.1"), m_proxy.Port(), realm);
    }

    LumiveilTest::TestEnvironment m_env;
    CTestHttpServer m_proxy;
};

TEST_F(ProxyCredentialsTest, StoresTheFirstCredentialsTheProxyAccepts)
{
    CScriptedDialog dialog({ { true, QStringLiteral("bob"), QStringLiteral("wrong") },
        { true, QStringLiteral("bob"), QStringLiteral("right") },
        { true, QStringLiteral("never"), QStringLiteral("asked") } });
    SetProxyCredentialsDialog(&dialog);
    EXPECT_TRUE(Ask(QStringLiteral("corp")));
    // The first pair is refused and the second accepted, so the third is never shown.
    EXPECT_EQ(dialog.m_prompts.size(), 2);
    EXPECT_EQ(dialog.m_prompts.value(0), QStringLiteral("127.0.0.1 (corp)"));

    CAuthProxyInfo stored;
    // Only the accepted pair is saved, together with the proxy's scheme, host and port.
    ASSERT_TRUE(stored.LoadSaved());
    EXPECT_EQ(stored.scheme, CAuthProxyInfo::Basic);
    EXPECT_EQ(stored.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(stored.port, m_proxy.Port());
    EXPECT_EQ(stored.user, QStringLiteral("bob"));
    EXPECT_EQ(stored.password, QStringLiteral("right"));
}

TEST_F(ProxyCredentialsTest, GivesUpAfterThreeRejectedAttempts)
{
    CScriptedDialog dialog({ { true, QStringLiteral("a"), QStringLiteral("1") },
        { true, QStringLiteral("b"), QStringLiteral("2") }, { true, QStringLiteral("c"), QStringLiteral("3") },
        { true, QStringLiteral("bob"), QStringLiteral("right") } });
    SetProxyCredentialsDialog(&dialog);
    EXPECT_FALSE(Ask());
    // Three refusals end the asking even though the fourth reply would pass; each attempt sent one
    // request.
    EXPECT_EQ(dialog.m_prompts.size(), 3);
    EXPECT_EQ(dialog.m_prompts.value(0), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(m_proxy.Requests().size(), 3u);
    CAuthProxyInfo stored;
    EXPECT_FALSE(stored.LoadSaved());
}

TEST_F(ProxyCredentialsTest, CancelStopsAsking)
{
    CScriptedDialog dialog(
        { { false, QString(), QString() }, { true, QStringLiteral("bob"), QStringLiteral("right") } });
    SetProxyCredentialsDialog(&dialog);
    EXPECT_FALSE(Ask());
    EXPECT_EQ(dialog.m_prompts.size(), 1);
    // A cancel sends no request.
    EXPECT_TRUE(m_proxy.Requests().empty());
}

TEST_F(ProxyCredentialsTest, AsksOnlyOnceInTheLifeOfTheProcess)
{
    CScriptedDialog dialog(
        { { false, QString(), QString() }, { true, QStringLiteral("bob"), QStringLiteral("right") } });
    SetProxyCredentialsDialog(&dialog);
    EXPECT_FALSE(Ask());
    // The cancelled first Ask used up the one time, so this Ask shows no prompt.
    EXPECT_FALSE(Ask());
    EXPECT_EQ(dialog.m_prompts.size(), 1);
}

TEST_F(ProxyCredentialsTest, AFirstRequestWithoutAProxyHostUsesUpTheOneTime)
{
    CScriptedDialog dialog({ { true, QStringLiteral("bob"), QStringLiteral("right") } });
    SetProxyCredentialsDialog(&dialog);
    // Without a proxy host this fails without a prompt, yet the one time is still used up.
    EXPECT_FALSE(AskProxyCredentials(CAuthProxyInfo::Basic, QString(), 0, QString()));
    EXPECT_FALSE(Ask());
    EXPECT_TRUE(dialog.m_prompts.isEmpty());
}

TEST_F(ProxyCredentialsTest, WithoutADialogNobodyIsAsked)
{
    // With no dialog set, nothing is asked and no request is sent.
    EXPECT_FALSE(Ask());
    EXPECT_TRUE(m_proxy.Requests().empty());
}

TEST_F(ProxyCredentialsTest, ALockHeldElsewhereSkipsTheDialogWithoutUsingUpTheOneTime)
{
    CScriptedDialog dialog({ { true, QStringLiteral("bob"), QStringLiteral("right") } });
    SetProxyCredentialsDialog(&dialog);
    {
        CNoWaitNamedMutexLock other(QStringLiteral("Vantorel.AuthProxyDialog.Mutex"));
        ASSERT_TRUE(other.IsLocked());
        // While another holder has the dialog lock, Ask returns false without a prompt and without
        // using up the one time, so the Ask after the scope prompts.
        EXPECT_FALSE(Ask());
        EXPECT_TRUE(dialog.m_prompts.isEmpty());
    }
    EXPECT_TRUE(Ask());
    EXPECT_EQ(dialog.m_prompts.size(), 1);
}

TEST_F(ProxyCredentialsTest, TheLockIsFreeAgainAfterwards)
{
    CScriptedDialog dialog({ { true, QStringLiteral("bob"), QStringLiteral("right") } });
    SetProxyCredentialsDialog(&dialog);
    EXPECT_TRUE(Ask());
    CNoWaitNamedMutexLock after(QStringLiteral("Vantorel.AuthProxyDialog.Mutex"));
    // After a successful Ask the dialog lock is free, so a no-wait lock on it succeeds.
    EXPECT_TRUE(after.IsLocked());
}

} // namespace
