#pragma once

// Version information of a program or shared library: the version table that
// cmake/VersionNote.cmake links into every module as an ELF note, read back from any file.
//
// The table carries what a Windows version resource carries: the fixed file and product
// versions (four 16-bit parts each), a language/code-page pair, and one string table with
// "CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
// "OriginalFilename", "ProductName" and "ProductVersion".

#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <compare>
#include <cstdint>

// A four-part version "major.minor.build.revision", each part 16 bits, ordered part by part.
struct CFileVersion {
    quint16 major = 0;
    quint16 minor = 0;
    quint16 build = 0;
    quint16 revision = 0;

    // From the two 32-bit halves of a fixed file information block (MS = major.minor).
    static CFileVersion FromHalves(quint32 ms, quint32 ls);
    // From "1.0.0.186"; one to four decimal parts, missing parts are 0. False for anything
    // else (empty parts, signs, blanks, a part above 65535, more than four parts).
    static bool Parse(const QString& text, CFileVersion* version);

    quint32 MostSignificant() const { return (quint32(major) << 16) | minor; }
    quint32 LeastSignificant() const { return (quint32(build) << 16) | revision; }
    quint64 ToQuad() const { return (quint64(MostSignificant()) << 32) | LeastSignificant(); }
    QString ToString() const;

    auto operator<=>(const CFileVersion&) const = default;
};

// Negative, zero or positive as version text a is older than, equal to or newer than b.
// False when either text is not a version.
bool CompareVersionStrings(const QString& a, const QString& b, int* result);

class CVersionInfoEx {
public:
    // The note that holds the table: owner "Lumiveil", type 1.
    static constexpr const char* kNoteOwner = "Lumiveil";
    static constexpr std::uint32_t kNoteType = 1;

    // Reads the table of the module file at path. False (and an empty table) when the file
    // cannot be read, is not ELF, or carries no valid table.
    bool Load(const QString& path, QString* error = nullptr);
    // The same from a file's bytes already in memory.
    bool LoadFromImage(QByteArrayView image, QString* error = nullptr);
    // The table of the running program.
    bool LoadCurrentProcess(QString* error = nullptr);
    // The table of the loaded module (program or shared library) that contains address; a
    // library passes the address of one of its own functions to read its own table.
    bool LoadModuleOf(const void* address, QString* error = nullptr);

    bool IsLoaded() const { return m_loaded; }

    // A string of the table by its exact key; empty when absent.
    QString GetString(const QString& name) const;
    QStringList GetStringNames() const;
    bool GetFileVersion(CFileVersion* version) const;
    bool GetProductVersion(CFileVersion* version) const;
    // Language in the high 16 bits, code page in the low 16 bits (0x040904B0).
    bool GetTranslation(quint32* translation) const;

private:
    void Clear();
    bool ParseTable(QByteArrayView table, QString* error);

    bool m_loaded = false;
    CFileVersion m_fileVersion;
    CFileVersion m_productVersion;
    quint32 m_translation = 0;
    QList<QPair<QString, QString>> m_strings;
};
