// The mail list of a finished queue.

#include "agent/app/NotificationMails.h"

#include <QHash>

#include <gtest/gtest.h>

using App::MailItem;

namespace {

// Builds a finished job with the given report text and a subject made from the id: id a gives
// "subject a".
ScanJob Job(const QString& id, const QString& text)
{
    ScanJob job(QStringLiteral("Facebook"), id);
    job.reportText = text;
    job.reportSubject = QStringLiteral("subject ") + id;
    return job;
}

// Per-account facts the mail builder reads through MailSources. An id missing from sendEmail
// counts as 1, meaning mail is allowed.
struct Facts {
    QHash<QString, int> sendEmail; // missing: 1
    QHash<QString, QString> emails;
    QString admin;

    App::MailSources Sources() const
    {
        App::MailSources s;
        // The lambdas capture this, so a Facts object must outlive the sources it returns.
        s.sendEmailToUser = [this](const QString&, const QString& id) { return sendEmail.value(id, 1); };
        s.accountEmail = [this](const QString&, const QString& id) { return emails.value(id); };
        // Joining with | shows which reports were merged and in what order; an empty list merges
        // to an empty string.
        s.mergeReports
            = [](const QStringList& texts) { return texts.isEmpty() ? QString() : texts.join(QLatin1Char('|')); };
        s.administratorEmail = [this] { return admin; };
        s.administratorSubject = QStringLiteral("admin subject");
        return s;
    }
};

// b's report is empty, so b gets no mail and adds nothing to the merge. c has sendEmail 0, so c
// gets no mail, but its text still joins the combined report, giving A|C. The administrator's mail
// comes first.
TEST(NotificationMails, AdministratorFirstThenAccountsInOrder)
{
    Facts facts;
    facts.emails = { { "a", "a@example.org" }, { "b", "b@example.org" }, { "c", "c@example.org" } };
    facts.sendEmail = { { "c", 0 } };
    facts.admin = QStringLiteral("boss@example.org");
    QString combined;
    const auto mails
        = App::BuildNotificationMails({ Job("a", "A"), Job("b", ""), Job("c", "C") }, facts.Sources(), &combined);
    EXPECT_EQ(combined, QStringLiteral("A|C")) << "empty reports are not merged; unmailed ones are";
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0], (MailItem { "boss@example.org", "A|C", "admin subject" }));
    EXPECT_EQ(mails[1], (MailItem { "a@example.org", "A", "subject a" }));
}

// Addresses are compared without regard to case. The only account mail already reaches the
// administrator, so no copy is added, and the account's own spelling is kept.
TEST(NotificationMails, AdministratorNotDoubledWhenTheOnlyMailIsTheirs)
{
    Facts facts;
    facts.emails = { { "a", "Boss@Example.org" } };
    facts.admin = QStringLiteral("boss@example.ORG");
    const auto mails = App::BuildNotificationMails({ Job("a", "A") }, facts.Sources());
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].recipient, QStringLiteral("Boss@Example.org"));
    EXPECT_EQ(mails[0].text, QStringLiteral("A"));
}

// With two account mails going out, the administrator still gets the combined copy even though one
// account address is theirs, giving 3 mails.
TEST(NotificationMails, AdministratorStillFirstWhenTwoMailsGoOut)
{
    Facts facts;
    facts.emails = { { "a", "boss@example.org" }, { "b", "b@example.org" } };
    facts.admin = QStringLiteral("boss@example.org");
    const auto mails = App::BuildNotificationMails({ Job("a", "A"), Job("b", "B") }, facts.Sources());
    ASSERT_EQ(mails.size(), 3);
    EXPECT_EQ(mails[0].text, QStringLiteral("A|B"));
}

// A job with no report text yields no mail at all, and an empty administrator address yields no
// combined copy.
TEST(NotificationMails, NothingWithoutReportsAndNoCopyWithoutAdministrator)
{
    Facts facts;
    facts.emails = { { "a", "a@example.org" } };
    facts.admin = QStringLiteral("boss@example.org");
    EXPECT_TRUE(App::BuildNotificationMails({ Job("a", "") }, facts.Sources()).isEmpty());

    facts.admin.clear();
    const auto mails = App::BuildNotificationMails({ Job("a", "A") }, facts.Sources());
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].recipient, QStringLiteral("a@example.org"));

    // The administrator still gets the report of an account that said no to mails.
    facts.admin = QStringLiteral("boss@example.org");
    facts.sendEmail = { { "a", 0 } };
    const auto adminOnly = App::BuildNotificationMails({ Job("a", "A") }, facts.Sources());
    ASSERT_EQ(adminOnly.size(), 1);
    EXPECT_EQ(adminOnly[0].recipient, QStringLiteral("boss@example.org"));
}

} // namespace
