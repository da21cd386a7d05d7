#include "agent/reports/CsvLog.h"

#include "agent/policy/FacebookSettings.h"
#include "agent/policy/Property.h"
#include "agent/reports/ReportModes.h"
#include "platform/paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>

namespace Reports {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// "%d-%b-%Y %H:%M:%S" with the English month abbreviations, whatever the user's locale.
QString logTime(const QDateTime& time)
{
    const QDate date = time.date();
    return QStringLiteral("%1-%2-%3 %4")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLocale::c().monthName(date.month(), QLocale::ShortFormat))
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(time.time().toString(QStringLiteral("HH:mm:ss")));
}

// Appends to path; the file is opened and closed for every write so that other readers
// (a maintainer watching the log) always see whole lines.
bool appendLines(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size();
}

QString propertyLine(const QString& name, const Settings::IProperty& property)
{
    // Six empty columns, then the property's name, policy value and site value. An app
    // entry's properties use the same columns, named "ECanSee (app name)": with fewer empty
    // columns in front, their name and values would stand under "Action", "Policy File" and
    // "Property Name" of the header.
    return QStringLiteral(",,,,,,") + CsvField(name) + u',' + CsvField(property.PolicyText()) + u','
        + CsvField(property.SiteText()) + kLineEnd;
}

bool containsApp(const std::vector<const Settings::CAppEntry*>& apps, const Settings::CAppEntry* app)
{
    return std::find(apps.begin(), apps.end(), app) != apps.end();
}

} // namespace

void AddActionProperties(ActionLogRecord* record, const std::vector<Settings::IProperty*>& properties,
    const std::deque<Settings::CAppEntry>& apps, bool allApps)
{
    std::vector<const Settings::CAppEntry*> named;
    for (const Settings::IProperty* property : properties) {
        if (!property)
            continue;
        const auto owner = std::find_if(apps.begin(), apps.end(), [property](const Settings::CAppEntry& app) {
            return property == &app.m_ECanSee || property == &app.m_FNonrequired;
        });
        if (owner == apps.end())
            record->properties.push_back(property);
        else if (!containsApp(named, &*owner))
            named.push_back(&*owner);
    }
    // In the entries' order (the page's), whichever way the action listed them.
    for (const Settings::CAppEntry& app : apps) {
        if ((allApps || containsApp(named, &app)) && !containsApp(record->apps, &app))
            record->apps.push_back(&app);
    }
}

QString CsvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

CCsvLog::CCsvLog()
    : m_enabled([] { return IsDebugMode() || IsAutomaticTestMode(); })
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_folder([] { return Platform::CsvLogFolder(); })
{
}

QString CCsvLog::HeaderLine()
{
    return QStringLiteral("Time,Account,Read/Write,Result,Action,Policy File,Property Name,Policy Value,Site Value");
}

void CCsvLog::ResetLogSession()
{
    m_sessionSucceeded = true;
    m_sessionFile.clear();
}

void CCsvLog::LogActionResult(const ActionLogRecord& action, bool succeeded, const QString& reason)
{
    if (!m_enabled())
        return;
    if (action.className == u"CLoginEnd")
        return; // the end of the login phase is not an action of the site
    if (!succeeded && !action.optional)
        m_sessionSucceeded = false;

    const QDateTime now = m_clock();
    QString result = succeeded ? QStringLiteral("succeeded") : QStringLiteral("failed");
    if (!reason.isEmpty())
        result += u'(' + reason + u')';
    const QString line = QStringList { CsvField(logTime(now)), CsvField(action.account),
        action.review ? QStringLiteral("read") : QStringLiteral("apply"), CsvField(result),
        CsvField(action.className.mid(1)), CsvField(m_policyFile) }
                             .join(u',')
        + kLineEnd;

    const QString folder = m_folder();
    if (folder.isEmpty())
        return;
    appendLines(QDir(folder).filePath(QStringLiteral("Global.csv")), line);

    QString session;
    if (m_sessionFile.isEmpty()) {
        m_sessionFile
            = QDir(folder).filePath(now.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")) + QStringLiteral(".csv"));
        if (!QFile::exists(m_sessionFile))
            session += HeaderLine() + kLineEnd + QString(kSeparatorLength, u'=') + kLineEnd;
    }
    session += line;
    if (succeeded) {
        for (const Settings::IProperty* property : action.properties) {
            if (property)
                session += propertyLine(property->m_name, *property);
        }
        for (const Settings::CAppEntry* app : action.apps) {
            if (!app)
                continue;
            session += propertyLine(QStringLiteral("ECanSee (%1)").arg(app->m_name), app->m_ECanSee);
            session += propertyLine(QStringLiteral("FNonrequired (%1)").arg(app->m_name), app->m_FNonrequired);
        }
    }
    appendLines(m_sessionFile, session);
}

void CCsvLog::EndLogSession()
{
    if (!m_sessionFile.isEmpty() && m_enabled())
        appendLines(m_sessionFile, QString(kSeparatorLength, u'=') + kLineEnd);
}

} // namespace Reports
