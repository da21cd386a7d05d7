/*
 * Names, writes and reads report files. SaveNewReportFile builds a timestamp name, encodes the
 * text with EncodeUtf16 and claims the first free name in the folder. ReadTextFile and DecodeText
 * read files back by their byte-order mark. ReportFileName gives the same name as the first try of
 * SaveNewReportFile.
 */
#include "agent/reports/ReportFiles.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace Reports {

namespace {

// Enough for any burst of reports within one second; past it the report is dropped rather
// than written over another.
constexpr int kMaxSameSecondNames = 1000;

} // namespace

QString ReportFileName(const QDateTime& localTime, const QString& suffix)
{
    // The fields run from year down to second, so the names sort in time order as text.
    return localTime.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")) + suffix;
}

QByteArray EncodeUtf16(const QString& text)
{
    QByteArray bytes;
    // Two bytes for the mark plus two per UTF-16 unit.
    bytes.reserve(2 + text.size() * 2);
    bytes.append('\xFF').append('\xFE');
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // Low byte first, which makes the output little-endian; surrogate pairs pass through as
        // their two units.
        bytes.append(static_cast<char>(unit & 0xFF));
        bytes.append(static_cast<char>(unit >> 8));
    }
    return bytes;
}

QString DecodeText(const QByteArray& bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    // Data without a recognised mark falls back to UTF-8.
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

QString SaveNewReportFile(const QString& folder, const QDateTime& localTime, const QString& suffix, const QString& text)
{
    if (folder.isEmpty())
        return QString();
    const QString stem = localTime.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
    const QByteArray bytes = EncodeUtf16(text);
    for (int n = 1; n <= kMaxSameSecondNames; ++n) {
        // The first try has no counter; later tries use _2 up to _1000.
        const QString name = n == 1 ? stem + suffix : stem + QStringLiteral("_%1").arg(n) + suffix;
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        // NewOnly: the check for an existing name and the creation are one step.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Only a name that is already taken moves on to the next number; any other open
            // failure ends the save.
            if (file.exists())
                continue;
            return QString();
        }
        // A short write or a failed flush removes the partial file, so no truncated report remains
        // under that name.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            file.close();
            file.remove();
            return QString();
        }
        return path;
    }
    return QString();
}

bool ReadTextFile(const QString& path, QString* text, qint64 maxBytes)
{
    QFile file(path);
    // Files over maxBytes are refused before any of their content is read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return false;
    *text = DecodeText(file.readAll());
    return true;
}

} // namespace Reports
