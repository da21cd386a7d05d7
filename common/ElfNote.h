#pragma once

// Finds one note (owner name + type) in an ELF image held in memory.
//
// The image comes from files the caller does not control (a program found on disk, a
// downloaded installer), so every offset and size is checked against the image before it is
// used; a damaged or hostile file gives false, never a read outside the buffer.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

class QFileDevice;

namespace Elf {

// Random access to the bytes of an ELF file, so that a large program on disk is read only
// where its headers and notes are.
class IByteSource {
public:
    virtual ~IByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads exactly length bytes at offset into *out; false when they are not all there.
    virtual bool Read(std::uint64_t offset, std::uint64_t length, QByteArray* out) const = 0;
};

class CMemorySource final : public IByteSource {
public:
    explicit CMemorySource(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }
    std::uint64_t Size() const override { return static_cast<std::uint64_t>(m_bytes.size()); }
    bool Read(std::uint64_t offset, std::uint64_t length, QByteArray* out) const override;

private:
    QByteArrayView m_bytes;
};

// An open file; reads seek and read, so the file is never held in memory as a whole.
class CFileSource final : public IByteSource {
public:
    explicit CFileSource(QFileDevice* file)
        : m_file(file)
    {
    }
    std::uint64_t Size() const override;
    bool Read(std::uint64_t offset, std::uint64_t length, QByteArray* out) const override;

private:
    QFileDevice* m_file;
};

// Searches the SHT_NOTE sections first and, when the section headers are missing or hold no
// match (a stripped file), the PT_NOTE segments. Accepts 32-bit and 64-bit little-endian ELF.
// On success *desc receives a copy of the note's descriptor.
bool FindElfNote(
    const IByteSource& image, QByteArrayView owner, std::uint32_t type, QByteArray* desc, QString* error = nullptr);

bool FindElfNote(
    QByteArrayView image, QByteArrayView owner, std::uint32_t type, QByteArray* desc, QString* error = nullptr);

// Walks the notes of one note area (a section's or a segment's bytes). alignment is 4 or 8.
bool FindNoteInArea(
    QByteArrayView area, std::uint64_t alignment, QByteArrayView owner, std::uint32_t type, QByteArray* desc);

} // namespace Elf
