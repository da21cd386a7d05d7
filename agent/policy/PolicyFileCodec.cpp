/*
 * Converts policy text to and from the bytes of a policy file. Writing emits each UTF-16 unit as
 * two bytes, low byte first. Reading first tries that same layout and strips a leading byte-order
 * mark. If the result holds no "<?", the bytes are re-read as UTF-8, or as Windows-1252 when they
 * are not valid UTF-8.
 */
#include "agent/policy/PolicyFileCodec.h"

#include <QStringDecoder>

namespace Settings {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five unassigned bytes map to the
// C1 controls of the same number, as Windows' own conversion does.
const char16_t kCp1252High[32] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

// There is one output unit per input byte, so the string is sized to the byte count up front.
// Bytes 0x80-0x9F are looked up at index byte - 0x80 (0x85 reads entry 5), and every other byte
// keeps its own code point.
QString decodeCp1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

} // namespace

QString DecodeUtf16Le(const QByteArray& bytes)
{
    // Integer division drops a trailing odd byte: 5 bytes give 2 units. Each unit is low | high <<
    // 8, so the bytes 3C 00 give U+003C.
    const qsizetype chars = bytes.size() / 2;
    QString text(chars, Qt::Uninitialized);
    for (qsizetype i = 0; i < chars; ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = QChar(static_cast<char16_t>(low | (high << 8)));
    }
    return text;
}

QByteArray EncodePolicyFile(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        // Units are written as they are, so a character outside the BMP goes out as its two
        // surrogate units. No byte-order mark is added.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

QString DecodeAnsiText(const QByteArray& bytes)
{
    // The decoder is stateless, so hasError reports an invalid sequence anywhere in the whole
    // buffer and sends the bytes to the Windows-1252 reading.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeCp1252(bytes);
}

QString DecodePolicyFile(const QByteArray& bytes)
{
    QString text = DecodeUtf16Le(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Only the UTF-16 reading that shows "<?" is kept. A text without it is always re-read as
    // 8-bit bytes.
    if (text.contains(QLatin1String("<?")))
        return text;
    QString ansi = DecodeAnsiText(bytes);
    if (ansi.startsWith(QChar(0xFEFF)))
        ansi.remove(0, 1);
    return ansi;
}

} // namespace Settings
