#pragma once

// Builds small ELF images in memory for the note reader's tests: a header, one note area
// and, as asked, a section header table and/or a program header table that point at it.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

#include <cstdint>

namespace ElfTest {

// One note: size fields, owner name with terminator, descriptor, each padded to alignment.
QByteArray MakeNote(QByteArrayView owner, std::uint32_t type, QByteArrayView desc, int alignment = 4);

// A descriptor in the version table layout.
QByteArray MakeVersionTable(std::uint32_t fileMs, std::uint32_t fileLs, std::uint32_t productMs,
    std::uint32_t productLs, const QList<QPair<QByteArray, QByteArray>>& strings, std::uint32_t signature = 0xFEEF04BD,
    std::uint32_t layout = 0x00010000);

struct ImageOptions {
    bool is64 = true;
    bool sections = true;
    bool segments = true;
    std::uint64_t noteAlignment = 4;
};

// Layout: header | note area | section headers (null, note) | program headers (PT_NOTE).
struct Image {
    QByteArray bytes;
    std::uint64_t noteOffset = 0;
    std::uint64_t sectionTableOffset = 0;
    std::uint64_t segmentTableOffset = 0;
    bool is64 = true;

    // Offsets of header fields, for tests that damage them.
    std::uint64_t ShoffField() const { return is64 ? 40 : 32; }
    std::uint64_t PhoffField() const { return is64 ? 32 : 28; }
    std::uint64_t ShnumField() const { return is64 ? 60 : 48; }
    std::uint64_t PhnumField() const { return is64 ? 56 : 44; }
    std::uint64_t ShentsizeField() const { return is64 ? 58 : 46; }
    // The note section's header (index 1) and its offset/size fields.
    std::uint64_t NoteSectionHeader() const { return sectionTableOffset + (is64 ? 64 : 40); }
    std::uint64_t SectionOffsetField() const { return NoteSectionHeader() + (is64 ? 24 : 16); }
    std::uint64_t SectionSizeField() const { return NoteSectionHeader() + (is64 ? 32 : 20); }
    std::uint64_t SegmentOffsetField() const { return segmentTableOffset + (is64 ? 8 : 4); }
    std::uint64_t SegmentSizeField() const { return segmentTableOffset + (is64 ? 32 : 16); }
};

Image MakeImage(QByteArrayView noteArea, const ImageOptions& options = {});

void PutU16(QByteArray* bytes, std::uint64_t offset, std::uint16_t value);
void PutU32(QByteArray* bytes, std::uint64_t offset, std::uint32_t value);
void PutU64(QByteArray* bytes, std::uint64_t offset, std::uint64_t value);
// A 32- or 64-bit address-sized field.
void PutWord(QByteArray* bytes, bool is64, std::uint64_t offset, std::uint64_t value);

} // namespace ElfTest
