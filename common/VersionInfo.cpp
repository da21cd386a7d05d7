/*
 * Reads a version table out of an ELF note, from a module file, an in-memory image, the running
 * program or the module holding an address, and parses it into two four-part versions, a
 * translation value and an ordered list of key/value strings. Each load path starts from a cleared
 * table, so a failed load leaves the object unloaded and empty. ParseTable is the only place that
 * sets m_loaded. The version and translation getters return false until a load succeeds, while the
 * string getters return empty results. CFileVersion converts between 32-bit halves, dotted text
 * and ordered comparison.
 */
#include "common/VersionInfo.h"

#include "common/ErrorText.h"

#include "common/ElfNote.h"
#include "platform/paths/Paths.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The first 32-bit word of the table must equal this value, or ParseTable rejects the table.
constexpr quint32 kSignature = 0xFEEF04BD;
// The fixed part: signature, layout, file MS/LS, product MS/LS, translation.
constexpr qsizetype kFixedBytes = 7 * 4;

// Little-endian: the byte at offset is the lowest, so bytes 01 00 02 00 give 0x00020001. The
// caller must keep offset + 4 within the view; ParseTable's size check does this for offsets up to
// 24.
quint32 readU32(QByteArrayView bytes, qsizetype offset)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value |= quint32(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return value;
}

} // namespace

CFileVersion CFileVersion::FromHalves(quint32 ms, quint32 ls)
{
    // The high half becomes the first part. For example ms 0x00010002 and ls 0x00030004 give
    // 1.2.3.4.
    return CFileVersion { quint16(ms >> 16), quint16(ms & 0xFFFF), quint16(ls >> 16), quint16(ls & 0xFFFF) };
}

bool CFileVersion::Parse(const QString& text, CFileVersion* version)
{
    // Text without dots gives one part. Empty text or "1..2" gives an empty part, which the check
    // below refuses.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() > 4)
        return false;
    quint16 values[4] = {};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Limiting a part to five characters keeps toUInt from seeing long digit runs. 99999 still
        // fits here and is caught by the 0xFFFF check.
        if (part.isEmpty() || part.size() > 5)
            return false;
        // Only ASCII digits pass, so signs, blanks and other characters fail whatever toUInt would
        // make of them.
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        const uint value = part.toUInt();
        if (value > 0xFFFF)
            return false;
        // Parts not given stay 0, so "7.1" becomes 7.1.0.0.
        values[i] = quint16(value);
    }
    *version = CFileVersion { values[0], values[1], values[2], values[3] };
    return true;
}

QString CFileVersion::ToString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision);
}

bool CompareVersionStrings(const QString& a, const QString& b, int* result)
{
    CFileVersion left, right;
    if (!CFileVersion::Parse(a, &left) || !CFileVersion::Parse(b, &right))
        return false;
    // The defaulted ordering compares major, then minor, build and revision. "1.10" against "1.9"
    // gives 1, where a plain text comparison would give the opposite.
    const auto order = left <=> right;
    *result = order < 0 ? -1 : (order > 0 ? 1 : 0);
    return true;
}

void CVersionInfoEx::Clear()
{
    // Resets every field so that a failed load cannot leave a previously loaded table visible.
    m_loaded = false;
    m_fileVersion = {};
    m_productVersion = {};
    m_translation = 0;
    m_strings.clear();
}

bool CVersionInfoEx::Load(const QString& path, QString* error)
{
    Clear();
    // Only a regular file: a FIFO or device would block or never end.
    const QFileInfo info(path);
    if (!info.isFile())
        return Common::Fail(error, QStringLiteral("%1 is not a file").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Common::Fail(error, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    QByteArray desc;
    QString elfError;
    // A non-ELF file or one without the note ends here, with the table already cleared. The note
    // search's message is prefixed with the path.
    if (!Elf::FindElfNote(Elf::CFileSource(&file), kNoteOwner, kNoteType, &desc, &elfError))
        return Common::Fail(error, QStringLiteral("%1: %2").arg(path, elfError));
    return ParseTable(desc, error);
}

bool CVersionInfoEx::LoadFromImage(QByteArrayView image, QString* error)
{
    Clear();
    QByteArray desc;
    // The note search's error goes out unchanged, without a path.
    if (!Elf::FindElfNote(image, kNoteOwner, kNoteType, &desc, error))
        return false;
    return ParseTable(desc, error);
}

bool CVersionInfoEx::LoadCurrentProcess(QString* error)
{
    const QString path = Platform::ExecutablePath();
    if (path.isEmpty()) {
        // Cleared here because Load, which clears, is not reached on this path.
        Clear();
        return Common::Fail(error, QStringLiteral("the running program's file is unknown"));
    }
    return Load(path, error);
}

bool CVersionInfoEx::LoadModuleOf(const void* address, QString* error)
{
    const QString path = Platform::ModulePathOf(address);
    if (path.isEmpty()) {
        Clear();
        return Common::Fail(error, QStringLiteral("no loaded module holds that address"));
    }
    return Load(path, error);
}

bool CVersionInfoEx::ParseTable(QByteArrayView table, QString* error)
{
    // Checking 28 bytes first keeps every readU32 below in bounds, since the highest read covers
    // bytes 24 to 27.
    if (table.size() < kFixedBytes || readU32(table, 0) != kSignature)
        return Common::Fail(error, QStringLiteral("the version note has no valid fixed part"));
    // Layout 1.x; a later major layout may move the fields.
    if ((readU32(table, 4) >> 16) != 1)
        return Common::Fail(error, QStringLiteral("unknown version note layout"));
    // Offsets 8 and 12 hold the file version halves, 16 and 20 the product version halves, and 24
    // the translation.
    m_fileVersion = CFileVersion::FromHalves(readU32(table, 8), readU32(table, 12));
    m_productVersion = CFileVersion::FromHalves(readU32(table, 16), readU32(table, 20));
    m_translation = readU32(table, 24);

    // "key\0value\0" pairs up to an empty key or the end; a string without its terminator
    // ends the table there.
    qsizetype pos = kFixedBytes;
    const auto nextString = [&](QString* out) {
        // The search starts at pos. With no terminator left, the lambda returns false and pos
        // stays put.
        const qsizetype end = table.indexOf('\0', pos);
        if (end < 0)
            return false;
        *out = QString::fromUtf8(table.sliced(pos, end - pos));
        pos = end + 1;
        return true;
    };
    QString key, value;
    // Stops at an empty key or at a key or value without a terminator, keeping the pairs read so
    // far; in the last case the lone key is dropped. Duplicate keys are all kept.
    while (nextString(&key) && !key.isEmpty() && nextString(&value))
        m_strings.append({ key, value });
    // Set even when the string part was cut short or is missing, so a table with only its fixed
    // part still counts as loaded.
    m_loaded = true;
    return true;
}

QString CVersionInfoEx::GetString(const QString& name) const
{
    // A case-sensitive linear search in which the first matching key wins, which matters when a
    // key appears more than once.
    for (const auto& [key, value] : m_strings) {
        if (key == name)
            return value;
    }
    return {};
}

QStringList CVersionInfoEx::GetStringNames() const
{
    QStringList names;
    for (const auto& entry : m_strings)
        names.append(entry.first);
    return names;
}

bool CVersionInfoEx::GetFileVersion(CFileVersion* version) const
{
    // When nothing is loaded, *version is left untouched.
    if (!m_loaded)
        return false;
    *version = m_fileVersion;
    return true;
}

bool CVersionInfoEx::GetProductVersion(CFileVersion* version) const
{
    if (!m_loaded)
        return false;
    *version = m_productVersion;
    return true;
}

bool CVersionInfoEx::GetTranslation(quint32* translation) const
{
    if (!m_loaded)
        return false;
    *translation = m_translation;
    return true;
}
