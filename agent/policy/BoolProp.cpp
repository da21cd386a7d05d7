/*
 * Comparison, colour and text conversion of yes/no settings; the violation rule is also a free
 * function that takes the values explicitly.
 */
#include "agent/policy/BoolProp.h"

#include "agent/policy/TextCleanup.h"

namespace Settings {

bool IsViolation(int site, int wanted, int restrictive)
{
    // With restrictive 0: site 1 and wanted 0 is a violation; site 0 and wanted 1 is not, since
    // the site is on the private side.
    return site != wanted && site != restrictive;
}

bool CBoolProp::IsViolation() const
{
    return Settings::IsViolation(m_site, m_stored, m_restrictive);
}

COLORREF CBoolProp::CompareColor(const int* wanted, const int* site) const
{
    if (!wanted || !site)
        return kColorUnknown;
    if (*site == *wanted)
        return kColorSame;
    // The values differ here; when the wanted value is the restrictive one, the site is the wider
    // side.
    return *wanted == m_restrictive ? kColorSiteWider : kColorSiteNarrower;
}

QString CBoolProp::Format(int value) const
{
    return FormatValue(value);
}

int CBoolProp::Parse(const QString& text) const
{
    return ParseText(text);
}

QString CBoolProp::FormatValue(int value)
{
    if (value == 1)
        return QStringLiteral("Yes");
    if (value == 0)
        return QStringLiteral("No");
    // Any value other than 0 or 1 formats as empty text.
    return QString();
}

int CBoolProp::ParseText(const QString& text)
{
    const QString cleaned = CleanUpText(text, CleanupTrimLower);
    // Only yes, true or 1, after trimming and lower-casing, parse as 1; any other text, such as
    // "no" or "maybe", is 0.
    return (cleaned == QLatin1String("yes") || cleaned == QLatin1String("true") || cleaned == QLatin1String("1")) ? 1
                                                                                                                  : 0;
}

} // namespace Settings
