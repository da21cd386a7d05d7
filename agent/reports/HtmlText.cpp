/*
 * Escapes text for HTML and fills %NAME% placeholders in report templates, each in one
 * left-to-right scan that builds a new string and leaves the input unchanged.
 */
#include "agent/reports/HtmlText.h"

namespace Reports {

QString HtmlEscape(const QString& text)
{
    QString result;
    // Reserves an eighth more than the input, room for some entity expansions before the string
    // must grow.
    result.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            result += QLatin1String("&amp;");
            break;
        case u'<':
            result += QLatin1String("&lt;");
            break;
        case u'>':
            result += QLatin1String("&gt;");
            break;
        case u'"':
            result += QLatin1String("&quot;");
            break;
        case u'\'':
            result += QLatin1String("&#39;");
            break;
        default:
            result += c;
        }
    }
    return result;
}

QString FillPlaceholders(const QString& text, const QHash<QString, QString>& values)
{
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(u'%', position);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'%', open + 1);
        if (close < 0)
            break;
        result += QStringView(text).mid(position, open - position);
        // Example: for "50% off %NAME%" with NAME=x, the key " off " between the first two percent
        // signs misses, so "50%" is kept; then NAME is found, giving "50% off x".
        const auto found = values.constFind(text.mid(open + 1, close - open - 1));
        if (found != values.constEnd()) {
            result += found.value();
            position = close + 1;
        } else {
            // Not a placeholder: keep the first '%' and look again from the second, which may
            // open the next placeholder.
            result += u'%';
            position = open + 1;
        }
    }
    // Appends what follows the last placeholder, including a lone '%' that had no partner.
    result += QStringView(text).mid(position);
    return result;
}

} // namespace Reports
