/*
 * Encodes and decodes e1z1 bodies with Crypto++ and zlib alone: text plus a NUL is deflated at
 * level 9 and then run through Salsa20 under a fixed key and IV, and decoding reverses the two
 * steps. The request helpers put such a body behind the service's SOAP headers and POST it over
 * loopback, either to the sandbox's service port or, in absolute form, to its proxy port.
 */
#include "SandboxServiceWire.h"

#include <cryptopp/salsa.h>

#include <zlib.h>

namespace SandboxTest {

namespace {

// The agent's built-in "BodyKey" and "BodyIV".
const QByteArray kKey = QByteArray::fromHex("CDB1442CBB8A18BB4728FA813C27EFFF093C88AF735F0FB9F3A5850204EB1E8A");
const QByteArray kIv = QByteArray::fromHex("79CE3ACB4DC71402");

} // namespace

// A fresh cipher on each call restarts the keystream at position 0, so the same function both
// enciphers and deciphers, and the output has the input's length.
QByteArray Encipher(const QByteArray& bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    CryptoPP::Salsa20::Encryption cipher;
    cipher.SetKeyWithIV(reinterpret_cast<const CryptoPP::byte*>(kKey.constData()), size_t(kKey.size()),
        reinterpret_cast<const CryptoPP::byte*>(kIv.constData()), size_t(kIv.size()));
    cipher.ProcessData(reinterpret_cast<CryptoPP::byte*>(out.data()),
        reinterpret_cast<const CryptoPP::byte*>(bytes.constData()), size_t(bytes.size()));
    return out;
}

QByteArray Compress(const QByteArray& bytes)
{
    // compressBound is zlib's worst case for this input; after success the buffer is trimmed to
    // the size compress2 reports, and on any zlib failure the result is an empty array.
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
            uLong(bytes.size()), 9)
        != Z_OK)
        return {};
    out.truncate(qsizetype(size));
    return out;
}

QByteArray EncodeE1z1(const QByteArray& text)
{
    QByteArray terminated = text;
    terminated.append('\0');
    return Encipher(Compress(terminated));
}

std::optional<QByteArray> DecodeE1z1(const QByteArray& body)
{
    const QByteArray compressed = Encipher(body);
    // Output buffers of 4 KiB, 16 KiB, 64 KiB and so on up to 64 MiB, eight tries in all; a body
    // that inflates past 64 MiB gives std::nullopt.
    for (uLongf capacity = 4096; capacity <= (64u << 20); capacity *= 4) {
        QByteArray out(qsizetype(capacity), Qt::Uninitialized);
        uLongf size = capacity;
        const int status = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(compressed.constData()), uLong(compressed.size()));
        // Only a full output buffer is retried with a larger one; any other zlib error ends
        // decoding.
        if (status == Z_BUF_ERROR && size == capacity)
            continue;
        if (status != Z_OK)
            return std::nullopt;
        out.truncate(qsizetype(size));
        const qsizetype nul = out.indexOf('\0');
        return nul < 0 ? out : out.left(nul);
    }
    return std::nullopt;
}

httplib::Headers ServiceHeaders(const QString& operation)
{
    return { { "SOAPAction", "\"" + std::string(kServiceNamespace) + operation.toStdString() + "\"" },
        { "Encryption", "e1z1" }, { "Accept", "text/xml" } };
}

httplib::Result PostToService(
    const SandboxProcess& sandbox, const std::string& host, const QByteArray& body, httplib::Headers headers)
{
    httplib::Client client("127.0.0.1", sandbox.port());
    client.set_read_timeout(30, 0);
    // The connection goes to loopback while Host carries the service host and the sandbox's port.
    headers.emplace("Host", host + ":" + std::to_string(sandbox.port()));
    return client.Post(kServicePath, headers, body.toStdString(), "text/xml; charset=utf-8");
}

httplib::Result CallService(
    const SandboxProcess& sandbox, const std::string& host, const QString& operation, const QByteArray& element)
{
    return PostToService(sandbox, host, EncodeE1z1(element), ServiceHeaders(operation));
}

httplib::Result CallThroughProxy(const SandboxProcess& sandbox, const std::string& target, const QString& operation,
    const QByteArray& element, const std::string& credentials)
{
    httplib::Client client("127.0.0.1", sandbox.proxyPort());
    client.set_read_timeout(30, 0);
    httplib::Headers headers = ServiceHeaders(operation);
    const std::string authority = target.substr(7, target.find('/', 7) - 7);
    headers.emplace("Host", authority);
    if (!credentials.empty())
        headers.emplace(
            "Proxy-Authorization", "Basic " + QByteArray::fromStdString(credentials).toBase64().toStdString());
    // httplib writes the target as given: here the absolute form a client sends to a proxy.
    return client.Post(target, headers, EncodeE1z1(element).toStdString(), "text/xml; charset=utf-8");
}

QByteArray RemindPassElement(int clientId)
{
    return QStringLiteral(
        "<RemindPass xmlns=\"%1\"><cData><ClientID>%2</ClientID><OemID>LMV</OemID></cData></RemindPass>")
        .arg(QLatin1String(kServiceNamespace))
        .arg(clientId)
        .toUtf8();
}

} // namespace SandboxTest
