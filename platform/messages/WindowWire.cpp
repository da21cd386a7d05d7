/*
 * Builds and checks the byte frames of one cross-process window message and derives the socket
 * file names that receivers publish under. Requests and replies are written field by field in
 * little-endian order through Append and read back at fixed offsets through Read. SocketFileName
 * and IsSocketOfClass both go through ClassStem, so a sender finds exactly the files a receiver of
 * that class would create. PeerAllowed decides which connecting users a receiver answers.
 */
#include "platform/messages/WindowWire.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QStringList>
#include <QtEndian>

#include <cstring>

namespace Platform::WindowWire {

namespace {

// A class stem longer than this is replaced by a hash, so that socket paths stay well inside
// the 108 bytes a Unix socket address allows.
constexpr int kMaxStemChars = 40;

template <typename T> void Append(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// Nothing is bounds-checked here: each caller first makes sure offset plus sizeof(T) bytes are in
// the buffer.
template <typename T> T Read(const QByteArray& in, int offset)
{
    return qFromLittleEndian<T>(in.constData() + offset);
}

} // namespace

QByteArray EncodeRequest(const Request& request)
{
    const QByteArray name = request.messageName.toUtf8();
    // A name of 256 UTF-8 bytes or more yields an empty array, which callers take as unsendable;
    // the 255 limit also keeps the u16 length cast below exact.
    if (name.isEmpty() || name.size() > kMaxNameBytes)
        return {};
    QByteArray out;
    out.reserve(kRequestHeaderBytes + name.size());
    Append<quint32>(out, kRequestMagic);
    Append<quint16>(out, kVersion);
    Append<quint16>(out, static_cast<quint16>(name.size()));
    Append<quint64>(out, static_cast<quint64>(request.wParam));
    Append<qint64>(out, static_cast<qint64>(request.lParam));
    out.append(name);
    return out;
}

Parse DecodeRequest(const QByteArray& buffer, Request* request)
{
    // Check each field as soon as it has arrived, so nonsense is refused early.
    if (buffer.size() >= 4 && Read<quint32>(buffer, 0) != kRequestMagic)
        return Parse::Invalid;
    if (buffer.size() >= 6 && Read<quint16>(buffer, 4) != kVersion)
        return Parse::Invalid;
    // Worked case: five bytes whose magic matches pass the first test, skip the version test and
    // end here as NeedMore, while a wrong magic is refused as soon as four bytes exist.
    if (buffer.size() < 8)
        return Parse::NeedMore;
    const int nameBytes = Read<quint16>(buffer, 6);
    if (nameBytes < 1 || nameBytes > kMaxNameBytes)
        return Parse::Invalid;
    // The header is 4+2+2+8+8 = 24 bytes; with a one-byte name the total is 25, so a 26-byte
    // buffer is Invalid (one request per connection) and a 20-byte one is NeedMore.
    const int total = kRequestHeaderBytes + nameBytes;
    if (buffer.size() > total)
        return Parse::Invalid;
    if (buffer.size() < total)
        return Parse::NeedMore;

    const QByteArray nameUtf8 = buffer.mid(kRequestHeaderBytes, nameBytes);
    // A zero byte inside the name is refused even though it is valid UTF-8.
    if (nameUtf8.contains('\0'))
        return Parse::Invalid;
    // Stateless decoding plus the hasError test refuses malformed UTF-8 instead of handing on a
    // name decoded from it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = decoder(nameUtf8);
    if (decoder.hasError())
        return Parse::Invalid;
    request->messageName = name;
    request->wParam = static_cast<WPARAM>(Read<quint64>(buffer, 8));
    request->lParam = static_cast<LPARAM>(Read<qint64>(buffer, 16));
    return Parse::Complete;
}

QByteArray EncodeReply(const Reply& reply)
{
    QByteArray out;
    out.reserve(kReplyBytes);
    Append<quint32>(out, kReplyMagic);
    Append<quint32>(out, static_cast<quint32>(reply.status));
    Append<qint64>(out, static_cast<qint64>(reply.result));
    return out;
}

bool DecodeReply(const QByteArray& buffer, Reply* reply)
{
    if (buffer.size() != kReplyBytes || Read<quint32>(buffer, 0) != kReplyMagic)
        return false;
    const quint32 status = Read<quint32>(buffer, 4);
    // Status values of 3 and up are refused, so no unknown value is cast into Status.
    if (status > static_cast<quint32>(Status::Hung))
        return false;
    reply->status = static_cast<Status>(status);
    reply->result = static_cast<LRESULT>(Read<qint64>(buffer, 8));
    return true;
}

QString ClassStem(const QString& className)
{
    // Lower-casing first makes "Tray" and "TRAY" share one stem.
    const QByteArray utf8 = className.toLower().toUtf8();
    QString stem;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Worked case: "Tray.Main" becomes "tray.main"; the dot, byte 0x2E, is written "%2E",
        // giving "tray%2Emain".
        if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '_' || byte == '-')
            stem.append(QLatin1Char(c));
        else
            stem.append(QLatin1Char('%') + QString::number(byte, 16).rightJustified(2, QLatin1Char('0')).toUpper());
    }
    // Past 40 characters the stem becomes "h-" plus the first 32 hex digits of the SHA-256 of the
    // lower-cased UTF-8 name, 34 characters in all.
    if (stem.size() > kMaxStemChars) {
        const QByteArray digest = QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex().left(32);
        stem = QStringLiteral("h-") + QString::fromLatin1(digest);
    }
    return stem;
}

QString SocketFileName(const QString& className, qint64 pid, quint64 serial)
{
    // Concatenated, not arg()-ed: a stem holds "%XX" escapes that arg() would take for markers.
    return ClassStem(className) + QLatin1Char('.') + QString::number(pid) + QLatin1Char('.') + QString::number(serial)
        + QLatin1String(kSocketSuffix);
}

bool IsSocketOfClass(const QString& fileName, const QString& className)
{
    const QString prefix = ClassStem(className) + QLatin1Char('.');
    if (!fileName.startsWith(prefix) || !fileName.endsWith(QLatin1String(kSocketSuffix)))
        return false;
    // What follows the stem must be "<pid>.<serial>" in digits, so "tray" never matches
    // the sockets of "tray.extra".
    const QString rest = fileName.mid(prefix.size(), fileName.size() - prefix.size() - int(std::strlen(kSocketSuffix)));
    // Worked case for class "tray": "tray.12.3.sock" leaves "12.3", two numeric parts, and
    // matches; "tray.extra.12.3.sock" leaves "extra.12.3", three parts, and does not.
    const QStringList parts = rest.split(QLatin1Char('.'));
    if (parts.size() != 2)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        part.toULongLong(&ok);
        // Each part must both convert to an unsigned number and begin with a digit.
        if (!ok || part.isEmpty() || !part.front().isDigit())
            return false;
    }
    return true;
}

bool PeerAllowed(uid_t peer, uid_t self)
{
    // User id 0 is root.
    return peer == self || peer == 0;
}

} // namespace Platform::WindowWire
