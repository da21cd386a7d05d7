/*
 * Turns request bodies into text and text into answer bodies for the service side. decodeBody
 * deciphers a copy of the body with Salsa20, inflates it through inflateAll, then requires exactly
 * one trailing NUL and strips it. encodeBody runs the same steps in reverse: it adds the NUL,
 * compresses at level 9 and enciphers. Each call builds a fresh cipher from bodyKey and bodyIv, so
 * every body is enciphered from the start of the keystream and no call depends on an earlier one.
 */
#include "sandbox/ServiceCodec.h"

#include "common/ErrorText.h"

#include <cryptopp/salsa.h>

#include <zlib.h>

#include <exception>

namespace Sandbox::Service {

namespace {

// The agent's built-in defaults (its "BodyKey" and "BodyIV" settings).
constexpr char kKeyHex[] = "CDB1442CBB8A18BB4728FA813C27EFFF093C88AF735F0FB9F3A5850204EB1E8A";
constexpr char kIvHex[] = "79CE3ACB4DC71402";

// A request body that inflates to more than this is refused rather than held in memory.
constexpr qsizetype kMaxInflated = 16 * 1024 * 1024;

// Salsa20 is its own inverse: the same call enciphers and deciphers. Crypto++ reports misuse
// by exceptions, which stop here.
bool applySalsa20(QByteArray& bytes)
{
    try {
        const QByteArray key = bodyKey();
        const QByteArray iv = bodyIv();
        // A new cipher for each call starts every body at keystream position 0, which is the
        // position the peer starts from.
        CryptoPP::Salsa20::Encryption cipher;
        cipher.SetKeyWithIV(reinterpret_cast<const CryptoPP::byte*>(key.constData()), size_t(key.size()),
            reinterpret_cast<const CryptoPP::byte*>(iv.constData()), size_t(iv.size()));
        // Input and output are the same buffer, so the bytes are replaced in place and the size
        // does not change.
        cipher.ProcessData(reinterpret_cast<CryptoPP::byte*>(bytes.data()),
            reinterpret_cast<const CryptoPP::byte*>(bytes.constData()), size_t(bytes.size()));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Inflates one whole zlib stream; trailing bytes after its end count as a broken body.
bool inflateAll(const QByteArray& compressed, QByteArray* out, QString* error)
{
    // Zero-initialised so that zalloc, zfree and opaque are null, which makes inflateInit use
    // zlib's default allocator.
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return Common::Fail(error, QStringLiteral("the inflater did not start"));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        // Appends only what this round produced: a full chunk leaves avail_out at 0 and appends
        // 16384 bytes. The limit is checked after the append, so a refused body may already hold
        // up to one chunk past kMaxInflated.
        out->append(chunk, qsizetype(sizeof(chunk) - stream.avail_out));
        if (out->size() > kMaxInflated) {
            status = Z_MEM_ERROR;
            break;
        }
        // Z_OK with all input used and room still left in the chunk means inflate wants input that
        // will never come. The stream was cut short, so the loop stops instead of spinning.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            status = Z_BUF_ERROR; // the stream ended before its end marker
            break;
        }
    }
    // Read before inflateEnd. After Z_STREAM_END it counts the bytes that follow the stream's end.
    const uInt left = stream.avail_in;
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return Common::Fail(
            error, QStringLiteral("the deciphered body is no complete zlib stream (zlib status %1)").arg(status));
    if (left != 0)
        return Common::Fail(error, QStringLiteral("%1 bytes follow the end of the zlib stream").arg(left));
    return true;
}

} // namespace

QByteArray bodyKey()
{
    return QByteArray::fromHex(kKeyHex);
}

QByteArray bodyIv()
{
    return QByteArray::fromHex(kIvHex);
}

std::optional<QByteArray> decodeBody(const QByteArray& body, QString* error)
{
    if (body.isEmpty()) {
        Common::Fail(error, QStringLiteral("the request has no body"));
        return std::nullopt;
    }
    QByteArray compressed = body;
    if (!applySalsa20(compressed)) {
        Common::Fail(error, QStringLiteral("the body could not be deciphered"));
        return std::nullopt;
    }
    QByteArray text;
    if (!inflateAll(compressed, &text, error))
        return std::nullopt;
    // Example: an inflated "abc\0" becomes "abc", while "a\0b\0" chops to "a\0b" and is refused by
    // the next check.
    if (!text.endsWith('\0')) {
        Common::Fail(error, QStringLiteral("the inflated text does not end with its terminating NUL"));
        return std::nullopt;
    }
    text.chop(1);
    if (text.contains('\0')) {
        Common::Fail(error, QStringLiteral("the inflated text holds a NUL before its end"));
        return std::nullopt;
    }
    return text;
}

QByteArray encodeBody(const QByteArray& text)
{
    QByteArray terminated = text;
    terminated.append('\0');
    // compressBound gives the largest output compress2 can need for this input. compress2 then
    // writes the real length into size, and the buffer is cut to that length.
    QByteArray compressed(qsizetype(compressBound(uLong(terminated.size()))), Qt::Uninitialized);
    uLongf size = uLongf(compressed.size());
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
            reinterpret_cast<const Bytef*>(terminated.constData()), uLong(terminated.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        return {};
    compressed.truncate(qsizetype(size));
    if (!applySalsa20(compressed))
        return {};
    return compressed;
}

} // namespace Sandbox::Service
