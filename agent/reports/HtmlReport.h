#pragma once

// The report collector: after every review or update it writes an HTML report of what was
// found or changed into the reports folder, and it keeps that report's text and subject for
// the run controller, which mails them. A second form records a login the site refused.
//
// One object per agent, on the agent's thread. The label catalogue (LabelCatalogue.h) fills
// its property list; the run controller calls, per finished job:
//
//   login refused:  report.WriteLoginFailedReport(network, id); report.SetSubject(kSubjectLoginFailed);
//   phase finished: report.WriteScanReport(review);             report.SetSubject(kSubjectViolations);
//   then:           job.reportText = report.GetReportText(); job.reportSubject = report.GetSubject();
//
// and after the last job MergeReports over the jobs' non-empty texts gives the
// administrator's combined mail (SaveMailReport keeps a copy in debug mode).

#include "agent/reports/CsvLog.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CUser;

namespace Settings {
class CSettings;
struct IProperty;
} // namespace Settings

class CHtmlReport {
public:
    // String-table ids of the subjects.
    static constexpr int kSubjectViolations = 170; // "[PRODUCTNAME] Policy Violation Report"
    static constexpr int kSubjectLoginFailed = 173; // "[PRODUCTNAME]: Login Failed"

    // Template resource ids.
    static constexpr int kReviewTemplate = 208;
    static constexpr int kUpdateTemplate = 209;
    static constexpr int kFragmentTemplate = 210;
    static constexpr int kLoginFailedTemplate = 211;

    // settings: the current account and the properties the reports describe.
    explicit CHtmlReport(Settings::CSettings& settings);
    CHtmlReport(const CHtmlReport&) = delete;
    CHtmlReport& operator=(const CHtmlReport&) = delete;

    // Empties the property list and the current report.
    void Reset();
    // Forgets the current report (text, file, subject): a new job starts with none.
    void ClearCurrentReport();
    void AddProperty(Settings::IProperty* property);
    const std::vector<Settings::IProperty*>& Properties() const { return m_properties; }

    // Builds the report of the run that just ended (review 1) or update (0) of the current
    // account and saves it as a new file. False, with an empty report text, when a template
    // is missing or there is nothing to report.
    bool WriteScanReport(int review);
    // Builds and saves the report of a login the site refused. False when the template is
    // missing or the account cannot be loaded.
    bool WriteLoginFailedReport(const QString& network, const QString& id);

    void SetSubject(int stringId);
    QString GetReportText() const { return m_text; }
    QString GetSubject() const { return m_subject; }
    int ReportMode() const { return m_mode; }
    // The file the last successful Write...Report saved; empty when it could not be saved.
    QString LastReportPath() const { return m_lastPath; }

    // The combined report of several runs: each text's body content, separated by a rule,
    // inside one html and body. Empty for no texts (or none that loads).
    static QString MergeReports(const QStringList& texts);
    // The combined mail report as "<time>-[EMAIL].htm" in the reports folder, in debug mode
    // only; returns the path, empty when nothing was written.
    QString SaveMailReport(const QString& combined);
    // The header and time texts of a saved report; false when it cannot be read.
    static bool ReadReportHeader(const QString& path, QString* header, QString* time);

    // The CSV logs of web actions (debug and automatic-test modes).
    void ResetLogSession() { m_log.ResetLogSession(); }
    void SetLogPolicyFile(const QString& name) { m_log.SetLogPolicyFile(name); }
    void LogActionResult(const Reports::ActionLogRecord& action, bool succeeded, const QString& reason)
    {
        m_log.LogActionResult(action, succeeded, reason);
    }
    void EndLogSession() { m_log.EndLogSession(); }
    Reports::CCsvLog& Log() { return m_log; }

    // Seams, set by the application (defaults in brackets): the clock [local time now];
    // whether the current job is unattended [no]; what to tell after a report was saved (the
    // notification-area icon) [nothing]; how an account is loaded [CUser::Load without
    // password]; the reports folder [Platform::ReportsFolder()]; debug mode [registry].
    void SetClock(std::function<QDateTime()> clock);
    void SetUnattendedJobQuery(std::function<bool()> query) { m_isUnattendedJob = std::move(query); }
    void SetReportAddedHandler(std::function<void()> handler) { m_reportAdded = std::move(handler); }
    void SetUserLoader(std::function<bool(const QString& network, const QString& id, CUser* user)> loader)
    {
        m_loadUser = std::move(loader);
    }
    void SetReportsFolder(std::function<QString()> folder) { m_folder = std::move(folder); }
    void SetDebugModeQuery(std::function<bool()> query) { m_debugMode = std::move(query); }

private:
    void Clear();
    // Fills the template and saves it; false (text kept) when the file cannot be written.
    bool Save(const QString& templateText, const QString& network, const QString& userName, const QString& email,
        const QString& details);

    Settings::CSettings& m_settings;
    std::vector<Settings::IProperty*> m_properties;
    int m_mode = 1;
    QString m_text;
    QString m_subject;
    QString m_lastPath;
    Reports::CCsvLog m_log;

    std::function<QDateTime()> m_clock;
    std::function<bool()> m_isUnattendedJob;
    std::function<void()> m_reportAdded;
    std::function<bool(const QString&, const QString&, CUser*)> m_loadUser;
    std::function<QString()> m_folder;
    std::function<bool()> m_debugMode;
};
