#pragma once

// How policy files are stored: written as UTF-16 little-endian without byte-order mark; read
// as UTF-16, or, when that reading holds no "<?", as 8-bit text in the system's code page
// (here: UTF-8 when the bytes are valid UTF-8, else Windows-1252).

#include <QByteArray>
#include <QString>

namespace Settings {

// Policy files larger than this are refused: a policy is a few kilobytes, even with many
// apps.
inline constexpr qint64 kMaxPolicyFileBytes = 4 * 1024 * 1024;

QByteArray EncodePolicyFile(const QString& text);
QString DecodePolicyFile(const QByteArray& bytes);

// UTF-16 little-endian bytes as text; a trailing odd byte is dropped, a byte-order mark kept.
QString DecodeUtf16Le(const QByteArray& bytes);

// 8-bit text as the system's code page reads it.
QString DecodeAnsiText(const QByteArray& bytes);

} // namespace Settings
