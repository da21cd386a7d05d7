/*
 * Parses four-part version texts into numbers and compares them number by number. The baseline is
 * the version fixed at build time through LUMIVEIL_PRODUCT_VERSION.
 */
#include "service/UpdateVersion.h"

#include <QStringList>

namespace Service {

QString BaselineVersion()
{
    return QStringLiteral(LUMIVEIL_PRODUCT_VERSION);
}

std::optional<UpdateVersionNumbers> ParseUpdateVersion(const QString& text)
{
    QString normalised;
    normalised.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char(','))
            normalised += QLatin1Char('.');
        else if (!c.isSpace())
            normalised += c;
    }
    const QStringList pieces = normalised.split(QLatin1Char('.'));
    if (pieces.size() != 4)
        return std::nullopt;
    UpdateVersionNumbers numbers {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // toInt rejects empty pieces and values outside int. The round trip rejects leading zeros
        // and a plus sign ("0186" prints as "186"), though "-1" passes it.
        const int value = pieces[i].toInt(&ok);
        // The canonical form only: what "%d" prints for the value, nothing more or less.
        if (!ok || QString::number(value) != pieces[i])
            return std::nullopt;
        numbers[i] = value;
    }
    return numbers;
}

int CompareUpdateVersions(const QString& a, const QString& b)
{
    const std::optional<UpdateVersionNumbers> left = ParseUpdateVersion(a);
    const std::optional<UpdateVersionNumbers> right = ParseUpdateVersion(b);
    if (!left || !right)
        return 0;
    for (int i = 0; i < 4; ++i) {
        if ((*left)[i] != (*right)[i])
            return (*left)[i] < (*right)[i] ? -1 : 1;
    }
    return 0;
}

} // namespace Service
