/*
 * Locates one note by owner name and type inside a 32- or 64-bit little-endian ELF image read
 * through an IByteSource, fetching only the header, the table entries and the note areas it needs.
 * FindElfNote reads the header with readHeader, then walks the section table and, only when that
 * finds nothing, the program header table; each note-typed entry's bytes go through searchArea to
 * FindNoteInArea. Each table's count and entry size are checked with tableFits before its loop,
 * and every read goes through IByteSource::Read or Reader, which refuse a range outside the data
 * instead of reading past it.
 */
#include "common/ElfNote.h"

#include <QFileDevice>

namespace Elf {

namespace {

// Type values of a note section (sh_type) and a note segment (p_type), and the program header
// count that marks extended numbering.
constexpr std::uint32_t kShtNote = 7;
constexpr std::uint32_t kPtNote = 4;
constexpr std::uint16_t kPnXnum = 0xFFFF;
// Values of e_ident[EI_CLASS] and e_ident[EI_DATA]; only the little-endian data encoding is
// accepted.
constexpr unsigned char kClass32 = 1;
constexpr unsigned char kClass64 = 2;
constexpr unsigned char kDataLittleEndian = 1;

// Byte-wise little-endian reads: the image has no alignment guarantee.
class Reader {
public:
    // Keeps a pointer into the viewed bytes, not a copy, so those bytes must outlive the Reader.
    explicit Reader(QByteArrayView bytes)
        : m_data(reinterpret_cast<const unsigned char*>(bytes.data()))
        , m_size(static_cast<std::uint64_t>(bytes.size()))
    {
    }

    std::uint64_t size() const { return m_size; }

    // True when [offset, offset + length) lies inside the image.
    bool contains(std::uint64_t offset, std::uint64_t length) const
    {
        // Written as a subtraction so that offset + length cannot wrap: in a 100-byte image,
        // offset 8 with length 2^64 - 4 would wrap to 4 and pass if added, but fails here because
        // the length exceeds 92.
        return offset <= m_size && length <= m_size - offset;
    }

    bool u16(std::uint64_t offset, std::uint16_t* value) const { return read(offset, 2, value); }
    bool u32(std::uint64_t offset, std::uint32_t* value) const { return read(offset, 4, value); }
    bool u64(std::uint64_t offset, std::uint64_t* value) const { return read(offset, 8, value); }

    // No range check here; each caller in this file checks the range with contains first.
    QByteArrayView view(std::uint64_t offset, std::uint64_t length) const
    {
        return QByteArrayView(reinterpret_cast<const char*>(m_data + offset), static_cast<qsizetype>(length));
    }

private:
    // Assembles the bytes lowest first, so 0x34 0x12 gives 0x1234 for u16. A range outside the
    // image returns false and leaves *value unchanged, which is why callers start their variables
    // at 0.
    template <typename T> bool read(std::uint64_t offset, unsigned bytes, T* value) const
    {
        if (!contains(offset, bytes))
            return false;
        T result = 0;
        for (unsigned i = 0; i < bytes; ++i)
            result |= static_cast<T>(static_cast<T>(m_data[offset + i]) << (8 * i));
        *value = result;
        return true;
    }

    const unsigned char* m_data;
    std::uint64_t m_size;
};

// The parts of the ELF header this reader needs, widened to 64 bits.
struct Header {
    bool is64 = false;
    std::uint64_t phoff = 0;
    std::uint64_t shoff = 0;
    std::uint64_t phentsize = 0;
    std::uint64_t phnum = 0;
    std::uint64_t shentsize = 0;
    std::uint64_t shnum = 0;
};

// One note area: where its bytes are and how its notes are aligned.
struct Area {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t alignment = 4;
};

// Any declared alignment other than 8, including 0 and 1, becomes 4, so the result is always one
// that FindNoteInArea accepts.
std::uint64_t noteAlignment(std::uint64_t declared)
{
    // Notes are 4-byte aligned, except the 8-byte ones (GNU properties) of 64-bit files.
    return declared == 8 ? 8 : 4;
}

// Rounds up to a power-of-two alignment: alignUp(17, 4) = 20, while alignUp(20, 4) stays 20.
std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// A null error is left alone and the result is always false, so callers can return it directly.
bool setError(QString* error, const char* text)
{
    if (error)
        *error = QString::fromLatin1(text);
    return false;
}

// Largest note area read into memory. Real note sections are a few hundred bytes; the cap
// keeps a hostile header from making the reader allocate the whole file.
constexpr std::uint64_t kMaxNoteArea = 16 * 1024 * 1024;

// The 16 identification bytes are read first because the class byte decides whether the full
// header is 52 or 64 bytes; the fields then come from that class's fixed offsets, with 32-bit
// offsets widened.
bool readHeader(const IByteSource& source, Header* header, QString* error)
{
    QByteArray bytes;
    if (!source.Read(0, 16, &bytes))
        return setError(error, "file too short for an ELF header");
    if (!bytes.startsWith("\x7f"
                          "ELF"))
        return setError(error, "not an ELF file");
    const auto elfClass = static_cast<unsigned char>(bytes[4]);
    if (elfClass != kClass32 && elfClass != kClass64)
        return setError(error, "unknown ELF class");
    if (static_cast<unsigned char>(bytes[5]) != kDataLittleEndian)
        return setError(error, "not a little-endian ELF file");

    header->is64 = elfClass == kClass64;
    if (!source.Read(0, header->is64 ? 64 : 52, &bytes))
        return setError(error, "truncated ELF header");
    // The second Read returned exactly 52 or 64 bytes, so none of the fixed-offset reads below can
    // fail, and their results go unchecked.
    const Reader in(bytes);
    std::uint16_t phentsize = 0, phnum = 0, shentsize = 0, shnum = 0;
    if (header->is64) {
        in.u64(32, &header->phoff);
        in.u64(40, &header->shoff);
        in.u16(54, &phentsize);
        in.u16(56, &phnum);
        in.u16(58, &shentsize);
        in.u16(60, &shnum);
    } else {
        std::uint32_t phoff = 0, shoff = 0;
        in.u32(28, &phoff);
        in.u32(32, &shoff);
        in.u16(42, &phentsize);
        in.u16(44, &phnum);
        in.u16(46, &shentsize);
        in.u16(48, &shnum);
        header->phoff = phoff;
        header->shoff = shoff;
    }
    header->phentsize = phentsize;
    header->phnum = phnum;
    header->shentsize = shentsize;
    header->shnum = shnum;
    return true;
}

// The smallest entry this reader decodes; a table that declares a smaller entry size is rejected
// before any of its entries is read.
std::uint64_t sectionEntrySize(const Header& h)
{
    return h.is64 ? 64 : 40;
}
std::uint64_t segmentEntrySize(const Header& h)
{
    return h.is64 ? 56 : 32;
}

// Section header i: type and note area. False when the entry is not inside the file.
bool readSection(const IByteSource& source, const Header& h, std::uint64_t i, std::uint32_t* type, Area* area,
    std::uint64_t* count = nullptr)
{
    // The entry is located with the declared shentsize, but only the standard entry size is read,
    // so entries declared larger are decoded from their leading fields. *count receives sh_size,
    // which for section 0 under extended numbering is the real section count.
    QByteArray bytes;
    if (!source.Read(h.shoff + i * h.shentsize, sectionEntrySize(h), &bytes))
        return false;
    const Reader in(bytes);
    if (h.is64) {
        in.u32(4, type);
        in.u64(24, &area->offset);
        in.u64(32, &area->size);
        in.u64(48, &area->alignment);
    } else {
        std::uint32_t offset = 0, size = 0, alignment = 0;
        in.u32(4, type);
        in.u32(16, &offset);
        in.u32(20, &size);
        in.u32(32, &alignment);
        *area = Area { offset, size, alignment };
    }
    if (count)
        *count = area->size;
    return true;
}

bool readSegment(const IByteSource& source, const Header& h, std::uint64_t i, std::uint32_t* type, Area* area)
{
    // Same layout rule as readSection: stride by the declared phentsize, read only the standard
    // segment entry size.
    QByteArray bytes;
    if (!source.Read(h.phoff + i * h.phentsize, segmentEntrySize(h), &bytes))
        return false;
    const Reader in(bytes);
    if (h.is64) {
        in.u32(0, type);
        in.u64(8, &area->offset);
        in.u64(32, &area->size);
        in.u64(48, &area->alignment);
    } else {
        std::uint32_t offset = 0, size = 0, alignment = 0;
        in.u32(0, type);
        in.u32(4, &offset);
        in.u32(16, &size);
        in.u32(28, &alignment);
        *area = Area { offset, size, alignment };
    }
    return true;
}

// True when a table of count entries of entsize bytes at offset lies inside the file and
// each entry is at least minimum bytes long.
bool tableFits(
    const IByteSource& source, std::uint64_t offset, std::uint64_t count, std::uint64_t entsize, std::uint64_t minimum)
{
    // A zero count means there is no table, and an entry size below minimum also keeps the
    // division below from dividing by zero. Dividing instead of multiplying count by entsize keeps
    // a huge declared count from overflowing: 1,000 entries of 64 bytes at offset 0 need a file of
    // at least 64,000 bytes.
    if (count == 0 || entsize < minimum)
        return false;
    const std::uint64_t size = source.Size();
    if (offset > size || count > (size - offset) / entsize)
        return false;
    return true;
}

bool searchArea(const IByteSource& source, const Area& area, QByteArrayView owner, std::uint32_t type, QByteArray* desc)
{
    // An area larger than kMaxNoteArea counts as holding no match, so the search simply goes on
    // with the next entry.
    if (area.size > kMaxNoteArea)
        return false;
    QByteArray bytes;
    if (!source.Read(area.offset, area.size, &bytes))
        return false;
    // The walk's padding follows the entry's declared alignment, so 8-byte notes in 64-bit files
    // are stepped over correctly.
    return FindNoteInArea(bytes, noteAlignment(area.alignment), owner, type, desc);
}

bool searchSections(const IByteSource& source, Header h, QByteArrayView owner, std::uint32_t type, QByteArray* desc)
{
    // h is a copy, so the count read under extended numbering below does not carry over into
    // searchSegments. A zero shoff means the file has no section table.
    if (h.shoff == 0 || h.shentsize < sectionEntrySize(h))
        return false;
    // Extended numbering: with more sections than fit 16 bits the count is the size of
    // section 0.
    if (h.shnum == 0) {
        std::uint32_t ignoredType = 0;
        Area ignored;
        // Section 0 is read before tableFits has checked the table, but Read itself refuses an
        // entry that lies outside the file.
        if (!readSection(source, h, 0, &ignoredType, &ignored, &h.shnum))
            return false;
    }
    if (!tableFits(source, h.shoff, h.shnum, h.shentsize, sectionEntrySize(h)))
        return false;
    for (std::uint64_t i = 0; i < h.shnum; ++i) {
        std::uint32_t sectionType = 0;
        Area area;
        // A failed entry read ends the section search with false instead of skipping that entry;
        // FindElfNote then tries the segments.
        if (!readSection(source, h, i, &sectionType, &area))
            return false;
        if (sectionType == kShtNote && searchArea(source, area, owner, type, desc))
            return true;
    }
    return false;
}

bool searchSegments(const IByteSource& source, Header h, QByteArrayView owner, std::uint32_t type, QByteArray* desc)
{
    // As in searchSections: a zero phoff means there is no program header table.
    if (h.phoff == 0 || h.phentsize < segmentEntrySize(h))
        return false;
    // Extended numbering: the real program header count is then section 0's sh_info.
    if (h.phnum == kPnXnum) {
        QByteArray bytes;
        // The extended program header count is stored in the first section entry, so the section
        // table must be present even when only segments are searched.
        if (h.shoff == 0 || !source.Read(h.shoff, sectionEntrySize(h), &bytes))
            return false;
        std::uint32_t count = 0;
        // Offset 44 in a 64-bit entry and 28 in a 32-bit entry is sh_info; the read cannot fail
        // because exactly one full section entry was returned.
        Reader(bytes).u32(h.is64 ? 44 : 28, &count);
        h.phnum = count;
    }
    if (!tableFits(source, h.phoff, h.phnum, h.phentsize, segmentEntrySize(h)))
        return false;
    for (std::uint64_t i = 0; i < h.phnum; ++i) {
        std::uint32_t segmentType = 0;
        Area area;
        if (!readSegment(source, h, i, &segmentType, &area))
            return false;
        if (segmentType == kPtNote && searchArea(source, area, owner, type, desc))
            return true;
    }
    return false;
}

} // namespace

bool FindNoteInArea(
    QByteArrayView area, std::uint64_t alignment, QByteArrayView owner, std::uint32_t type, QByteArray* desc)
{
    // Any other alignment is refused outright; noteAlignment only ever produces 4 or 8.
    if (alignment != 4 && alignment != 8)
        return false;
    const Reader in(area);
    std::uint64_t pos = 0;
    // Each note is a 12-byte header (name size, descriptor size, type), then the name padded to
    // the alignment, then the descriptor padded likewise. With alignment 4, nameSize 4 and
    // descSize 16 at pos 0: the name is at 12, the descriptor at alignUp(16, 4) = 16, and the next
    // note at alignUp(32, 4) = 32. A tail shorter than 12 bytes ends the walk.
    while (in.contains(pos, 12)) {
        std::uint32_t nameSize = 0, descSize = 0, noteType = 0;
        in.u32(pos, &nameSize);
        in.u32(pos + 4, &descSize);
        in.u32(pos + 8, &noteType);
        const std::uint64_t nameOffset = pos + 12;
        // A name or descriptor that runs past the area ends the whole walk with false, because the
        // notes after it cannot be located.
        if (!in.contains(nameOffset, nameSize))
            return false;
        // Cannot wrap, because the check above keeps nameOffset + nameSize within the area's size.
        const std::uint64_t descOffset = alignUp(nameOffset + nameSize, alignment);
        if (!in.contains(descOffset, descSize))
            return false;
        // The owner name is stored with its terminating zero.
        const bool ownerMatches = nameSize == static_cast<std::uint64_t>(owner.size()) + 1
            && in.view(nameOffset, owner.size()) == owner
            && area[static_cast<qsizetype>(nameOffset + owner.size())] == '\0';
        // The first note matching both owner and type wins, so later duplicates are never seen; a
        // null desc tests only for presence.
        if (ownerMatches && noteType == type) {
            if (desc)
                *desc = in.view(descOffset, descSize).toByteArray();
            return true;
        }
        // Padding after the last descriptor may reach past the area's end; the loop's contains
        // check then stops the walk without a read.
        pos = alignUp(descOffset + descSize, alignment);
    }
    return false;
}

// Copies the requested bytes out of the view; a range outside it fails and leaves *out untouched.
bool CMemorySource::Read(std::uint64_t offset, std::uint64_t length, QByteArray* out) const
{
    const Reader in(m_bytes);
    if (!in.contains(offset, length))
        return false;
    *out = in.view(offset, length).toByteArray();
    return true;
}

std::uint64_t CFileSource::Size() const
{
    // A size that is not positive becomes 0, so every later Read fails.
    const qint64 size = m_file->size();
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

bool CFileSource::Read(std::uint64_t offset, std::uint64_t length, QByteArray* out) const
{
    const std::uint64_t size = Size();
    // The range is checked against the current size before seeking; when the range check or the
    // seek fails, *out is left untouched.
    if (offset > size || length > size - offset || !m_file->seek(static_cast<qint64>(offset)))
        return false;
    *out = m_file->read(static_cast<qint64>(length));
    // The file may have shrunk since its size was taken.
    return static_cast<std::uint64_t>(out->size()) == length;
}

// Header errors keep their own message; only a valid header with no match in either table gets the
// generic text. On failure *desc is not written.
bool FindElfNote(const IByteSource& image, QByteArrayView owner, std::uint32_t type, QByteArray* desc, QString* error)
{
    Header header;
    if (!readHeader(image, &header, error))
        return false;
    if (searchSections(image, header, owner, type, desc) || searchSegments(image, header, owner, type, desc))
        return true;
    return setError(error, "no version note in the file");
}

bool FindElfNote(QByteArrayView image, QByteArrayView owner, std::uint32_t type, QByteArray* desc, QString* error)
{
    // Wraps the view in a CMemorySource, so images already in memory take the same bounds-checked
    // path.
    return FindElfNote(CMemorySource(image), owner, type, desc, error);
}

} // namespace Elf
