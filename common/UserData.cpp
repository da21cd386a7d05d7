/*
 * Holds one account's fields and converts them to and from the line-based record text. Build
 * writes the keys in a fixed order and does not check the values, so IsStorable is the test for a
 * line feed. Parse accepts the keys in any order and ignores what it does not know.
 */
#include "common/UserData.h"

#include "common/SecureWipe.h"

#include <QList>
#include <QStringView>

CUserData::~CUserData()
{
    Hardening::SecureWipe(m_password);
}

void CUserData::Clear()
{
    m_id.clear();
    m_userName.clear();
    m_email.clear();
    // Only the password is wiped; the other fields are just emptied.
    Hardening::SecureWipe(m_password);
    m_orgName.clear();
}

namespace UserRecord {

bool IsStorable(const QString& value)
{
    return !value.contains(QLatin1Char('\n'));
}

QString Build(const CUserData& data, bool withOrg)
{
    QString text;
    text += QLatin1String("FID:") + data.m_id + QLatin1Char('\n');
    text += QLatin1String("USR:") + data.m_userName + QLatin1Char('\n');
    text += QLatin1String("EML:") + data.m_email + QLatin1Char('\n');
    text += QLatin1String("PWD:") + data.m_password + QLatin1Char('\n');
    if (withOrg)
        text += QLatin1String("ORG:") + data.m_orgName + QLatin1Char('\n');
    return text;
}

void Parse(const QString& text, bool withPassword, CUserData* data)
{
    // Empty lines are skipped, so the final line feed of a record yields no extra entry.
    const auto lines = QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QStringView line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QStringView key = line.left(colon);
        // Only the first colon splits: "PWD:a:b" gives the key PWD and the value "a:b".
        const QString value = line.mid(colon + 1).toString();
        if (key == u"FID")
            data->m_id = value;
        else if (key == u"USR")
            data->m_userName = value;
        else if (key == u"EML")
            data->m_email = value;
        else if (key == u"PWD") {
            if (withPassword)
                data->m_password = value;
        } else if (key == u"ORG")
            data->m_orgName = value;
    }
}

} // namespace UserRecord
