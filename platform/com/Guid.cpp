/*
 * Converts GUIDs to and from the braced text form. Parsing reads each hex field at a fixed
 * position and writes the result only after every field has been read.
 */
#include "platform/com/Guid.h"

namespace Platform::Com {

QString StringFromGUID(const GUID& g)
{
    return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
        g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

namespace {
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads digits most significant first, so "1A" gives 1*16+10 = 26. The first non-hex character
// returns false and leaves *out unchanged.
bool readHex(const QString& text, int pos, int digits, std::uint64_t* out)
{
    std::uint64_t value = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = hexValue(text.at(pos + i));
        if (v < 0)
            return false;
        value = (value << 4) | unsigned(v);
    }
    *out = value;
    return true;
}
} // namespace

bool GUIDFromString(const QString& text, GUID* guid)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters, dashes at 9, 14, 19 and 24.
    if (!guid || text.size() != 38 || text.at(0) != u'{' || text.at(37) != u'}')
        return false;
    for (int dash : { 9, 14, 19, 24 }) {
        if (text.at(dash) != u'-')
            return false;
    }
    GUID result;
    std::uint64_t v = 0;
    if (!readHex(text, 1, 8, &v))
        return false;
    result.Data1 = std::uint32_t(v);
    if (!readHex(text, 10, 4, &v))
        return false;
    result.Data2 = std::uint16_t(v);
    if (!readHex(text, 15, 4, &v))
        return false;
    result.Data3 = std::uint16_t(v);
    // Data4's first two bytes sit before the dash at 24 and the other six after it, two characters
    // each.
    const int bytePos[8] = { 20, 22, 25, 27, 29, 31, 33, 35 };
    for (int i = 0; i < 8; ++i) {
        if (!readHex(text, bytePos[i], 2, &v))
            return false;
        result.Data4[i] = std::uint8_t(v);
    }
    *guid = result;
    return true;
}

GUID MakeGuid(const char* text)
{
    GUID g;
    // Latin-1 turns each byte of the literal into one character. A non-ASCII byte then fails the
    // hex check instead of shifting the positions.
    if (!GUIDFromString(QString::fromLatin1(text), &g))
        return GUID_NULL;
    return g;
}

bool IsEqualGUID(const GUID& a, const GUID& b)
{
    return a == b;
}

} // namespace Platform::Com
