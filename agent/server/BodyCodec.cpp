#include "agent/server/BodyCodec.h"

#include "common/SecureWipe.h"

#include <cryptopp/salsa.h>

#include <zlib.h>

#include <array>

namespace {

constexpr char kBodyOpen[] = "<soap:body>";
constexpr char kBodyClose[] = "</soap:body>";
constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr char kEnvelopeOpen[] = "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                 "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                 "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
constexpr char kEnvelopeClose[] = "</soap:Body></soap:Envelope>";

constexpr int kKeyBytes = 32;
constexpr int kIvBytes = 8;
// The answer is first inflated into a buffer of this size (plus its terminator); a larger
// answer is inflated a second time into a buffer of its exact size.
constexpr uInt kFirstInflateBytes = 8192;

// Salsa20/20 from stream position 0. Encryption and decryption are the same operation. The key
// is copied into a buffer of this function, and that copy and the cipher's key schedule are
// wiped before it returns.
bool Salsa20Transform(const QByteArray& key, const QByteArray& iv, QByteArray* data)
{
    if (key.size() != kKeyBytes || iv.size() != kIvBytes)
        return false;
    std::array<CryptoPP::byte, kKeyBytes> keyBytes;
    std::array<CryptoPP::byte, kIvBytes> ivBytes;
    std::copy(key.cbegin(), key.cend(), keyBytes.begin());
    std::copy(iv.cbegin(), iv.cend(), ivBytes.begin());
    bool done = false;
    try {
        // The cipher keeps its key schedule in a SecBlock, which zeroes itself when destroyed.
        CryptoPP::Salsa20::Encryption cipher;
        cipher.SetKeyWithIV(keyBytes.data(), keyBytes.size(), ivBytes.data(), ivBytes.size());
        auto* bytes = reinterpret_cast<CryptoPP::byte*>(data->data());
        cipher.ProcessData(bytes, bytes, static_cast<std::size_t>(data->size()));
        done = true;
    } catch (const CryptoPP::Exception&) {
        done = false;
    }
    Hardening::SecureWipe(keyBytes.data(), keyBytes.size());
    Hardening::SecureWipe(ivBytes.data(), ivBytes.size());
    return done;
}

// Compresses text and its terminating NUL into the size the service's peer allows for it.
QByteArray Compress(const QByteArray& text)
{
    const auto length = static_cast<std::size_t>(text.size());
    const std::size_t capacity = length + (length + 1) / 1000 + 14;
    QByteArray input = text;
    input.append('\0');
    QByteArray output(static_cast<qsizetype>(capacity), Qt::Uninitialized);

    z_stream stream {};
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(capacity);
    const int status = deflate(&stream, Z_FINISH);
    const auto produced = static_cast<qsizetype>(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return {};
    output.truncate(produced);
    return output;
}

// One inflate run of the whole stream into buffer (size bytes). When the output does not fit,
// the run goes on over the same buffer only to count the output. total receives the size of
// the whole output. False for a stream that is damaged or cut short.
bool InflateInto(const QByteArray& compressed, char* buffer, uInt size, std::size_t* total)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    while (true) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = size;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END)
            break;
        // Z_BUF_ERROR with output room left means the input ended before the stream did.
        if (status != Z_OK && !(status == Z_BUF_ERROR && stream.avail_out == 0))
            break;
        if (stream.avail_out != 0 && stream.avail_in == 0)
            break;
    }
    *total = stream.total_out;
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

QByteArray Inflate(const QByteArray& compressed)
{
    QByteArray first(static_cast<qsizetype>(kFirstInflateBytes) + 1, '\0');
    std::size_t total = 0;
    if (!InflateInto(compressed, first.data(), kFirstInflateBytes, &total))
        return {};
    if (total <= kFirstInflateBytes) {
        first.truncate(static_cast<qsizetype>(total));
        return first;
    }
    QByteArray exact(static_cast<qsizetype>(total) + 1, '\0');
    std::size_t again = 0;
    if (!InflateInto(compressed, exact.data(), static_cast<uInt>(total), &again) || again != total)
        return {};
    exact.truncate(static_cast<qsizetype>(total));
    return exact;
}

qsizetype IndexOfIgnoringCase(const QByteArray& lowerText, const char* lowerTag, qsizetype from = 0)
{
    return lowerText.indexOf(lowerTag, from);
}

} // namespace

QByteArray ExtractSoapBody(const QByteArray& requestUtf8)
{
    const QByteArray lower = requestUtf8.toLower();
    const qsizetype open = IndexOfIgnoringCase(lower, kBodyOpen);
    if (open < 0)
        return requestUtf8;
    const qsizetype start = open + qsizetype(sizeof(kBodyOpen) - 1);
    const qsizetype close = IndexOfIgnoringCase(lower, kBodyClose, start);
    if (close < 0)
        return requestUtf8;
    return requestUtf8.mid(start, close - start);
}

QByteArray EncodeRequestBody(const QByteArray& requestUtf8, const QByteArray& key, const QByteArray& iv)
{
    QByteArray body = Compress(ExtractSoapBody(requestUtf8));
    if (body.isEmpty() || !Salsa20Transform(key, iv, &body))
        return {};
    return body;
}

QByteArray DecipherAndInflate(const QByteArray& body, const QByteArray& key, const QByteArray& iv)
{
    if (body.isEmpty())
        return {};
    QByteArray compressed = body;
    if (!Salsa20Transform(key, iv, &compressed))
        return {};
    return Inflate(compressed);
}

QByteArray DecodeResponseBody(const QByteArray& body, const QByteArray& key, const QByteArray& iv)
{
    QByteArray text = DecipherAndInflate(body, key, iv);
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    const qsizetype first = text.indexOf('<');
    if (first < 0)
        return {};
    text.remove(0, first);

    const QByteArray lower = text.toLower();
    const QByteArray declaration = lower.contains("<?xml") ? QByteArray() : QByteArray(kXmlDeclaration);
    if (lower.contains(kBodyOpen))
        return text;
    return declaration + kEnvelopeOpen + text + kEnvelopeClose;
}
