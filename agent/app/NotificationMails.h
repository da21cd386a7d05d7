#pragma once

// The notification e-mails of a finished queue: one per job report to the account's own
// address (unless the account said no), and the administrator's combined report first.

#include "agent/app/ScanJob.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace App {

struct MailItem {
    QString recipient;
    QString text;
    QString subject;

    friend bool operator==(const MailItem&, const MailItem&) = default;
};

// Where the mail list gets its facts; every member must be set.
struct MailSources {
    // SendEmailToUser of the account (1 when missing).
    std::function<int(const QString& network, const QString& id)> sendEmailToUser;
    // The account's e-mail, loaded without its password; empty when it does not load.
    std::function<QString(const QString& network, const QString& id)> accountEmail;
    // The combined report of the texts (CHtmlReport::MergeReports).
    std::function<QString(const QStringList& texts)> mergeReports;
    // The administrator profile's e-mail; empty when none.
    std::function<QString()> administratorEmail;
    // The subject of the administrator's copy (string 170, placeholders filled).
    QString administratorSubject;
};

// The mail list for finished, in order. *combined receives the merged report (also when no
// mail goes out), for the debug-mode copy.
QList<MailItem> BuildNotificationMails(
    const std::vector<ScanJob>& finished, const MailSources& sources, QString* combined = nullptr);

} // namespace App
