/*
 * Stores, checks and reads proxy credentials. SaveVerified refuses incomplete or unchanged records
 * and asks TestCredentials to send one request through the proxy with libcurl. Only after that
 * does it write FormatRecord's text as a protected registry value, which LoadSaved reads back
 * through ParseRecord. Plain-text copies of the password and of built headers are wiped with
 * SecureWipe once used. CAuthHelper reads a proxy's Proxy-Authenticate lines into a scheme and a
 * realm, preferring NTLM over Basic.
 */
#include "agent/server/AuthProxy.h"

#include "agent/server/ServiceSettings.h"
#include "common/ProtectedRegKey.h"
#include "common/SecureWipe.h"
#include "common/WriteableHKCU.h"

#include <curl/curl.h>

#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr char16_t kVantorelKey[] = u"Software\\Vantorel";
constexpr char16_t kProxyAuthValue[] = u"ProxyAuth";
// Limit passed to the protected read of the stored record.
constexpr Platform::DWORD kMaxRecordChars = 1024;
// Scheme, host, port, user name and password.
constexpr int kRecordLines = 5;

constexpr qsizetype kMaxRealmChars = 1024;
// A realm whose UTF-8 form reaches this many bytes is rejected rather than cut.
constexpr qsizetype kMaxRealmBytes = 2048;
constexpr int kProxyAuthenticationRequired = 407;
// The check is a single short request; a proxy that does not answer within this time does not
// keep the person's dialog waiting longer.
constexpr long kTestTimeoutSeconds = 60;
// Used when the record's port is zero or negative.
constexpr int kDefaultProxyPort = 80;

// The leading integer of a text, as the C runtime's atoi reads it (0 when there is none).
int LeadingInt(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    // Only ASCII digits count, and reading stops once the value reaches 2147483647. So
    // "99999999999" gives 2147483647, and "-12x" gives -12.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80 && value < 0x7FFFFFFF) {
        value = value * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    value = std::min<qint64>(value, 0x7FFFFFFF);
    return static_cast<int>(negative ? -value : value);
}

bool StartsWithIgnoringCase(const QString& text, QLatin1StringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Reads the realm of a Basic challenge from the text after "basic". False when the text has no
// realm, no "=" after it, or a realm too long to keep.
bool ReadBasicRealm(const QString& text, QString* realm)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // The keyword matches in any case, so "REALM=" works too.
    if (!text.mid(i).startsWith(QLatin1StringView("realm"), Qt::CaseInsensitive))
        return false;
    i += 5;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i >= text.size() || text[i] != u'=')
        return false;
    ++i;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // The opening quote is optional; without it, the realm runs to the next quote or the end of
    // the text.
    if (i < text.size() && text[i] == u'"')
        ++i;
    QString value;
    for (; i < text.size() && text[i] != u'"'; ++i) {
        // A backslash takes the next character as it is, so \" stays in the realm; a trailing
        // backslash is kept.
        if (text[i] == u'\\' && i + 1 < text.size())
            ++i;
        value.append(text[i]);
    }
    // A value under the byte limit can still be longer than 1024 characters (e.g. 1500 ASCII
    // characters); it is then cut to its first 1024.
    if (value.toUtf8().size() >= kMaxRealmBytes)
        return false;
    *realm = value.left(kMaxRealmChars);
    return true;
}

// Consumes the response body without keeping it; returning the full count tells libcurl the write
// succeeded.
std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

} // namespace

QString CAuthProxyInfo::FormatRecord() const
{
    // Each field ends with a line feed, so splitting the text gives six pieces, the last one
    // empty.
    return QString::number(scheme) + u'\n' + host + u'\n' + QString::number(port) + u'\n' + user + u'\n' + password
        + u'\n';
}

bool CAuthProxyInfo::ParseRecord(const QString& text)
{
    QStringList lines = text.split(u'\n');
    // What follows the last line feed is not a line.
    lines.removeLast();
    // Example: "1\nhost\n8080\nuser\npw\n" splits into six pieces, five after the drop; a text
    // without the trailing feed leaves four and fails.
    if (lines.size() != kRecordLines)
        return false;
    // The scheme is read like atoi, so "1 " or "1x" still passes as Basic.
    const int storedScheme = LeadingInt(lines[0]);
    if (lines[1].isEmpty() || lines[3].isEmpty() || (storedScheme != Basic && storedScheme != Ntlm))
        return false;
    scheme = storedScheme;
    host = lines[1];
    // The port is not range-checked here; TestCredentials later uses port 80 for zero or below.
    port = LeadingInt(lines[2]);
    user = lines[3];
    password = lines[4];
    Hardening::SecureWipe(lines[4]);
    return true;
}

bool CAuthProxyInfo::LoadSaved()
{
    // Opens read-only under the same writable current-user root that SaveVerified writes to.
    const CWriteableHKCU root;
    Platform::HKEY key = nullptr;
    if (Platform::RegOpenKeyEx(root.Get(), QString::fromUtf16(kVantorelKey), 0, Platform::KEY_READ, &key)
        != Platform::ERROR_SUCCESS)
        return false;
    CProtectedRegKey protectedKey;
    protectedKey.Attach(key);
    QString text;
    // Parses only after a successful read. ParseRecord sets members only after every check passes,
    // so any failure leaves the record unchanged.
    const bool read = protectedKey.QueryValue(&text, QString::fromUtf16(kProxyAuthValue), kMaxRecordChars);
    const bool parsed = read && ParseRecord(text);
    Hardening::SecureWipe(text);
    return parsed;
}

bool CAuthProxyInfo::SaveVerified()
{
    // The same completeness rules as ParseRecord, checked before any network or registry work.
    if (host.isEmpty() || user.isEmpty() || (scheme != Basic && scheme != Ntlm))
        return false;
    CAuthProxyInfo stored;
    // The stored copy exists only for this comparison, so its password is wiped right after.
    const bool same = stored.LoadSaved() && stored == *this;
    Hardening::SecureWipe(stored.password);
    // An unchanged record skips both the proxy test and the write, and reports false.
    if (same || !TestCredentials())
        return false;

    const CWriteableHKCU root;
    Platform::HKEY key = nullptr;
    // Creates the key when it is missing.
    if (Platform::RegCreateKeyEx(
            root.Get(), QString::fromUtf16(kVantorelKey), 0, Platform::KEY_READ | Platform::KEY_WRITE, &key)
        != Platform::ERROR_SUCCESS)
        return false;
    CProtectedRegKey protectedKey;
    protectedKey.Attach(key);
    QString text = FormatRecord();
    const bool written = protectedKey.SetValue(text, QString::fromUtf16(kProxyAuthValue));
    Hardening::SecureWipe(text);
    return written;
}

QByteArray CAuthProxyInfo::BasicAuthorization() const
{
    // The joined pair holds the password in clear, so it is wiped once encoded.
    QByteArray pair = user.toLocal8Bit() + ':' + password.toLocal8Bit();
    const QByteArray value = "Basic " + pair.toBase64();
    Hardening::SecureWipe(pair);
    return value;
}

bool CAuthProxyInfo::TestCredentials() const
{
    CURL* easy = curl_easy_init();
    if (!easy)
        return false;
    // The target is the service's default host over plain HTTP; only the proxy's answer matters,
    // and the body is discarded.
    const QByteArray url = "http://" + LoadServiceSettings().defaultHost.toUtf8() + "/";
    QByteArray proxyHost = host.toUtf8();
    // A host with a colon and no bracket is taken as an IPv6 address and bracketed for libcurl,
    // e.g. ::1 becomes [::1].
    if (host.contains(u':') && !host.startsWith(u'['))
        proxyHost = "[" + proxyHost + "]";
    QByteArray userBytes = user.toLocal8Bit();
    QByteArray passwordBytes = password.toLocal8Bit();
    QByteArray authorization;
    // Freed only after curl_easy_cleanup, because the handle uses the list during the transfer.
    curl_slist* headers = nullptr;

    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    // Limits the request to plain HTTP.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its timeout, which matters when callers run on several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, kTestTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Lumiveil");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DiscardBody);
    curl_easy_setopt(easy, CURLOPT_PROXY, proxyHost.constData());
    curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(port > 0 ? port : kDefaultProxyPort));
    curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    // Basic sends its header from the first request, while NTLM is left to libcurl's handshake
    // with the proxy.
    if (scheme == Basic) {
        authorization = "Proxy-Authorization: " + BasicAuthorization();
        headers = curl_slist_append(nullptr, authorization.constData());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    } else if (scheme == Ntlm) {
        curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_NTLM));
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, userBytes.constData());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, passwordBytes.constData());
    }
    // The transfer result is not checked; a transfer that gets no answer leaves the status at 0.
    curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    if (headers)
        curl_slist_free_all(headers);
    Hardening::SecureWipe(authorization);
    Hardening::SecureWipe(userBytes);
    Hardening::SecureWipe(passwordBytes);
    // Only the proxy's refusal counts: any other outcome, a failure included, lets the
    // credentials through.
    return status != kProxyAuthenticationRequired;
}

bool CAuthProxyInfo::operator==(const CAuthProxyInfo& other) const
{
    return scheme == other.scheme && port == other.port && host.compare(other.host, Qt::CaseInsensitive) == 0
        && user.compare(other.user, Qt::CaseInsensitive) == 0
        && password.compare(other.password, Qt::CaseInsensitive) == 0;
}

void CAuthHelper::Parse(const QString& headers)
{
    // Header text is split on CR or LF with empty pieces dropped, and the header name matches in
    // any case.
    static const QLatin1StringView kHeader("Proxy-Authenticate:");
    const QStringList lines = headers.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (!StartsWithIgnoringCase(line, kHeader))
            continue;
        const QString value = line.mid(kHeader.size()).trimmed();
        if (StartsWithIgnoringCase(value, QLatin1StringView("BASIC"))) {
            // Once NTLM has been seen, a later Basic line cannot replace it, but it still updates
            // the realm.
            if (scheme != CAuthProxyInfo::Ntlm)
                scheme = CAuthProxyInfo::Basic;
            // Each Basic challenge's realm replaces the one before; one without a readable
            // realm leaves none.
            QString basicRealm;
            // value.mid(5) skips the five letters of "BASIC".
            realm = ReadBasicRealm(value.mid(5), &basicRealm) ? basicRealm : QString();
        } else if (StartsWithIgnoringCase(value, QLatin1StringView("NTLM"))) {
            // NTLM wins whatever the order, e.g. a Basic line followed by an NTLM line gives NTLM.
            scheme = CAuthProxyInfo::Ntlm;
        }
    }
}
