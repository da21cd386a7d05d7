#pragma once

// The CSV logs of web actions, kept while debug mode or the automatic-test mode is on: every
// end of an action's attempt adds a line to Global.csv and to the file of the current scan
// session, both in the log folder. Lines that cannot be written are dropped.

#include <QDateTime>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace Settings {
struct IProperty;
struct CAppEntry;
} // namespace Settings

namespace Reports {

// What the log needs to know about one ended attempt of a web action. The run controller's
// adapter of the engine's action log fills it from the action and the current run.
struct ActionLogRecord {
    // The action's class name ("CWhoCanFollowMe"); the log writes it without the "C".
    QString className;
    // Non-zero: a failed attempt does not fail the session.
    int optional = 1;
    // 1 review ("read"), 0 update ("apply").
    int review = 1;
    // The account's label: its login name.
    QString account;
    std::vector<const Settings::IProperty*> properties;
    // Facebook app entries the action handled, logged by app name after the properties.
    std::vector<const Settings::CAppEntry*> apps;
};

// Fills record's properties and app entries from an action's property list. A property of
// one of apps (an entry's ECanSee or FNonrequired) has no name of its own, so it goes in as
// its app entry, which the log names after the app. allApps: the action is the one that
// reads the applications page; a review creates the entries while it runs, after the
// action's list was made, so every entry of apps is logged for it.
void AddActionProperties(ActionLogRecord* record, const std::vector<Settings::IProperty*>& properties,
    const std::deque<Settings::CAppEntry>& apps, bool allApps);

class CCsvLog {
public:
    static constexpr int kSeparatorLength = 95;

    CCsvLog();

    // Marks the session as successful and forgets its file; a scan starts.
    void ResetLogSession();
    // The policy-file column of later lines.
    void SetLogPolicyFile(const QString& name) { m_policyFile = name; }
    void LogActionResult(const ActionLogRecord& action, bool succeeded, const QString& reason);
    // Closes the session's file with a separator line.
    void EndLogSession();

    // False once a non-optional action's attempt failed in this session.
    bool SessionSucceeded() const { return m_sessionSucceeded; }
    // The current session's file; empty before its first line.
    QString SessionFile() const { return m_sessionFile; }

    // Seams: whether logging is on (default: debug mode or automatic-test mode), the clock and
    // the folder (default: the product's log folder, created before every line).
    void SetEnabledQuery(std::function<bool()> query) { m_enabled = std::move(query); }
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void SetFolder(std::function<QString()> folder) { m_folder = std::move(folder); }

    // The header of a session file.
    static QString HeaderLine();

private:
    std::function<bool()> m_enabled;
    std::function<QDateTime()> m_clock;
    std::function<QString()> m_folder;
    QString m_policyFile;
    QString m_sessionFile;
    bool m_sessionSucceeded = true;
};

// A CSV field: as is, or quoted (with doubled quotes) when it holds a comma, a quote or a line
// break, so that a name read from a site cannot shift the columns.
QString CsvField(const QString& text);

} // namespace Reports
