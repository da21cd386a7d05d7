// The proxy credentials dialog offscreen: its prompt names the proxy (with the realm when there
// is one) and takes the proxy's name as plain text; OK hands over what was typed, Cancel
// nothing. Asked from a worker thread, as the agent's queries ask, the dialog is shown on the
// application's thread and its answer reaches the worker; a worker asked to stop while the
// dialog is up gives up at once and the dialog goes away.

#include "DesktopTestSupport.h"

#include "agent/desktop/AuthProxyDialog.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/engine/LoginDialogs.h"
#include "common/Thread.h"
#include "support/RunUntil.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using Desktop::CAuthProxyDialog;
using Desktop::CAuthProxyPrompt;
using Look::FindControl;

// The dialog that is up now, or null.
CAuthProxyDialog* ShownDialog()
{
    return qobject_cast<CAuthProxyDialog*>(QApplication::activeModalWidget());
}

// Types user and password into the dialog that is up and presses OK (or Cancel).
void Answer(CAuthProxyDialog* dialog, const QString& user, const QString& password, bool ok)
{
    FindControl<QLineEdit>(dialog, CAuthProxyDialog::kIdUser)->setText(user);
    FindControl<QLineEdit>(dialog, CAuthProxyDialog::kIdPassword)->setText(password);
    FindControl<QPushButton>(dialog, ok ? Login::kIdOk : Login::kIdCancel)->click();
}

// Answers the next dialog as soon as it is up.
void AnswerWhenShown(const QString& user, const QString& password, bool ok)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (CAuthProxyDialog* dialog = ShownDialog()) {
            timer->deleteLater();
            timer->stop();
            Answer(dialog, user, password, ok);
        }
    });
    timer->start();
}

// A query's worker asking for credentials, as the validation query's thread does.
class AskingWorker final : public CThread {
public:
    ~AskingWorker() override { Stop(); }

    bool InitInstance() override
    {
        SetStarted();
        ok = prompt.Ask(QStringLiteral("proxy.example (Office)"), &user, &password);
        done = true;
        return false;
    }

    CAuthProxyPrompt prompt;
    std::atomic<bool> done { false };
    bool ok = false;
    QString user;
    QString password;
};

class AuthProxyDialogTest : public ::testing::Test {
protected:
    LumiveilTest::TestEnvironment m_env;
};

TEST_F(AuthProxyDialogTest, PromptNamesTheProxyAsPlainText)
{
    const struct {
        QString proxy;
    } cases[] = {
        { QStringLiteral("proxy.example") },
        { QStringLiteral("proxy.example (Head office)") },
        { QStringLiteral("<b>[PRODUCTNAME]</b> %s") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proxy.toStdString());
        CAuthProxyDialog dialog(c.proxy);
        auto* prompt = FindControl<QLabel>(&dialog, CAuthProxyDialog::kIdPrompt);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->textFormat(), Qt::PlainText);
        EXPECT_TRUE(prompt->text().contains(c.proxy)) << prompt->text().toStdString();
        EXPECT_FALSE(prompt->text().startsWith(QStringLiteral("The proxy server %s")));
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, CAuthProxyDialog::kIdPassword)->echoMode(), QLineEdit::Password);
    }
}

TEST_F(AuthProxyDialogTest, OkHandsOverWhatWasTypedAndCancelNothing)
{
    for (const bool ok : { true, false }) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        CAuthProxyPrompt prompt;
        AnswerWhenShown(QStringLiteral("DOMAIN\\ann"), QStringLiteral("s3cret:pass"), ok);
        QString user = QStringLiteral("before");
        QString password = QStringLiteral("before");
        EXPECT_EQ(prompt.Ask(QStringLiteral("proxy.example"), &user, &password), ok);
        if (ok) {
            EXPECT_EQ(user, QStringLiteral("DOMAIN\\ann"));
            EXPECT_EQ(password, QStringLiteral("s3cret:pass"));
        } else {
            EXPECT_EQ(user, QStringLiteral("before"));
            EXPECT_EQ(password, QStringLiteral("before"));
        }
    }
}

TEST_F(AuthProxyDialogTest, AWorkerIsAnsweredOnTheApplicationsThread)
{
    AskingWorker worker;
    AnswerWhenShown(QStringLiteral("ann"), QStringLiteral("pw"), true);
    ASSERT_TRUE(worker.Start(nullptr));
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return worker.done.load(); }, 10000));
    EXPECT_TRUE(worker.ok);
    EXPECT_EQ(worker.user, QStringLiteral("ann"));
    EXPECT_EQ(worker.password, QStringLiteral("pw"));
}

TEST_F(AuthProxyDialogTest, AWorkerAskedToStopGivesUpAndTheDialogGoes)
{
    AskingWorker worker;
    bool stoppedWhileShown = false;
    // The dialog runs its own loop: the stop comes from inside it, as a query's Stop() would.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&] {
        if (ShownDialog() && !stoppedWhileShown) {
            timer->stop();
            timer->deleteLater();
            stoppedWhileShown = true;
            // Stop waits for the worker without limit: it returns only because the worker gave up.
            worker.Stop();
        }
    });
    timer->start();
    ASSERT_TRUE(worker.Start(nullptr));
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return stoppedWhileShown && ShownDialog() == nullptr; }, 10000));
    EXPECT_TRUE(worker.done.load());
    EXPECT_FALSE(worker.ok);
    EXPECT_TRUE(worker.user.isEmpty());
}

} // namespace
