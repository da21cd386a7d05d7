#include "sandbox/Html.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Sandbox::Html {

QString escape(const QString& text)
{
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

QString fill(QString page, std::initializer_list<std::pair<const char*, QString>> values)
{
    for (const auto& [name, value] : values)
        page.replace(QStringLiteral("{{%1}}").arg(QLatin1String(name)), value);
    return page;
}

QString jsString(const QString& text)
{
    // A one-element JSON array gives the quoted, escaped string; "</" is broken up so that the
    // text cannot end the surrounding script element.
    QString array = QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact));
    array = array.mid(1, array.size() - 2);
    array.replace(QLatin1String("</"), QLatin1String("<\\/"));
    return array;
}

} // namespace Sandbox::Html
