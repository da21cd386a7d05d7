/*
 * Builds the run controller's user-facing texts. Each one passes its template through
 * ReplaceBrandPlaceholders first and then fills in its arguments with QString::arg; wherever the
 * template has [ORGNAME], the network name takes its place afterwards.
 */
#include "agent/app/AppStrings.h"

#include "common/Branding.h"

namespace App::Strings {

QString ScanFailed(const QString& network)
{
    // The network goes in only after branding, so [ORGNAME] is replaced by whatever network the
    // caller passed.
    QString text = ReplaceBrandPlaceholders(QStringLiteral("[ORGNAME] settings scan failed."));
    return text.replace(QLatin1String("[ORGNAME]"), network);
}

QString Completion(bool deferred, const QString& userName, const QString& network)
{
    const QString outcome = deferred ? QStringLiteral("have been saved and will be applied within a few minutes.")
                                     : QStringLiteral("have been applied to your account.");
    const QString text = QStringLiteral("Privacy selections for %1 on %2 ") + outcome
        + QStringLiteral("\n\nTo check or change setting select [PRODUCTNAME] from program files or click the icon "
                         "if it is in the taskbar.");
    // The two-argument arg fills %1 and %2 in a single pass, so a user name that contains "%2" is
    // not substituted again. Example: "Ann" and "Twitter" give "Privacy selections for Ann on
    // Twitter have been applied to your account." followed by the help line.
    QString filled = ReplaceBrandPlaceholders(text).arg(userName, network);
    return filled.replace(QLatin1String("[ORGNAME]"), network);
}

QString ViolationReportSubject()
{
    return ReplaceBrandPlaceholders(QStringLiteral("[PRODUCTNAME] Policy Violation Report"));
}

QString LoginFailedSubject()
{
    return ReplaceBrandPlaceholders(QStringLiteral("[PRODUCTNAME]: Login Failed"));
}

QString NoLoginFor(const QString& network)
{
    return ReplaceBrandPlaceholders(QStringLiteral("This version of [PRODUCTNAME] cannot log into %1 yet; the run was not started."))
        .arg(network);
}

QString WrongAccount(const QString& network, const QString& expectedId, const QString& loggedInId)
{
    // An empty loggedInId gives the unidentified-account phrase. Example: ("X", "7", "9") gives "X
    // is logged in as account 9, not as account 7; nothing was changed."
    const QString who = loggedInId.isEmpty() ? QStringLiteral("an account it could not identify")
                                             : QStringLiteral("account %1").arg(loggedInId);
    return QStringLiteral("%1 is logged in as %2, not as account %3; nothing was changed.").arg(network, who, expectedId);
}

QString RunInProgress(const QString& holder)
{
    return ReplaceBrandPlaceholders(
        QStringLiteral("Another [PRODUCTNAME] run is in progress (%1). Try again when it has finished."))
        .arg(holder);
}

} // namespace App::Strings
