#include "common/EncryptedValue.h"

#include "common/CryptKey.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace EncryptedValue {

namespace {

std::uint8_t* bytesOf(QByteArray& array)
{
    return reinterpret_cast<std::uint8_t*>(array.data());
}

// The text's UTF-16LE bytes followed by a zero character.
QByteArray textWithTerminator(const QString& text)
{
    QByteArray bytes(
        reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * static_cast<qsizetype>(sizeof(char16_t)));
    return bytes;
}

// Inflates into out (of the given capacity). Returns Z_STREAM_END when the stream ended,
// Z_BUF_ERROR/Z_OK when the buffer filled up first, or a zlib error; *produced is the number
// of bytes written.
int inflateInto(const QByteArray& stream, std::uint8_t* out, std::size_t capacity, std::size_t* produced)
{
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return Z_MEM_ERROR;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out;
    z.avail_out = static_cast<uInt>(capacity);
    int result = inflate(&z, Z_FINISH);
    *produced = capacity - z.avail_out;
    inflateEnd(&z);
    return result;
}

// Total output size of a stream, inflating through a scratch buffer. False when the stream
// is damaged or truncated.
bool measureInflated(const QByteArray& stream, std::size_t* total)
{
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = static_cast<uInt>(stream.size());
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(kInflateBufferBytes));
    std::size_t count = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = scratch.data();
        z.avail_out = static_cast<uInt>(scratch.size());
        result = inflate(&z, Z_NO_FLUSH);
        count += scratch.size() - z.avail_out;
        if (result == Z_BUF_ERROR && z.avail_in == 0)
            break; // input ran out before the stream ended
    }
    inflateEnd(&z);
    *total = count;
    return result == Z_STREAM_END;
}

} // namespace

bool Encode(const CCryptKey& key, const QString& text, QByteArray* stored)
{
    if (text.size() > kMaxTextChars)
        return false;
    QByteArray buffer = textWithTerminator(text);
    if (!key.Crypt(bytesOf(buffer), static_cast<std::size_t>(buffer.size())))
        return false;
    // The terminator is not stored; the length of the stream gives the length of the text.
    const uLong sourceBytes = static_cast<uLong>(text.size()) * sizeof(char16_t);
    uLongf compressedBytes = static_cast<uLongf>(StoredBytesBound(text.size()));
    // zlib's compressBound(): 2n + 2n/4096 + 2n/16384 + 2n/2^25 + 13, which the bound above covers.
    QByteArray compressed(static_cast<qsizetype>(compressedBytes), Qt::Uninitialized);
    const int result = compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedBytes,
        reinterpret_cast<const Bytef*>(buffer.constData()), sourceBytes, Z_BEST_COMPRESSION);
    std::memset(buffer.data(), 0, static_cast<std::size_t>(buffer.size()));
    if (result != Z_OK)
        return false; // writing an empty value would lose the text while reporting success
    compressed.truncate(static_cast<qsizetype>(compressedBytes));
    *stored = compressed;
    return true;
}

bool Inflate(const QByteArray& stream, QByteArray* output)
{
    QByteArray out(kInflateBufferBytes, Qt::Uninitialized);
    std::size_t produced = 0;
    int result = inflateInto(stream, bytesOf(out), static_cast<std::size_t>(out.size()), &produced);
    if (result != Z_STREAM_END) {
        // Either the buffer was too small or the stream is damaged: measure, then once more.
        std::size_t total = 0;
        if (!measureInflated(stream, &total))
            return false;
        out = QByteArray(static_cast<qsizetype>(total), Qt::Uninitialized);
        result = inflateInto(stream, bytesOf(out), total, &produced);
        if (result != Z_STREAM_END)
            return false;
    }
    out.truncate(static_cast<qsizetype>(produced));
    *output = out;
    return true;
}

bool Decode(const CCryptKey& key, const QByteArray& stored, QString* text)
{
    if (stored.size() > kMaxStoredBytes)
        return false;
    QByteArray plain;
    if (!Inflate(stored, &plain))
        return false;
    const qsizetype chars = plain.size() / 2; // an odd last byte is dropped
    plain.truncate(chars * 2);
    if (!key.Crypt(bytesOf(plain), static_cast<std::size_t>(plain.size())))
        return false;
    *text = QString(reinterpret_cast<const QChar*>(plain.constData()), chars);
    std::memset(plain.data(), 0, static_cast<std::size_t>(plain.size()));
    return true;
}

bool EncodeProtected(const CCryptKey& key, const QString& text, QByteArray* stored)
{
    if (text.size() > kMaxTextChars)
        return false;
    QByteArray buffer = textWithTerminator(text);
    if (!key.Crypt(bytesOf(buffer), static_cast<std::size_t>(buffer.size())))
        return false;
    *stored = buffer;
    return true;
}

bool DecodeProtectedInPlace(const CCryptKey& key, char16_t* data, qsizetype bytes)
{
    if (bytes < static_cast<qsizetype>(sizeof(char16_t)) || bytes % 2 != 0)
        return false;
    if (!key.Crypt(reinterpret_cast<std::uint8_t*>(data), static_cast<std::size_t>(bytes)))
        return false;
    return data[bytes / 2 - 1] == u'\0';
}

} // namespace EncryptedValue
