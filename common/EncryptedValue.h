#pragma once

// The byte formats of encrypted and protected registry values, apart from the registry, so
// that they can be checked (and fuzzed) on plain bytes.
//
// Encrypted value: the UTF-16LE text with its terminator is RC4-encrypted, the encrypted
// terminator is dropped, and the remaining 2n bytes are stored as one zlib stream (level 9).
// Protected value: the 2n + 2 encrypted bytes of the text with its terminator, uncompressed.

#include <QByteArray>
#include <QString>

class CCryptKey;

namespace EncryptedValue {

// Longest text written, in UTF-16 characters.
inline constexpr qsizetype kMaxTextChars = 65535;
// Largest zlib stream the writer may produce for a text of n characters: its output buffer.
inline constexpr qsizetype StoredBytesBound(qsizetype chars)
{
    return 2 * chars + 2 * chars / 1000 + 13;
}
// Longest stored encrypted value read, in bytes. RC4 output does not compress, so a text of
// more than about 32,750 characters is stored in more than 65,535 bytes; the limit is the
// largest value the writer can produce, so that every value written can be read back.
inline constexpr qsizetype kMaxStoredBytes = StoredBytesBound(kMaxTextChars);
// First inflation buffer; a larger output is measured and inflated once more.
inline constexpr qsizetype kInflateBufferBytes = 65535;

// Text -> stored bytes of an encrypted value. False when the text is too long, the key is
// missing or compression fails.
bool Encode(const CCryptKey& key, const QString& text, QByteArray* stored);

// Stored bytes -> text. False when the bytes are too long, are not a zlib stream or the key
// is missing; *text is only written on success. A wrong key is not detected here: it yields
// meaningless text that the readers of the text reject.
bool Decode(const CCryptKey& key, const QByteArray& stored, QString* text);

// Inflates one zlib stream: first into kInflateBufferBytes, and when the output is larger,
// measures it and inflates again into a buffer of that size.
bool Inflate(const QByteArray& stream, QByteArray* output);

// Text -> the 2n + 2 encrypted bytes of a protected value.
bool EncodeProtected(const CCryptKey& key, const QString& text, QByteArray* stored);

// Decrypts protected bytes in place. False when the key is missing, the length is not a whole
// number of UTF-16 characters, or the result does not end with its terminator (a value
// written under another key).
bool DecodeProtectedInPlace(const CCryptKey& key, char16_t* data, qsizetype bytes);

} // namespace EncryptedValue
