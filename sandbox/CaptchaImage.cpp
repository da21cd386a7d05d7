/*
 * Draws a code of digits as an 8-bit grey PNG without any image library. captchaPng measures the
 * canvas in font dots and then scales it up. For each pixel it asks dotSet whether the matching
 * dot of the built-in font is inked, and picks a random dark or light shade. The scan lines are
 * then packed with zlib and wrapped in IHDR, IDAT and IEND chunks through appendChunk.
 * newCaptchaCode and the shading both draw from Qt's global random generator.
 */
#include "sandbox/CaptchaImage.h"

#include <QRandomGenerator>

#include <zlib.h>

#include <array>
#include <cstdint>

namespace Sandbox {

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kScale = 4; // pixels per font dot
constexpr int kGap = 2; // dots between glyphs
constexpr int kMargin = 3; // dots around the code

// 5x7 dot glyphs of the digits, one row a byte, the leftmost dot in bit 4.
constexpr std::array<std::array<std::uint8_t, kGlyphHeight>, 10> kDigits { {
    { 0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E }, // 0
    { 0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E }, // 1
    { 0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F }, // 2
    { 0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E }, // 3
    { 0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02 }, // 4
    { 0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E }, // 5
    { 0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E }, // 6
    { 0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08 }, // 7
    { 0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E }, // 8
    { 0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C }, // 9
} };

// PNG stores sizes, lengths and CRCs as four bytes, most significant first.
void appendBigEndian(QByteArray& out, std::uint32_t value)
{
    out.append(char((value >> 24) & 0xFF));
    out.append(char((value >> 16) & 0xFF));
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

// A chunk is written as the length of its data alone, then its 4-byte type, the data, and a CRC.
// The CRC covers the type and the data but not the length, which is why the type and data are
// joined in one buffer first.
void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    appendBigEndian(png, std::uint32_t(data.size()));
    QByteArray typed(type, 4);
    typed += data;
    png += typed;
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()));
    appendBigEndian(png, std::uint32_t(crc));
}

bool dotSet(const QString& code, int dotX, int dotY)
{
    // Each character takes a cell of 7 dots: 5 for the glyph and 2 for the gap. For example,
    // dotX=13 and dotY=5 give x=10 and y=2, which is character 1, column 3. That reads bit 5-1-3=1
    // of row 2.
    const int cell = kGlyphWidth + kGap;
    const int x = dotX - kMargin;
    const int y = dotY - kMargin;
    // Dots in the margin or below the glyph rows are blank. Dots past the last character are
    // caught by the index check below.
    if (x < 0 || y < 0 || y >= kGlyphHeight)
        return false;
    const int index = x / cell;
    const int column = x % cell;
    if (index >= code.size() || column >= kGlyphWidth)
        return false;
    const QChar c = code.at(index);
    // Any character other than 0-9 is drawn as an empty cell, but it still takes its width.
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        return false;
    return (kDigits[std::size_t(c.unicode() - '0')][std::size_t(y)] >> (kGlyphWidth - 1 - column)) & 1;
}

} // namespace

QString newCaptchaCode(int length)
{
    QString code;
    for (int i = 0; i < length; ++i)
        code += QChar(QLatin1Char(char('0' + QRandomGenerator::global()->bounded(10))));
    return code;
}

QByteArray captchaPng(const QString& code)
{
    // For 6 digits this is 2*3 + 6*7 - 2 = 46 dots wide and 13 high, which gives 184x52 pixels.
    // The trailing gap is dropped. An empty code still gets 6x13 dots from the margins, so the
    // image is never empty.
    const int dotsWide = 2 * kMargin + int(code.size()) * (kGlyphWidth + kGap) - (code.isEmpty() ? 0 : kGap);
    const int dotsHigh = 2 * kMargin + kGlyphHeight;
    const int width = dotsWide * kScale;
    const int height = dotsHigh * kScale;

    // Raw scan lines: a filter byte (0, none) and one grey byte per pixel.
    QByteArray raw;
    // Each scan line holds one filter byte followed by one byte per pixel.
    raw.reserve((width + 1) * height);
    QRandomGenerator* random = QRandomGenerator::global();
    for (int y = 0; y < height; ++y) {
        raw.append(char(0));
        for (int x = 0; x < width; ++x) {
            const bool ink = dotSet(code, x / kScale, y / kScale);
            // A light speckled ground keeps it a picture rather than a text a page could copy.
            const int shade = ink ? 20 + random->bounded(30) : 200 + random->bounded(56);
            raw.append(char(shade));
        }
    }
    // compressBound gives the worst-case size. compress2 then overwrites packedSize with the real
    // length, and on any error it is set to 0, which leaves the IDAT chunk empty.
    uLongf packedSize = compressBound(uLong(raw.size()));
    QByteArray packed(int(packedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
            uLong(raw.size()), Z_BEST_SPEED)
        != Z_OK)
        packedSize = 0;
    packed.truncate(int(packedSize));

    // The IHDR data is 13 bytes: width, height, then five single bytes.
    QByteArray header;
    appendBigEndian(header, std::uint32_t(width));
    appendBigEndian(header, std::uint32_t(height));
    header.append(char(8)); // bit depth
    header.append(char(0)); // colour type: grey
    header.append(char(0)); // compression
    header.append(char(0)); // filter
    header.append(char(0)); // interlace

    // The PNG signature comes first, followed by the chunks in the order the format requires:
    // IHDR, IDAT, IEND.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace Sandbox
