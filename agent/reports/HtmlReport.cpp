/*
 * Builds the agent's HTML reports from templates, saves each as a new file in the reports folder
 * and merges saved texts into one mail body. WriteScanReport and WriteLoginFailedReport load a
 * template and pass it to Save, which fills the placeholders, writes the file and records the text
 * and path. After a successful write, Save calls the report-added callback. The clock, folder,
 * user loader, unattended and debug queries are std::function seams that the constructor sets to
 * the real sources.
 */
#include "agent/reports/HtmlReport.h"

#include "agent/accounts/User.h"
#include "agent/policy/Settings.h"
#include "agent/reports/HtmlDocument.h"
#include "agent/reports/HtmlText.h"
#include "agent/reports/ReportDetails.h"
#include "agent/reports/ReportFiles.h"
#include "agent/reports/ReportModes.h"
#include "agent/reports/ReportTemplates.h"
#include "common/Branding.h"
#include "platform/paths/Paths.h"

#include <QLocale>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

QString productName()
{
    return COemString::Instance().Value(QStringLiteral("[PRODUCTNAME]"));
}

// "%d %b, %Y, %H:%M:%S" with the English month abbreviations, whatever the user's locale.
QString reportTime(const QDateTime& time)
{
    const QDate date = time.date();
    return QStringLiteral("%1 %2, %3, %4")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLocale::c().monthName(date.month(), QLocale::ShortFormat))
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(time.time().toString(QStringLiteral("HH:mm:ss")));
}

// The subjects of the string table, by id.
QString subjectText(int stringId)
{
    // Ids other than the two subjects give an empty subject.
    switch (stringId) {
    case CHtmlReport::kSubjectViolations:
        return QStringLiteral("[PRODUCTNAME] Policy Violation Report");
    case CHtmlReport::kSubjectLoginFailed:
        return QStringLiteral("[PRODUCTNAME]: Login Failed");
    default:
        return QString();
    }
}

// Takes the tab, group and property-line fragments from the fragment template by element id, each
// followed by CR LF. review chooses the read or the write property line, and a missing fragment
// fails the whole load.
bool loadFragments(int review, Reports::ReportFragments* fragments)
{
    Reports::CHtmlDocument library;
    if (!library.Load(Reports::LoadTemplate(CHtmlReport::kFragmentTemplate)))
        return false;
    const auto take = [&library](const char* id) {
        const QString html = library.OuterHtml(QString::fromLatin1(id));
        return html.isEmpty() ? QString() : html + kLineBreak;
    };
    fragments->tab = take("tab");
    fragments->group = take("group");
    fragments->line = take(review ? "property-read" : "property-write");
    return !fragments->tab.isEmpty() && !fragments->group.isEmpty() && !fragments->line.isEmpty();
}

} // namespace

// The unattended query defaults to false and the report-added callback to doing nothing.
CHtmlReport::CHtmlReport(Settings::CSettings& settings)
    : m_settings(settings)
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_isUnattendedJob([] { return false; })
    , m_reportAdded([] {})
    , m_loadUser([](const QString& network, const QString& id, CUser* user) { return user->Load(network, id, false); })
    , m_folder([] { return Platform::ReportsFolder(); })
    , m_debugMode([] { return Reports::IsDebugMode(); })
{
}

void CHtmlReport::SetClock(std::function<QDateTime()> clock)
{
    // The CSV log gets the same clock, so the report and the log lines take their times from one
    // source.
    m_clock = clock;
    m_log.SetClock(std::move(clock));
}

void CHtmlReport::Reset()
{
    // Reset also forgets the collected properties; ClearCurrentReport keeps them and clears the
    // subject instead.
    m_properties.clear();
    Clear();
}

void CHtmlReport::ClearCurrentReport()
{
    Clear();
    m_subject.clear();
}

void CHtmlReport::Clear()
{
    m_text.clear();
    m_lastPath.clear();
}

void CHtmlReport::AddProperty(Settings::IProperty* property)
{
    if (property)
        m_properties.push_back(property);
}

bool CHtmlReport::WriteScanReport(int review)
{
    Clear();
    // Stored as 1 or 0 whatever non-zero value review had.
    m_mode = review ? 1 : 0;
    const QString templateText = Reports::LoadTemplate(review ? kReviewTemplate : kUpdateTemplate);
    if (templateText.isEmpty())
        return false;
    Reports::ReportFragments fragments;
    if (!loadFragments(review, &fragments))
        return false;

    Reports::DetailsInput input;
    input.review = m_mode;
    input.unattended = m_isUnattendedJob();
    input.network = m_settings.m_orgName;
    input.productName = productName();
    input.properties = &m_properties;
    // Facebook app entries are reported only when the current network is Facebook.
    if (m_settings.m_orgName == u"Facebook")
        input.apps = &m_settings.m_facebook.m_apps;
    const QString details = Reports::BuildDetails(fragments, input);
    if (details.isEmpty())
        return false; // nothing to report: no file and no mail

    return Save(templateText, m_settings.m_orgName, m_settings.m_userName, m_settings.m_email, details);
}

bool CHtmlReport::WriteLoginFailedReport(const QString& network, const QString& id)
{
    Clear();
    const QString templateText = Reports::LoadTemplate(kLoginFailedTemplate);
    if (templateText.isEmpty())
        return false;
    CUser user;
    // The report needs the account's user name and email; when the user cannot be loaded, no
    // report is written.
    if (!m_loadUser(network, id, &user))
        return false;
    return Save(templateText, network, user.m_userName, user.m_email, QString());
}

bool CHtmlReport::Save(const QString& templateText, const QString& network, const QString& userName,
    const QString& email, const QString& details)
{
    const QDateTime now = m_clock();
    // Each field is HTML-escaped before it is inserted. USERNAME is "name (email)", so user name u
    // and email e give "u (e)".
    const QHash<QString, QString> values {
        { QStringLiteral("PRODUCTNAME"), Reports::HtmlEscape(productName()) },
        { QStringLiteral("ORGNAME"), Reports::HtmlEscape(network) },
        { QStringLiteral("USERNAME"), Reports::HtmlEscape(QStringLiteral("%1 (%2)").arg(userName, email)) },
        { QStringLiteral("DATETIME"), Reports::HtmlEscape(reportTime(now)) },
        // Built from the fragments with every text in it escaped already.
        { QStringLiteral("DETAILS"), details },
    };
    m_text = Reports::FillPlaceholders(templateText, values);
    // An empty path means the file could not be saved.
    m_lastPath = Reports::SaveNewReportFile(m_folder(), now, QStringLiteral(".htm"), m_text);
    if (m_lastPath.isEmpty())
        return false; // the file is lost; the text still goes out by mail
    m_reportAdded();
    return true;
}

void CHtmlReport::SetSubject(int stringId)
{
    m_subject = ReplaceBrandPlaceholders(subjectText(stringId));
}

// Joins the body content of each text that parses and has a body, with a break-rule-break
// separator added after every text except the last. Texts that fail are skipped.
QString CHtmlReport::MergeReports(const QStringList& texts)
{
    QString result;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        Reports::CHtmlDocument document;
        QString body;
        if (!document.Load(texts[i]) || !document.BodyInnerHtml(&body))
            continue;
        result += body;
        if (i + 1 < texts.size())
            result += QStringLiteral("<br/><hr/><br/>");
    }
    // Stays empty when no text yielded a body, so no empty html shell is returned.
    if (!result.isEmpty())
        result = QStringLiteral("<html><body>") + result + QStringLiteral("</body></html>");
    return result;
}

QString CHtmlReport::SaveMailReport(const QString& combined)
{
    // The merged mail text is saved as a file only in debug mode; otherwise an empty path is
    // returned.
    if (combined.isEmpty() || !m_debugMode())
        return QString();
    return Reports::SaveNewReportFile(m_folder(), m_clock(), QStringLiteral("-[EMAIL].htm"), combined);
}

bool CHtmlReport::ReadReportHeader(const QString& path, QString* header, QString* time)
{
    // The outputs are cleared first, so any failure leaves both empty. A report without header or
    // time elements still returns true, with those outputs empty.
    header->clear();
    time->clear();
    QString text;
    if (!Reports::ReadTextFile(path, &text))
        return false;
    Reports::CHtmlDocument document;
    if (!document.Load(text))
        return false;
    *header = document.InnerText(QStringLiteral("header"));
    *time = document.InnerText(QStringLiteral("time"));
    return true;
}
