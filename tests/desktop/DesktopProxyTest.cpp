// The desktop program behind a company's proxy: the maker's service (the sandbox's) answers only
// requests that come through the sandbox's proxy, and the program knows that proxy only from
// its environment (http_proxy). Five seconds after the program starts, its check-in goes out
// directly and is refused, goes through the system's proxy and meets 407; the person is asked
// for the proxy's credentials in the credentials dialog, types a wrong password first (the
// proxy refuses it, the dialog comes back) and then the right one. The check-in then reaches the
// service through the proxy, and the credentials are stored for the agent's next calls.
//
// The dialog is saved as a picture in <build>/screenshots/desktop-e2e/ (p-NN-*.png).

#include "DesktopFixture.h"

#include "agent/server/AuthProxy.h"

#include "platform/registry/Registry.h"
#include "support/RunUntil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using namespace DesktopTest;

constexpr char kProxyDialog[] = "dialog1001";
constexpr int kProxyUserId = 201;
constexpr int kProxyPasswordId = 202;
constexpr int kProxyPromptId = 203;
constexpr char kProxyUser[] = "office.worker";
constexpr char kProxyPassword[] = "gate-pass-42";
constexpr char kProxyRealm[] = "Head Office";

QJsonObject AdminJson(const SandboxTest::SandboxProcess& sandbox, const char* path)
{
    const auto result = sandbox.adminClient()->Get(path);
    return result && result->status == 200 ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object()
                                           : QJsonObject();
}

// The entries of a record list of the service ("received" or "rejected") for one operation.
QJsonArray Calls(const SandboxTest::SandboxProcess& sandbox, const char* list, const QString& operation)
{
    QJsonArray calls;
    for (const QJsonValue& entry : AdminJson(sandbox, "/__sandbox/service/received").value(list).toArray()) {
        if (entry.toObject().value("operation").toString() == operation)
            calls.append(entry);
    }
    return calls;
}

// Whether the proxy has seen the credentials check (GET of the default host) with credentials
// judged "wrong" or "right".
bool ProxySawCheck(const SandboxTest::SandboxProcess& sandbox, const QString& credentials)
{
    for (const QJsonValue& entry : AdminJson(sandbox, "/__sandbox/proxy").value("log").toArray()) {
        const QJsonObject line = entry.toObject();
        if (line.value("method").toString() == QLatin1String("GET")
            && line.value("target").toString().startsWith(QLatin1String("http://ws.vantorel.localhost"))
            && line.value("credentials").toString() == credentials)
            return true;
    }
    return false;
}

class DesktopProxyCredentials : public DesktopEndToEnd {
protected:
    QJsonObject SandboxSeed() const override
    {
        QJsonObject seed = DesktopEndToEnd::SandboxSeed();
        seed["service"] = QJsonObject { { "proxyOnly", true } };
        seed["serviceProxy"]
            = QJsonObject { { "user", kProxyUser }, { "password", kProxyPassword }, { "realm", kProxyRealm } };
        return seed;
    }

    // The program's system proxy is the sandbox's, from the environment, for every host.
    bool StartBehindProxy(QString* error)
    {
        const QString proxy = m_sandbox->proxyUrl();
        if (proxy.isEmpty()) {
            *error = QStringLiteral("the sandbox printed no proxy address");
            return false;
        }
        return StartProgram(error, [proxy](QProcessEnvironment& environment) {
            environment.insert(QStringLiteral("http_proxy"), proxy);
            environment.insert(QStringLiteral("HTTP_PROXY"), proxy);
            environment.remove(QStringLiteral("no_proxy"));
            environment.remove(QStringLiteral("NO_PROXY"));
        });
    }

    // Types a user name and password into the credentials dialog and presses OK.
    void AnswerProxyDialog(const char* user, const char* password)
    {
        UI({ { "cmd", "text" }, { "id", kProxyUserId }, { "window", kProxyDialog }, { "value", user } });
        UI({ { "cmd", "text" }, { "id", kProxyPasswordId }, { "window", kProxyDialog }, { "value", password } });
        UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kProxyDialog } });
    }
};

TEST_F(DesktopProxyCredentials, CheckInAsksForTheProxyCredentialsAndStoresThem)
{
    QString error;
    ASSERT_TRUE(StartBehindProxy(&error)) << error.toStdString() << ProgramLog().toStdString();

    // No account yet: the chooser the agent opens at start is cancelled; the check-in starts
    // once the main window is up.
    UI({ { "cmd", "wait" },
        { "any",
            QJsonArray { QJsonObject { { "id", kAnotherUser }, { "window", kChooser } },
                QJsonObject { { "id", kEmail }, { "window", kChooser } } } },
        { "timeoutMs", kWindowMs } });
    UI({ { "cmd", "click" }, { "id", kIdCancel }, { "window", kChooser } });
    UI({ { "cmd", "wait-window" }, { "window", kChooser }, { "gone", true }, { "timeoutMs", kWindowMs } });

    // The dialog names the proxy in use, with its realm. Without it, what the service and the
    // proxy saw tells how far the check-in came.
    QString failure;
    ASSERT_TRUE(
        m_ui.Do({ { "cmd", "wait" }, { "id", kProxyUserId }, { "window", kProxyDialog }, { "timeoutMs", kWindowMs } },
            &failure, nullptr, kRunMs))
        << failure.toStdString() << "\n--- service ---\n"
        << QJsonDocument(AdminJson(*m_sandbox, "/__sandbox/service/received")).toJson().toStdString()
        << "\n--- proxy ---\n"
        << QJsonDocument(AdminJson(*m_sandbox, "/__sandbox/proxy")).toJson().toStdString()
        << ProgramLog().toStdString();
    SHOT("p-proxy-dialog", kProxyDialog);
    QJsonObject answer;
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kProxyPromptId }, { "window", kProxyDialog } });
    const QString prompt = answer.value("state").toObject().value("text").toString();
    EXPECT_TRUE(prompt.contains(QUrl(m_sandbox->proxyUrl()).host() + QStringLiteral(" (") + kProxyRealm + u')'))
        << prompt.toStdString();
    EXPECT_FALSE(prompt.contains(QLatin1String("%s")) || prompt.contains(QLatin1Char('['))) << prompt.toStdString();

    // The service was asked directly first and refused it; nothing reached it through the proxy.
    EXPECT_FALSE(Calls(*m_sandbox, "rejected", QStringLiteral("Validate")).isEmpty())
        << QJsonDocument(AdminJson(*m_sandbox, "/__sandbox/service/received")).toJson().toStdString();
    EXPECT_TRUE(Calls(*m_sandbox, "received", QStringLiteral("Validate")).isEmpty());

    // A wrong password: the proxy refuses the credentials check and the dialog comes back.
    ASSERT_NO_FATAL_FAILURE(AnswerProxyDialog(kProxyUser, "not-the-password"));
    ASSERT_TRUE(
        LumiveilTest::RunUntil([this] { return ProxySawCheck(*m_sandbox, QStringLiteral("wrong")); }, kWindowMs))
        << QJsonDocument(AdminJson(*m_sandbox, "/__sandbox/proxy")).toJson().toStdString()
        << ProgramLog().toStdString();
    UI({ { "cmd", "wait" }, { "id", kProxyUserId }, { "window", kProxyDialog }, { "timeoutMs", kWindowMs } });
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kProxyUserId }, { "window", kProxyDialog } });
    EXPECT_TRUE(answer.value("state").toObject().value("text").toString().isEmpty()) << Text(answer).toStdString();
    SHOT("p-proxy-dialog-again", kProxyDialog);

    ASSERT_NO_FATAL_FAILURE(AnswerProxyDialog(kProxyUser, kProxyPassword));
    UI({ { "cmd", "wait-window" }, { "window", kProxyDialog }, { "gone", true }, { "timeoutMs", kWindowMs } });

    // The check-in reached the service through the proxy, which kept the credentials to itself.
    ASSERT_TRUE(LumiveilTest::RunUntil(
        [this] { return !Calls(*m_sandbox, "received", QStringLiteral("Validate")).isEmpty(); }, kWindowMs))
        << QJsonDocument(AdminJson(*m_sandbox, "/__sandbox/service/received")).toJson().toStdString()
        << ProgramLog().toStdString();
    const QJsonArray validated = Calls(*m_sandbox, "received", QStringLiteral("Validate"));
    ASSERT_EQ(validated.size(), 1) << QJsonDocument(validated).toJson().toStdString();
    const QJsonObject checkIn = validated.at(0).toObject();
    EXPECT_TRUE(checkIn.value("viaProxy").toBool()) << QJsonDocument(checkIn).toJson().toStdString();
    EXPECT_FALSE(checkIn.value("proxyAuthorization").toBool());
    EXPECT_EQ(checkIn.value("host").toString(), QStringLiteral("ws.vantorel.localhost"));
    EXPECT_TRUE(ProxySawCheck(*m_sandbox, QStringLiteral("right")));
    // Challenged: the server list and the check-in without credentials, the wrong password's check.
    EXPECT_GE(AdminJson(*m_sandbox, "/__sandbox/proxy").value("challenged").toInt(), 3);

    // The verified credentials are stored for the proxy in use.
    Platform::RegistryResetForTesting();
    CAuthProxyInfo stored;
    ASSERT_TRUE(stored.LoadSaved()) << "no usable ProxyAuth record";
    EXPECT_EQ(stored.scheme, int(CAuthProxyInfo::Basic));
    EXPECT_EQ(stored.host, QUrl(m_sandbox->proxyUrl()).host());
    EXPECT_EQ(stored.port, m_sandbox->proxyPort());
    EXPECT_EQ(stored.user, QLatin1String(kProxyUser));
    EXPECT_EQ(stored.password, QLatin1String(kProxyPassword));
}

} // namespace
