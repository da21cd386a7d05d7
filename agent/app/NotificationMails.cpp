#include "agent/app/NotificationMails.h"

namespace App {

QList<MailItem> BuildNotificationMails(
    const std::vector<ScanJob>& finished, const MailSources& sources, QString* combined)
{
    QList<MailItem> mails;
    QStringList texts;
    for (const ScanJob& job : finished) {
        if (job.reportText.isEmpty())
            continue;
        texts << job.reportText;
        if (sources.sendEmailToUser(job.network, job.id) != 0) {
            // An account that no longer loads has no address to write to; its report still
            // reaches the administrator through the combined copy.
            const QString email = sources.accountEmail(job.network, job.id);
            if (!email.isEmpty())
                mails << MailItem { email, job.reportText, job.reportSubject };
        }
    }

    const QString merged = sources.mergeReports(texts);
    if (combined)
        *combined = merged;
    if (merged.isEmpty())
        return mails;

    const QString admin = sources.administratorEmail();
    const bool onlyMailGoesToAdmin
        = mails.size() == 1 && mails.front().recipient.compare(admin, Qt::CaseInsensitive) == 0;
    if (!admin.isEmpty() && !onlyMailGoesToAdmin)
        mails.prepend(MailItem { admin, merged, sources.administratorSubject });
    return mails;
}

} // namespace App
