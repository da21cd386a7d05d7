/*
 * Tests a reader that finds a version table in an ELF file's note and gives access to its string
 * keys and its fixed file and product versions. Real builds are checked first: the sample program
 * and module on disk, the running test program, and a module found through an address inside it.
 * Then the reader meets damaged input, from edited or cut copies of the built program to synthetic
 * images wrapped around hand-made tables. Each input must load or fail as its case says, without
 * crashing, and a failed load leaves no keys and no versions.
 */
#include "common/VersionInfo.h"
#include "ElfTestImage.h"
#include "platform/paths/Paths.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

namespace {

using namespace ElfTest;

QString binPath(const char* name)
{
    return LumiveilTest::TestEnvironment::buildBinDir() + QLatin1Char('/') + QLatin1String(name);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array, which the size checks in the callers
    // then reject.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CFileVersion expectedVersion()
{
    CFileVersion version;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(CFileVersion::Parse(QStringLiteral(LUMIVEIL_EXPECTED_VERSION), &version));
    return version;
}

struct KeyCase {
    const char* key;
    QString expected;
};

TEST(VersionInfo, BuiltProgramCarriesEveryKey)
{
    CVersionInfoEx info;
    QString error;
    ASSERT_TRUE(info.Load(binPath(LUMIVEIL_SAMPLE_PROGRAM), &error)) << error.toStdString();
    EXPECT_TRUE(info.IsLoaded());

    const QString version = QStringLiteral(LUMIVEIL_EXPECTED_VERSION);
    // Listed in the order the table holds them, since GetStringNames is compared against this same
    // order.
    const KeyCase cases[] = {
        { "CompanyName", QStringLiteral("Vantorel Ltd.") },
        { "FileDescription", QStringLiteral("Sample \"program\"; odd text $<x> \\ ?? done") },
        { "FileVersion", version },
        { "InternalName", QStringLiteral("VTRSampleApp.exe") },
        { "LegalCopyright", QStringLiteral("Copyright (C) Vantorel Ltd. All rights reserved.") },
        { "OriginalFilename", QStringLiteral(LUMIVEIL_SAMPLE_PROGRAM) },
        { "ProductName", QStringLiteral("Lumiveil") },
        { "ProductVersion", version },
    };
    QStringList keys;
    for (const KeyCase& c : cases) {
        EXPECT_EQ(info.GetString(QLatin1String(c.key)), c.expected) << c.key;
        keys.append(QLatin1String(c.key));
    }
    EXPECT_EQ(info.GetStringNames(), keys);
    // Keys are exact.
    EXPECT_TRUE(info.GetString(QStringLiteral("productname")).isEmpty());
    // A key the table lacks gives an empty string, just as a key in the wrong case does.
    EXPECT_TRUE(info.GetString(QStringLiteral("Comments")).isEmpty());

    CFileVersion file, product;
    ASSERT_TRUE(info.GetFileVersion(&file));
    ASSERT_TRUE(info.GetProductVersion(&product));
    EXPECT_EQ(file, expectedVersion());
    EXPECT_EQ(product, expectedVersion());
    // ToString gives back exactly the text the version was built from.
    EXPECT_EQ(file.ToString(), version);
    quint32 translation = 0;
    ASSERT_TRUE(info.GetTranslation(&translation));
    EXPECT_EQ(translation, 0x040904B0u);
}

TEST(VersionInfo, BuiltModuleCarriesItsOwnNames)
{
    CVersionInfoEx info;
    ASSERT_TRUE(info.Load(binPath(LUMIVEIL_SAMPLE_MODULE)));
    EXPECT_EQ(info.GetString(QStringLiteral("InternalName")), QStringLiteral("VersionSampleModule"));
    EXPECT_EQ(info.GetString(QStringLiteral("OriginalFilename")), QStringLiteral("VersionSample.dll"));
    EXPECT_EQ(info.GetString(QStringLiteral("FileDescription")),
        QString::fromUtf8("Sample module, \u00e9dition sp\u00e9ciale"));
}

TEST(VersionInfo, RunningProgramAndLoadedModule)
{
    CVersionInfoEx self;
    ASSERT_TRUE(self.LoadCurrentProcess());
    EXPECT_EQ(self.GetString(QStringLiteral("InternalName")), QStringLiteral("test_common_version"));

    void* module = ::dlopen(binPath(LUMIVEIL_SAMPLE_MODULE).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    void* function = ::dlsym(module, "version_sample_module_function");
    ASSERT_NE(function, nullptr);
    CVersionInfoEx library;
    // An address inside the loaded module must lead to that module's table, not to the test
    // program's.
    EXPECT_TRUE(library.LoadModuleOf(function));
    EXPECT_EQ(library.GetString(QStringLiteral("InternalName")), QStringLiteral("VersionSampleModule"));
    ::dlclose(module);

    // An address of this program finds the program, not a library.
    CVersionInfoEx program;
    EXPECT_TRUE(program.LoadModuleOf(reinterpret_cast<const void*>(&binPath)));
    EXPECT_EQ(program.GetString(QStringLiteral("InternalName")), QStringLiteral("test_common_version"));
}

TEST(VersionInfo, StrippedOfSectionHeadersStillReadsFromSegments)
{
    QByteArray image = readAll(binPath(LUMIVEIL_SAMPLE_PROGRAM));
    ASSERT_GT(image.size(), 64);
    // Byte 4 of an ELF header is its class, and the offsets below are those of the 64-bit header.
    ASSERT_EQ(image[4], 2) << "a 64-bit build is expected";
    // Zeroing the section header offset and count leaves only the program headers, so the note has
    // to be found through the segments.
    PutU64(&image, 40, 0); // e_shoff
    PutU16(&image, 60, 0); // e_shnum
    CVersionInfoEx info;
    ASSERT_TRUE(info.LoadFromImage(image));
    EXPECT_EQ(info.GetString(QStringLiteral("InternalName")), QStringLiteral("VTRSampleApp.exe"));
}

TEST(VersionInfo, FileWithoutTableOrNotElf)
{
    LumiveilTest::TestEnvironment env;
    const QString text = env.root() + QStringLiteral("/text.txt");
    const QString empty = env.root() + QStringLiteral("/empty");
    for (const auto& [path, content] :
        { std::pair { text, QByteArray("just some text, long enough to be a header....") },
            std::pair { empty, QByteArray() } }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The C library is ELF without this product's note.
    const QString libc = Platform::ModulePathOf(reinterpret_cast<const void*>(&::getuid));
    ASSERT_FALSE(libc.isEmpty());

    // Five inputs that must all fail, each with an error text: plain text, an empty file, an ELF
    // library without this note, a directory and a path that does not exist.
    for (const QString& path : { text, empty, libc, env.root(), env.root() + QStringLiteral("/missing") }) {
        CVersionInfoEx info;
        QString error;
        EXPECT_FALSE(info.Load(path, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(info.IsLoaded());
        EXPECT_TRUE(info.GetString(QStringLiteral("ProductVersion")).isEmpty());
        CFileVersion version;
        EXPECT_FALSE(info.GetFileVersion(&version));
    }
}

TEST(VersionInfo, FailedLoadForgetsThePreviousTable)
{
    CVersionInfoEx info;
    ASSERT_TRUE(info.Load(binPath(LUMIVEIL_SAMPLE_PROGRAM)));
    // Load succeeded just before, so the checks below show that the failed load also cleared the
    // earlier table.
    EXPECT_FALSE(info.LoadFromImage(QByteArray("not elf")));
    EXPECT_FALSE(info.IsLoaded());
    EXPECT_TRUE(info.GetString(QStringLiteral("InternalName")).isEmpty());
}

TEST(VersionInfo, TruncatedBuiltProgramNeverCrashes)
{
    const QByteArray image = readAll(binPath(LUMIVEIL_SAMPLE_PROGRAM));
    ASSERT_GT(image.size(), 4096);
    // Prefixes through the header and the program headers, then every 97th length.
    for (qsizetype length = 0; length < image.size(); length += (length < 1024 ? 1 : 97)) {
        CVersionInfoEx info;
        if (info.LoadFromImage(image.left(length))) {
            EXPECT_EQ(info.GetString(QStringLiteral("InternalName")), QStringLiteral("VTRSampleApp.exe"));
        }
    }
}

TEST(VersionInfo, TruncatedFileOnDiskIsRejected)
{
    LumiveilTest::TestEnvironment env;
    const QByteArray image = readAll(binPath(LUMIVEIL_SAMPLE_PROGRAM));
    const QString path = env.root() + QStringLiteral("/cut");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 40 bytes is shorter than a 64-bit ELF header, which is 64 bytes.
    file.write(image.left(40));
    file.close();
    CVersionInfoEx info;
    EXPECT_FALSE(info.Load(path));
}

// Tables whose note is well formed but whose content is not.
struct TableCase {
    const char* name;
    QByteArray table;
    bool loads;
    QStringList keys;
};

const QByteArray kGood = MakeVersionTable(
    0x00020003, 0x00040005, 0x00010000, 0x000000BA, { { "InternalName", "X" }, { "ProductVersion", "1.0.0.186" } });

TEST(VersionInfo, TableContentIsParsedOrRejected)
{
    // Cut at 27 bytes kGood fails, while at 28 it loads with no strings, so its fixed part is 28
    // bytes and the strings follow; the later cases change only what comes after it.
    const TableCase cases[] = { TableCase { "Good", kGood, true, { "InternalName", "ProductVersion" } },
        TableCase { "Empty", {}, false, {} }, TableCase { "FixedPartCut", kGood.left(27), false, {} },
        TableCase { "BadSignature", MakeVersionTable(1, 2, 3, 4, { { "A", "B" } }, 0x12345678), false, {} },
        TableCase { "FutureLayout", MakeVersionTable(1, 2, 3, 4, { { "A", "B" } }, 0xFEEF04BD, 0x00020000), false, {} },
        TableCase { "NoStrings", kGood.left(28), true, {} },
        // A value without its terminator ends the table before it.
        TableCase { "LastValueCut", kGood.left(kGood.size() - 1), true, { "InternalName" } },
        TableCase { "KeyWithoutValue", kGood.left(28) + QByteArray("Lonely", 7), true, {} },
        TableCase {
            "EmptyKeyEnds", kGood + QByteArray("\0Hidden\0Value\0", 14), true, { "InternalName", "ProductVersion" } } };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each table is wrapped in a well-formed note inside a synthetic image, so only the
        // table's content decides the result.
        const Image image = MakeImage(MakeNote("Lumiveil", CVersionInfoEx::kNoteType, c.table));
        CVersionInfoEx info;
        EXPECT_EQ(info.LoadFromImage(image.bytes), c.loads);
        EXPECT_EQ(info.GetStringNames(), c.keys);
    }
}

TEST(VersionInfo, FixedVersionsComeFromTheirHalves)
{
    const Image image = MakeImage(MakeNote("Lumiveil", CVersionInfoEx::kNoteType, kGood));
    CVersionInfoEx info;
    ASSERT_TRUE(info.LoadFromImage(image.bytes));
    CFileVersion file, product;
    ASSERT_TRUE(info.GetFileVersion(&file));
    ASSERT_TRUE(info.GetProductVersion(&product));
    EXPECT_EQ(file, (CFileVersion { 2, 3, 4, 5 }));
    EXPECT_EQ(product, (CFileVersion { 1, 0, 0, 186 }));
    EXPECT_EQ(info.GetString(QStringLiteral("InternalName")), QStringLiteral("X"));
}

} // namespace
