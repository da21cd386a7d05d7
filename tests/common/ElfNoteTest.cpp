/*
 * Tests Elf::FindElfNote and Elf::FindNoteInArea on images built by ElfTestImage. The cases cover
 * finding a note placed after a foreign note in 32- and 64-bit layouts with section tables,
 * segment tables or both, and exact matching on owner and type. They also cover falling back from
 * sections to segments and an empty descriptor. Lists of damaged and truncated images must each be
 * rejected with an error and no descriptor. Each damage case first checks that the undamaged image
 * is found, so a failure points at the damage itself.
 */
#include "common/ElfNote.h"
#include "ElfTestImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ElfTest;

// The owner has 8 characters, so namesz is 9 and pads to 12 bytes; the 17-byte descriptor pads to
// 20, making the note 44 bytes at 4-byte alignment.
constexpr std::uint32_t kType = 1;
const QByteArray kOwner = QByteArrayLiteral("Lumiveil");
const QByteArray kDesc = QByteArrayLiteral("descriptor bytes!");

// An area with a foreign note first, so the walk has to step over one.
QByteArray twoNotes(int alignment = 4)
{
    // The GNU note has a 12-byte header, a 4-byte name and a 20-byte descriptor, so it is 36 bytes
    // at alignment 4 and 40 at alignment 8.
    return MakeNote("GNU", 3, QByteArrayLiteral("0123456789abcdefghij"), alignment)
        + MakeNote(kOwner, kType, kDesc, alignment);
}

struct Layout {
    const char* name;
    ImageOptions options;
};

// Each entry gives is64, sections, segments and note alignment; the 8-byte alignment case is
// tested only with the 64-bit layout that has both tables.
const Layout kLayouts[] = {
    { "Elf64Both", { true, true, true, 4 } },
    { "Elf32Both", { false, true, true, 4 } },
    { "Elf64SectionsOnly", { true, true, false, 4 } },
    { "Elf64SegmentsOnly", { true, false, true, 4 } },
    { "Elf32SectionsOnly", { false, true, false, 4 } },
    { "Elf32SegmentsOnly", { false, false, true, 4 } },
    { "Elf64Aligned8", { true, true, true, 8 } },
};

TEST(ElfNote, FindsNoteAfterAnotherOneInEveryLayout)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        // The note area is built with the same alignment that the tables declare for it.
        const Image image = MakeImage(twoNotes(int(layout.options.noteAlignment)), layout.options);
        QByteArray desc;
        QString error;
        ASSERT_TRUE(Elf::FindElfNote(image.bytes, kOwner, kType, &desc, &error)) << error.toStdString();
        EXPECT_EQ(desc, kDesc);
    }
}

TEST(ElfNote, OtherOwnerOrTypeIsNotAMatch)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        const Image image = MakeImage(twoNotes(int(layout.options.noteAlignment)), layout.options);
        // Preset so the test can show that a failed search leaves the descriptor untouched.
        QByteArray desc = "untouched";
        EXPECT_FALSE(Elf::FindElfNote(image.bytes, kOwner, kType + 1, &desc));
        // A shorter owner and a longer owner both fail to match, so the owner must match in full,
        // including its length.
        EXPECT_FALSE(Elf::FindElfNote(image.bytes, "Lumivei", kType, &desc));
        EXPECT_FALSE(Elf::FindElfNote(image.bytes, "Lumiveil2", kType, &desc));
        EXPECT_EQ(desc, QByteArray("untouched"));
    }
}

TEST(ElfNote, SegmentsAreSearchedWhenSectionsHoldNoMatch)
{
    Image image = MakeImage(twoNotes());
    // The section claims the first note only; the segment still covers both.
    PutU64(&image.bytes, image.SectionSizeField(), 12 + 4 + 20);
    QByteArray desc;
    ASSERT_TRUE(Elf::FindElfNote(image.bytes, kOwner, kType, &desc));
    EXPECT_EQ(desc, kDesc);
}

TEST(ElfNote, EmptyDescriptorIsFound)
{
    const Image image = MakeImage(MakeNote(kOwner, kType, {}));
    // Preset to a non-empty value so the test shows that a match replaces it with the empty
    // descriptor.
    QByteArray desc = "x";
    ASSERT_TRUE(Elf::FindElfNote(image.bytes, kOwner, kType, &desc));
    EXPECT_TRUE(desc.isEmpty());
}

// Each case damages a valid image that carries the note in both tables; none may crash or
// read outside the buffer (the sanitizer build checks), and none may find the note.
struct Damage {
    std::string name;
    bool is64;
    std::function<void(Image*)> apply;
};

// Points both the section and the segment at the same bad area, so neither table can lead to the
// note. PutWord writes at the image's word width.
void breakBoth(Image* image, std::uint64_t offsetValue, std::uint64_t sizeValue)
{
    PutWord(&image->bytes, image->is64, image->SectionOffsetField(), offsetValue);
    PutWord(&image->bytes, image->is64, image->SectionSizeField(), sizeValue);
    PutWord(&image->bytes, image->is64, image->SegmentOffsetField(), offsetValue);
    PutWord(&image->bytes, image->is64, image->SegmentSizeField(), sizeValue);
}

// Sets a field of the one note in the area (fields: 0 namesz, 4 descsz, 8 type).
void setNoteField(Image* image, std::uint64_t field, std::uint32_t value)
{
    // Field offsets are relative to the note's start inside the area.
    PutU32(&image->bytes, image->noteOffset + field, value);
}

std::vector<Damage> damages()
{
    std::vector<Damage> list;
    for (bool is64 : { true, false }) {
        const std::string bits = is64 ? "64" : "32";
        // The largest value that fits a word of this class, used for offsets and sizes that
        // overflow.
        const std::uint64_t max = is64 ? ~std::uint64_t(0) : 0xFFFFFFFFu;
        list.push_back({ "BadMagic" + bits, is64, [](Image* i) { i->bytes[1] = 'X'; } });
        // Byte 4 is the class field, where 1 and 2 are the valid values; byte 5 is the data
        // encoding, and 2 selects big-endian.
        list.push_back({ "UnknownClass" + bits, is64, [](Image* i) { i->bytes[4] = 3; } });
        list.push_back({ "BigEndian" + bits, is64, [](Image* i) { i->bytes[5] = 2; } });
        // Table offsets 8 below the word maximum make the offset plus the entry size overflow or
        // run past the buffer.
        list.push_back({ "TablesPastEnd" + bits, is64, [max](Image* i) {
                            PutWord(&i->bytes, i->is64, i->ShoffField(), max - 8);
                            PutWord(&i->bytes, i->is64, i->PhoffField(), max - 8);
                        } });
        list.push_back({ "HugeCounts" + bits, is64, [](Image* i) {
                            PutU16(&i->bytes, i->ShnumField(), 0xFFFE);
                            PutU16(&i->bytes, i->PhnumField(), 0xFFFE);
                        } });
        list.push_back({ "ExtendedCountsHuge" + bits, is64, [max](Image* i) {
                            // Section 0 carries the real counts when the header says 0 / 0xFFFF.
                            PutU16(&i->bytes, i->ShnumField(), 0);
                            PutU16(&i->bytes, i->PhnumField(), 0xFFFF);
                            // Standard ELF places sh_size at 32/20 and sh_info at 44/28 in section
                            // header 0; both are set to huge counts here.
                            PutWord(&i->bytes, i->is64, i->sectionTableOffset + (i->is64 ? 32 : 20), max);
                            PutU32(&i->bytes, i->sectionTableOffset + (i->is64 ? 44 : 28), 0xFFFFFFFFu);
                        } });
        list.push_back({ "EntriesTooSmall" + bits, is64, [](Image* i) {
                            PutU16(&i->bytes, i->ShentsizeField(), 8);
                            // 54 and 42 are the e_phentsize offsets, the same ones MakeImage
                            // writes; 8 is smaller than any real header entry.
                            PutU16(&i->bytes, i->is64 ? 54 : 42, 8);
                        } });
        list.push_back({ "AreaPastEnd" + bits, is64,
            [](Image* i) { breakBoth(i, i->noteOffset, std::uint64_t(i->bytes.size())); } });
        list.push_back({ "AreaOffsetWraps" + bits, is64, [max](Image* i) { breakBoth(i, max - 3, 64); } });
        list.push_back({ "AreaHuge" + bits, is64, [max](Image* i) { breakBoth(i, 0, max); } });
        // 11 bytes is less than the 12-byte note header.
        list.push_back({ "AreaCutInNoteHeader" + bits, is64, [](Image* i) { breakBoth(i, i->noteOffset, 11); } });
        // 14 bytes covers the header and only 2 of the 12 padded owner bytes.
        list.push_back({ "AreaCutInOwner" + bits, is64, [](Image* i) { breakBoth(i, i->noteOffset, 14); } });
        // 30 bytes covers 12 header bytes and 12 owner bytes, and ends 6 bytes into the 20-byte
        // descriptor.
        list.push_back({ "AreaCutInDescriptor" + bits, is64, [](Image* i) { breakBoth(i, i->noteOffset, 30); } });
        list.push_back({ "NameSizeHuge" + bits, is64, [](Image* i) { setNoteField(i, 0, 0xFFFFFFFFu); } });
        // 0xFFFFFFFD rounded up to a multiple of 4 is 0x100000000, which no longer fits in 32
        // bits.
        list.push_back({ "NameSizeNearLimit" + bits, is64, [](Image* i) { setNoteField(i, 0, 0xFFFFFFFDu); } });
        list.push_back({ "DescSizeHuge" + bits, is64, [](Image* i) { setNoteField(i, 4, 0xFFFFFFFFu); } });
        list.push_back({ "DescSizeOneTooMany" + bits, is64,
            [](Image* i) { setNoteField(i, 4, std::uint32_t(kDesc.size() + 4)); } });
        list.push_back({ "OwnerWithoutTerminator" + bits, is64,
            [](Image* i) { i->bytes[qsizetype(i->noteOffset + 12 + 8)] = 'X'; } });
    }
    return list;
}

TEST(ElfNote, DamagedImagesAreRejectedSafely)
{
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.name);
        ImageOptions options;
        options.is64 = damage.is64;
        Image image = MakeImage(MakeNote(kOwner, kType, kDesc), options);
        // A null descriptor pointer is accepted when only the yes/no answer is needed.
        ASSERT_TRUE(Elf::FindElfNote(image.bytes, kOwner, kType, nullptr)) << "the undamaged image must be valid";

        damage.apply(&image);
        QByteArray desc;
        QString error;
        EXPECT_FALSE(Elf::FindElfNote(image.bytes, kOwner, kType, &desc, &error));
        // Each rejection must also report an error text and leave the descriptor empty.
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(desc.isEmpty());
    }
}

TEST(ElfNote, EveryTruncationIsRejectedSafely)
{
    for (bool is64 : { true, false }) {
        ImageOptions options;
        options.is64 = is64;
        const Image image = MakeImage(MakeNote(kOwner, kType, kDesc), options);
        // Every prefix shorter than the tables' end loses a table or the note; the reader
        // must never look past the prefix.
        const qsizetype needed = qsizetype(image.noteOffset) + MakeNote(kOwner, kType, kDesc).size();
        for (qsizetype length = 0; length < image.bytes.size(); ++length) {
            const QByteArray prefix = image.bytes.left(length);
            const bool found = Elf::FindElfNote(prefix, kOwner, kType, nullptr);
            if (length < needed) {
                EXPECT_FALSE(found) << "length " << length;
            }
        }
    }
}

TEST(ElfNote, NotesAreWalkedWithTheDeclaredAlignment)
{
    // With 8-byte alignment, a 4-byte-aligned walk would land inside the first note's padding.
    const QByteArray area = MakeNote("GNU", 5, QByteArrayLiteral("1234"), 8) + MakeNote(kOwner, kType, kDesc, 8);
    QByteArray desc;
    ASSERT_TRUE(Elf::FindNoteInArea(area, 8, kOwner, kType, &desc));
    EXPECT_EQ(desc, kDesc);
    // The test expects a walk with alignment 3 not to find the note.
    EXPECT_FALSE(Elf::FindNoteInArea(area, 3, kOwner, kType, &desc));
}

} // namespace
