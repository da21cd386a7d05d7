/*
 * Builds little-endian ELF images in memory for the note reader's tests. The Put functions
 * overwrite fixed-width values at offsets that must already exist, since they never grow the
 * array. MakeNote lays out one note and MakeVersionTable a version descriptor. MakeImage writes
 * the header and then the note area, followed by an optional section table and an optional program
 * header table. It records each table's offset in Image so that tests can later patch single
 * fields through Image's accessors.
 */
#include "ElfTestImage.h"

namespace ElfTest {

namespace {

// Appends zero bytes up to the next multiple of alignment; alignment must be non-zero because it
// is used as a divisor.
void pad(QByteArray* bytes, int alignment)
{
    while (bytes->size() % alignment)
        bytes->append('\0');
}

// Appends the value little-endian, least significant byte first.
void appendU32(QByteArray* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes->append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

// The offset must be inside the array; QByteArray's operator[] does not grow it.
void PutU16(QByteArray* bytes, std::uint64_t offset, std::uint16_t value)
{
    for (int i = 0; i < 2; ++i)
        (*bytes)[qsizetype(offset + i)] = char((value >> (8 * i)) & 0xFF);
}

void PutU32(QByteArray* bytes, std::uint64_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[qsizetype(offset + i)] = char((value >> (8 * i)) & 0xFF);
}

void PutU64(QByteArray* bytes, std::uint64_t offset, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        (*bytes)[qsizetype(offset + i)] = char((value >> (8 * i)) & 0xFF);
}

// In a 32-bit image, only the low 32 bits are written, so callers pass values already sized for
// that class.
void PutWord(QByteArray* bytes, bool is64, std::uint64_t offset, std::uint64_t value)
{
    if (is64)
        PutU64(bytes, offset, value);
    else
        PutU32(bytes, offset, std::uint32_t(value));
}

QByteArray MakeNote(QByteArrayView owner, std::uint32_t type, QByteArrayView desc, int alignment)
{
    QByteArray note;
    // namesz counts the terminator, so an 8-character owner gives 9.
    appendU32(&note, std::uint32_t(owner.size() + 1));
    appendU32(&note, std::uint32_t(desc.size()));
    appendU32(&note, type);
    note.append(owner.data(), owner.size());
    note.append('\0');
    // Padding is measured from the note's own start. Every note therefore ends on a multiple of
    // the alignment, and notes joined one after another stay aligned.
    pad(&note, alignment);
    note.append(desc.data(), desc.size());
    pad(&note, alignment);
    return note;
}

QByteArray MakeVersionTable(std::uint32_t fileMs, std::uint32_t fileLs, std::uint32_t productMs,
    std::uint32_t productLs, const QList<QPair<QByteArray, QByteArray>>& strings, std::uint32_t signature,
    std::uint32_t layout)
{
    QByteArray table;
    // Seven 32-bit words in fixed order, followed by key and value pairs, each ending in a NUL.
    for (std::uint32_t value : { signature, layout, fileMs, fileLs, productMs, productLs, 0x040904B0u })
        appendU32(&table, value);
    for (const auto& [key, value] : strings) {
        table.append(key);
        table.append('\0');
        table.append(value);
        table.append('\0');
    }
    return table;
}

Image MakeImage(QByteArrayView noteArea, const ImageOptions& options)
{
    Image image;
    image.is64 = options.is64;
    const bool is64 = options.is64;
    // ELF header, section header and program header sizes for the 64-bit and 32-bit classes.
    const std::uint64_t headerSize = is64 ? 64 : 52;
    const std::uint64_t shentsize = is64 ? 64 : 40;
    const std::uint64_t phentsize = is64 ? 56 : 32;

    QByteArray& b = image.bytes;
    b.fill('\0', qsizetype(headerSize));
    b[0] = '\x7f';
    b[1] = 'E';
    b[2] = 'L';
    b[3] = 'F';
    b[4] = is64 ? 2 : 1;
    b[5] = 1; // little-endian
    b[6] = 1; // version
    PutU16(&b, 16, 3); // ET_DYN
    PutU16(&b, 18, is64 ? 62 : 3); // x86-64 or i386
    // e_version, followed by e_ehsize, which sits at offset 52 (64-bit) or 40 (32-bit).
    PutU32(&b, 20, 1);
    PutU16(&b, is64 ? 52 : 40, std::uint16_t(headerSize));

    // Rounds the 52-byte 32-bit header up to 56 so the note area starts on an 8-byte boundary; the
    // 64-bit header already does.
    pad(&b, 8);
    image.noteOffset = std::uint64_t(b.size());
    b.append(noteArea.data(), noteArea.size());
    // Keeps the tables that follow 8-aligned whatever the note area's length.
    pad(&b, 8);

    if (options.sections) {
        image.sectionTableOffset = std::uint64_t(b.size());
        // Two entries: index 0 stays the all-zero null section, and index 1 describes the note
        // area.
        b.append(QByteArray(qsizetype(2 * shentsize), '\0'));
        const std::uint64_t note = image.NoteSectionHeader();
        PutU32(&b, note + 4, 7); // SHT_NOTE
        PutWord(&b, is64, note + (is64 ? 8 : 8), 2); // SHF_ALLOC
        PutWord(&b, is64, image.SectionOffsetField(), image.noteOffset);
        PutWord(&b, is64, image.SectionSizeField(), std::uint64_t(noteArea.size()));
        // sh_addralign carries the note alignment that the reader is expected to walk with.
        PutWord(&b, is64, note + (is64 ? 48 : 32), options.noteAlignment);
        PutWord(&b, is64, image.ShoffField(), image.sectionTableOffset);
        PutU16(&b, image.ShentsizeField(), std::uint16_t(shentsize));
        PutU16(&b, image.ShnumField(), 2);
    }
    if (options.segments) {
        image.segmentTableOffset = std::uint64_t(b.size());
        b.append(QByteArray(qsizetype(phentsize), '\0'));
        const std::uint64_t ph = image.segmentTableOffset;
        PutU32(&b, ph, 4); // PT_NOTE
        PutWord(&b, is64, image.SegmentOffsetField(), image.noteOffset);
        PutWord(&b, is64, image.SegmentSizeField(), std::uint64_t(noteArea.size()));
        // p_align sits at 48 (64-bit) or 28 (32-bit).
        PutWord(&b, is64, ph + (is64 ? 48 : 28), options.noteAlignment);
        PutWord(&b, is64, image.PhoffField(), image.segmentTableOffset);
        // e_phentsize has no accessor in Image, so its offset is written out here and in the
        // damage tests.
        PutU16(&b, is64 ? 54 : 42, std::uint16_t(phentsize));
        PutU16(&b, image.PhnumField(), 1);
    }
    return image;
}

} // namespace ElfTest
