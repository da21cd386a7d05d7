/*
 * Converts registry values between their stored bytes and the text lumiveil-reg reads and writes.
 * kTypes links each type code to its --type option and printed name. EncodeValue builds stored
 * bytes from --data arguments. DisplayLines and ExportLine go the other way: they first use
 * cleanString or cleanMultiString to check that string data has the expected shape, and fall back
 * to hex when it does not. hexLine does the regedit-style wrapping for every hex export line.
 */
#include "platform/registry/RegToolFormat.h"

#include <cstring>
#include <utility>

namespace Platform::RegTool {

namespace {

// A null option marks a type that can be printed but not chosen with --type.
struct TypeEntry {
    DWORD type;
    const char* option;
    const char* name;
};

// TypeName and TypeFromOption both scan this table in order and take the first match.
constexpr TypeEntry kTypes[] = {
    { REG_SZ, "sz", "REG_SZ" },
    { REG_EXPAND_SZ, "expand_sz", "REG_EXPAND_SZ" },
    { REG_BINARY, "binary", "REG_BINARY" },
    { REG_DWORD, "dword", "REG_DWORD" },
    { REG_MULTI_SZ, "multi_sz", "REG_MULTI_SZ" },
    { REG_QWORD, "qword", "REG_QWORD" },
    { REG_NONE, nullptr, "REG_NONE" },
};

// regedit breaks hex data after the comma that takes a line past this many columns.
constexpr int kHexLineColumns = 76;

// Two bytes per UTF-16 code unit, with no terminator added, so "ab" gives 4 bytes.
QByteArray utf16Bytes(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QString textFromBytes(const QByteArray& bytes)
{
    // Integer division drops an odd trailing byte.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

// A string as stored by SetStringValue: even length, one terminator, at the end.
std::optional<QString> cleanString(const QByteArray& data)
{
    // A 2-byte "\0" passes and gives the empty string.
    if (data.size() < 2 || data.size() % 2 != 0)
        return std::nullopt;
    const QString text = textFromBytes(data);
    // The only null must be the last code unit. "a\0" passes as "a"; "a\0b\0" fails because its
    // first null is not the last.
    if (text.back() != QChar(u'\0') || text.indexOf(QChar(u'\0')) != text.size() - 1)
        return std::nullopt;
    return text.chopped(1);
}

// Accepts no bytes, a lone terminator, or a double-null ending as the empty list. Otherwise
// "a\0b\0\0" is chopped to "a\0b" and split into {a, b}, and an empty item anywhere rejects the
// whole data.
std::optional<QStringList> cleanMultiString(const QByteArray& data)
{
    if (data.size() % 2 != 0)
        return std::nullopt;
    QString text = textFromBytes(data);
    if (text.isEmpty())
        return QStringList();
    if (!text.endsWith(QStringLiteral("\0\0")) && text != QStringLiteral("\0"))
        return std::nullopt;
    text.chop(text.size() == 1 ? 1 : 2);
    if (text.isEmpty())
        return QStringList();
    const QStringList items = text.split(QChar(u'\0'));
    for (const QString& item : items) {
        if (item.isEmpty())
            return std::nullopt;
    }
    return items;
}

// Hex is used when "0x" has digits after it; decimal is used when the text starts with a digit.
// Bare "0x" falls to the decimal parse, which fails, so it is rejected. Decimal text with a-f
// letters passes the character loop but fails the base-10 parse.
std::optional<quint64> parseNumber(const QString& text, quint64 max)
{
    bool ok = false;
    quint64 value = 0;
    if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) && text.size() > 2)
        value = QStringView(text).mid(2).toULongLong(&ok, 16);
    else if (!text.isEmpty() && text.front().isDigit())
        value = text.toULongLong(&ok, 10);
    // toULongLong accepts surrounding blanks and signs in some forms; require plain digits.
    for (QChar c : QStringView(text).mid(text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? 2 : 0)) {
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return std::nullopt;
    }
    // The max bound rejects, for example, 0x100000000 as a dword.
    if (!ok || value > max)
        return std::nullopt;
    return value;
}

QString quoted(const QString& text)
{
    QString escaped = text;
    // Backslashes are doubled before quotes are escaped, so the backslash added in front of each
    // quote is not doubled again.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// column starts at the prefix width. When a comma takes it past 76, the line goes on after
// backslash-newline with a two-space indent, and column resets to 2. The last byte has no comma,
// so a break never follows it.
QString hexLine(const QString& prefix, const QByteArray& data)
{
    QString line = prefix;
    qsizetype column = prefix.size();
    for (qsizetype i = 0; i < data.size(); ++i) {
        const QString byte = QStringLiteral("%1").arg(quint8(data.at(i)), 2, 16, QLatin1Char('0'));
        line += byte;
        column += 2;
        if (i + 1 < data.size()) {
            line += QLatin1Char(',');
            ++column;
            if (column > kHexLineColumns) {
                line += QStringLiteral("\\\n  ");
                column = 2;
            }
        }
    }
    return line;
}

// REGEDIT4 files are 8-bit text: hex(2) and hex(7) hold the strings in the file's encoding
// (UTF-8 here) with single-byte terminators.
QByteArray eightBit(const QStringList& items, bool listTerminator)
{
    QByteArray bytes;
    for (const QString& item : items) {
        bytes += item.toUtf8();
        bytes += '\0';
    }
    if (listTerminator)
        bytes += '\0';
    return bytes;
}

} // namespace

// A type missing from the table, such as 0x20, is printed as "REG_0x20".
QString TypeName(DWORD type)
{
    for (const TypeEntry& entry : kTypes) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    return QStringLiteral("REG_0x%1").arg(type, 0, 16);
}

std::optional<DWORD> TypeFromOption(const QString& option)
{
    for (const TypeEntry& entry : kTypes) {
        // The null-option check keeps REG_NONE from ever matching a --type argument.
        if (entry.option && option.compare(QLatin1String(entry.option), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    return std::nullopt;
}

bool EncodeValue(DWORD type, const QStringList& data, QByteArray* bytes, QString* error)
{
    const auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (type == REG_MULTI_SZ) {
        // Each item is written as UTF-16 plus a 2-byte terminator, then a second terminator ends
        // the list. With no items the result is just 2 zero bytes.
        QByteArray out;
        for (const QString& item : data) {
            if (item.isEmpty())
                return fail(QStringLiteral("multi_sz items must not be empty (an empty item ends the list)"));
            out += utf16Bytes(item);
            out.append(2, '\0');
        }
        out.append(2, '\0');
        *bytes = out;
        return true;
    }
    // Every type other than multi_sz takes exactly one --data.
    if (data.size() != 1)
        return fail(QStringLiteral("exactly one --data is needed for this type"));
    const QString& text = data.front();
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        *bytes = utf16Bytes(text);
        // The appended terminator is the single final null that cleanString requires.
        bytes->append(2, '\0');
        return true;
    case REG_DWORD: {
        const auto value = parseNumber(text, 0xFFFFFFFFull);
        if (!value)
            return fail(QStringLiteral("dword data must be a number from 0 to 4294967295 (or 0x hex): %1").arg(text));
        const DWORD dword = DWORD(*value);
        *bytes = QByteArray(reinterpret_cast<const char*>(&dword), sizeof dword);
        return true;
    }
    case REG_QWORD: {
        const auto value = parseNumber(text, ~0ull);
        if (!value)
            return fail(
                QStringLiteral("qword data must be a number from 0 to 18446744073709551615 (or 0x hex): %1").arg(text));
        const QWORD qword = *value;
        *bytes = QByteArray(reinterpret_cast<const char*>(&qword), sizeof qword);
        return true;
    }
    case REG_BINARY: {
        // Empty text passes both checks and stores zero bytes.
        if (text.size() % 2 != 0)
            return fail(QStringLiteral("binary data must be an even number of hex digits"));
        for (QChar c : text) {
            const char16_t u = c.toLower().unicode();
            if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')))
                return fail(QStringLiteral("binary data must be hex digits only: %1").arg(text));
        }
        *bytes = QByteArray::fromHex(text.toLatin1());
        return true;
    }
    default:
        return fail(QStringLiteral("unsupported type"));
    }
}

QStringList DisplayLines(DWORD type, const QByteArray& data)
{
    // Computed up front as the fallback for every case that does not fit its type.
    const QString hex = QString::fromLatin1(data.toHex());
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        // Text up to the first terminator, as the Win32 string readers take it.
        const QString text = textFromBytes(data);
        // Without a terminator the whole text is shown.
        const qsizetype end = text.indexOf(QChar(u'\0'));
        return { end < 0 ? text : text.left(end) };
    }
    case REG_DWORD:
        // A dword of any other size is shown as hex, and qword is handled the same way.
        if (data.size() == sizeof(DWORD)) {
            DWORD value;
            std::memcpy(&value, data.constData(), sizeof value);
            return { QString::number(value) };
        }
        return { hex };
    case REG_QWORD:
        if (data.size() == sizeof(QWORD)) {
            QWORD value;
            std::memcpy(&value, data.constData(), sizeof value);
            return { QString::number(value) };
        }
        return { hex };
    case REG_MULTI_SZ:
        // Malformed multi-string data is shown as hex rather than partly split.
        if (const auto items = cleanMultiString(data))
            return *items;
        return { hex };
    default:
        return { hex };
    }
}

QString ExportLine(const QString& name, DWORD type, const QByteArray& data)
{
    // An empty name is the default value and is written as @.
    const QString prefix = (name.isEmpty() ? QStringLiteral("@") : quoted(name)) + QLatin1Char('=');
    switch (type) {
    case REG_SZ:
        if (const auto text = cleanString(data))
            return prefix + quoted(*text);
        break;
    case REG_DWORD:
        if (data.size() == sizeof(DWORD)) {
            DWORD value;
            std::memcpy(&value, data.constData(), sizeof value);
            // Eight lower-case hex digits, zero-padded, so 255 is written as dword:000000ff.
            return prefix + QStringLiteral("dword:%1").arg(value, 8, 16, QLatin1Char('0'));
        }
        break;
    case REG_BINARY:
        // Binary data is always written byte for byte, even when empty.
        return hexLine(prefix + QStringLiteral("hex:"), data);
    case REG_EXPAND_SZ:
        // Expand strings and multi-strings that fail their checks drop through to the raw hex(N)
        // form below.
        if (const auto text = cleanString(data))
            return hexLine(prefix + QStringLiteral("hex(2):"), eightBit({ *text }, false));
        break;
    case REG_MULTI_SZ:
        if (const auto items = cleanMultiString(data))
            return hexLine(prefix + QStringLiteral("hex(7):"), eightBit(*items, true));
        break;
    default:
        break;
    }
    // Anything else, and data that does not fit its type, goes out byte for byte.
    return hexLine(prefix + QStringLiteral("hex(%1):").arg(type, 0, 16), data);
}

} // namespace Platform::RegTool
