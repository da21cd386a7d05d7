/*
 * Drives the uninstall wizard CInstallPropertySheet in-process. ScriptedPrompts supplies the
 * password, error and abort answers, and the removal is a callback that counts its calls and
 * returns a chosen code. Pressing Next on the welcome page asks for the admin password when one is
 * saved and runs the removal on a right answer. The wizard then moves to the finish page, while a
 * failing removal closes it. The tests wait with RunUntil for the finish page or for the window to
 * close.
 */
#include "setup/SetupWizard.h"

#include "common/Admin.h"
#include "platform/registry/Registry.h"
#include "support/RunUntil.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>

namespace {

using Setup::CInstallPropertySheet;

// Answers in the order given; nullopt is Cancel. Counts what was shown.
class ScriptedPrompts final : public Setup::ISetupPrompts {
public:
    // Each AskPassword call takes one answer from the front of this queue.
    std::deque<std::optional<QString>> passwords;
    std::deque<bool> abortAnswers;
    // Counts every password request, including those answered with Cancel because the queue was
    // empty.
    int asked = 0;
    QStringList errors;

    std::optional<QString> AskPassword(QWidget*) override
    {
        ++asked;
        if (passwords.empty())
            return std::nullopt;
        std::optional<QString> answer = passwords.front();
        passwords.pop_front();
        return answer;
    }
    void ShowError(QWidget*, const QString& text) override { errors.append(text); }
    // An empty queue answers false, so an unscripted Cancel click leaves the wizard open.
    bool ConfirmAbort(QWidget*) override
    {
        if (abortAnswers.empty())
            return false;
        const bool answer = abortAnswers.front();
        abortAnswers.pop_front();
        return answer;
    }
};

class SetupWizardTest : public testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    // Saves an admin profile with the given password. ASSERT_TRUE in a helper returns only from
    // the helper on failure, not from the calling test.
    static void SetAdminPassword(const QString& password)
    {
        CAdmin admin;
        admin.m_password = password;
        ASSERT_TRUE(admin.Save());
    }

    // The callback counts in m_removals and returns resultCode. The tests below show that 0 leads
    // to the finish page and 1 to a closed wizard with error text.
    std::unique_ptr<CInstallPropertySheet> MakeWizard(int resultCode = 0)
    {
        auto wizard = std::make_unique<CInstallPropertySheet>(m_prompts, [this, resultCode] {
            ++m_removals;
            return resultCode;
        });
        wizard->show();
        return wizard;
    }

    // Presses the welcome page's Next (the commit button: past it there is no way back).
    static void PressNext(CInstallPropertySheet& wizard) { wizard.button(QWizard::CommitButton)->click(); }

    // Gives RunUntil up to 10000 ms to see the finish page.
    static bool ReachesFinish(CInstallPropertySheet& wizard)
    {
        return LumiveilTest::RunUntil([&] { return wizard.currentId() == CInstallPropertySheet::kFinish; }, 10000);
    }

    LumiveilTest::TestEnvironment m_environment;
    ScriptedPrompts m_prompts;
    std::atomic<int> m_removals { 0 };
};

TEST_F(SetupWizardTest, PasswordAnswersTable)
{
    const QString wrong = QStringLiteral("Wrong password!");
    struct Case {
        const char* label;
        QList<std::optional<QString>> answers;
        int nextPresses;
        bool removes;
        int asked;
        QStringList errors;
    } const cases[] = {
        { "right", { QStringLiteral("Secret") }, 1, true, 1, {} },
        { "wrong then right", { QStringLiteral("nope"), QStringLiteral("Secret") }, 2, true, 2, { wrong } },
        { "three wrong", { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }, 3, false, 3,
            { wrong, wrong, wrong } },
        { "three wrong, then right",
            { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("Secret") }, 4, true, 4,
            { wrong, wrong, wrong } },
        { "differs only in case", { QStringLiteral("secret") }, 1, false, 1, { wrong } },
        { "cancel", { std::nullopt }, 1, false, 1, {} },
    };
    SetAdminPassword(QStringLiteral("Secret"));
    // The password Secret is saved once for all cases, while the prompts, the counter and the
    // wizard are made afresh so no answers carry over. Each Next press asks once. A wrong answer
    // shows Wrong password! and stays on the welcome page, and three wrong answers followed by a
    // right one still remove. The check is case-sensitive, and Cancel shows no error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_prompts = ScriptedPrompts();
        m_prompts.passwords.assign(c.answers.begin(), c.answers.end());
        m_removals = 0;
        auto wizard = MakeWizard();
        for (int i = 0; i < c.nextPresses; ++i)
            PressNext(*wizard);
        EXPECT_EQ(m_prompts.asked, c.asked);
        EXPECT_EQ(m_prompts.errors, c.errors);
        if (c.removes) {
            EXPECT_TRUE(ReachesFinish(*wizard));
            EXPECT_EQ(m_removals, 1);
        } else {
            EXPECT_EQ(wizard->currentId(), CInstallPropertySheet::kWelcome);
            EXPECT_EQ(m_removals, 0);
        }
    }
}

TEST_F(SetupWizardTest, WithoutAPasswordNextGoesStraightOn)
{
    // The false pass runs first, before any profile is saved, so it sees no profile; the true pass
    // then saves an empty password. Neither pass asks for a password.
    for (const bool withProfile : { false, true }) {
        SCOPED_TRACE(withProfile ? "empty password" : "no profile");
        if (withProfile)
            SetAdminPassword(QString());
        m_prompts = ScriptedPrompts();
        auto wizard = MakeWizard();
        PressNext(*wizard);
        EXPECT_EQ(m_prompts.asked, 0);
        EXPECT_TRUE(ReachesFinish(*wizard));
    }
}

TEST_F(SetupWizardTest, TextsCarryTheProductName)
{
    auto wizard = MakeWizard();
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Vantorel Lumiveil Setup"));
    EXPECT_EQ(wizard->page(CInstallPropertySheet::kWelcome)->title(), QStringLiteral("Vantorel Lumiveil Uninstall"));
    EXPECT_EQ(wizard->findChild<QLabel*>(QStringLiteral("question"))->text(),
        QStringLiteral("This will remove Vantorel Lumiveil from your machine. Are you sure you want to continue?"));
    PressNext(*wizard);
    EXPECT_EQ(wizard->findChild<QLabel*>(QStringLiteral("progressText"))->text(),
        QStringLiteral("The Vantorel Lumiveil is currently being uninstalled."));
    // Cancel is disabled while the removal runs and stays disabled on the finish page.
    EXPECT_FALSE(wizard->button(QWizard::CancelButton)->isEnabled());
    ASSERT_TRUE(ReachesFinish(*wizard));
    EXPECT_EQ(wizard->findChild<QLabel*>(QStringLiteral("resultText"))->text(),
        QStringLiteral("Vantorel Lumiveil has been successfully uninstalled."));
    EXPECT_FALSE(wizard->button(QWizard::CancelButton)->isEnabled());
    // Finish accepts the dialog, with no error text and result code 0.
    wizard->button(QWizard::FinishButton)->click();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_TRUE(wizard->ErrorText().isEmpty());
    EXPECT_EQ(wizard->ResultCode(), 0);
}

TEST_F(SetupWizardTest, AFailedRemovalClosesTheWizardWithItsText)
{
    // With the callback returning 1, the wizard closes itself as rejected. Its error text is the
    // text for code 1, the code SetupProgramTest expects when the product key fails.
    auto wizard = MakeWizard(1);
    PressNext(*wizard);
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return !wizard->isVisible(); }, 10000));
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_TRUE(wizard->RemovalRan());
    EXPECT_EQ(wizard->ResultCode(), 1);
    EXPECT_EQ(wizard->ErrorText(), QStringLiteral("Can't open product registry key"));
}

TEST_F(SetupWizardTest, CancelAsksFirst)
{
    // The first Cancel is declined and the wizard stays open. The second is confirmed and closes
    // it as rejected before any removal.
    m_prompts.abortAnswers = { false, true };
    auto wizard = MakeWizard();
    wizard->button(QWizard::CancelButton)->click();
    EXPECT_TRUE(wizard->isVisible());
    wizard->button(QWizard::CancelButton)->click();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_FALSE(wizard->RemovalRan());
    EXPECT_EQ(m_removals, 0);
}

} // namespace
