#pragma once

// Report files: names by the local time of writing, UTF-16 text.

#include <QDateTime>
#include <QString>

namespace Reports {

// "yyyy-MM-dd-HH-mm-ss" + suffix (".htm", or "-[EMAIL].htm" for the combined mail report).
QString ReportFileName(const QDateTime& localTime, const QString& suffix);

// Writes text as a new file named by localTime in folder and returns its path; empty when
// the folder is empty or the file cannot be written. A report never replaces an earlier one:
// when the name is taken (two reports within one second), "_2", "_3", ... is added after the
// time, which keeps the names in the order of writing.
QString SaveNewReportFile(
    const QString& folder, const QDateTime& localTime, const QString& suffix, const QString& text);

// UTF-16 little-endian with a byte-order mark, the form the reports are stored in.
QByteArray EncodeUtf16(const QString& text);
// Decodes by the byte-order mark (UTF-16 LE or BE, UTF-8); without one, as UTF-8.
QString DecodeText(const QByteArray& bytes);

// The whole text of a file; false when it cannot be read or is larger than maxBytes.
bool ReadTextFile(const QString& path, QString* text, qint64 maxBytes = 16 * 1024 * 1024);

} // namespace Reports
