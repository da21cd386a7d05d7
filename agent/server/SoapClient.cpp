#include "agent/server/SoapClient.h"

#include "agent/server/AuthProxy.h"
#include "agent/server/BodyCodec.h"
#include "agent/server/ProxyChoice.h"
#include "common/SecureWipe.h"

#include <QUrl>

#include <curl/curl.h>
#include <pugixml.hpp>

#include <mutex>

using Platform::Com::E_ABORT;
using Platform::Com::E_FAIL;
using Platform::Com::E_OUTOFMEMORY;
using Platform::Com::HRESULT;
using Platform::Com::S_OK;

namespace {

// An answer larger than this is not the service's; the call fails instead of filling memory.
constexpr std::size_t kMaxResponseBytes = 32 * 1024 * 1024;
constexpr long kMaxRedirects = 10;
constexpr int kDefaultProxyPort = 80;
// How long one wait for network activity lasts before the loop looks at the abort flag again;
// Abort() wakes the wait at once, so this only bounds a missed wake-up.
constexpr int kPollMilliseconds = 1000;

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLM* Multi(void* handle)
{
    return static_cast<CURLM*>(handle);
}

QString LocalName(const pugi::xml_node& node)
{
    const QString name = QString::fromUtf8(node.name());
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

pugi::xml_node FindDescendant(const pugi::xml_node& root, const QString& localName)
{
    return root.find_node(
        [&](const pugi::xml_node& node) { return node.type() == pugi::node_element && LocalName(node) == localName; });
}

QString ChildText(const pugi::xml_node& parent, const QString& localName)
{
    for (const pugi::xml_node& child : parent.children()) {
        if (child.type() == pugi::node_element && LocalName(child) == localName)
            return QString::fromUtf8(child.child_value());
    }
    return {};
}

// "[::1]" for an IPv6 literal, the host itself otherwise.
QByteArray CurlHost(const QString& host)
{
    if (host.contains(u':') && !host.startsWith(u'['))
        return "[" + host.toUtf8() + "]";
    return host.toUtf8();
}

class CHeaderList {
public:
    ~CHeaderList()
    {
        if (m_list)
            curl_slist_free_all(m_list);
    }
    bool Append(const QByteArray& line)
    {
        curl_slist* list = curl_slist_append(m_list, line.constData());
        if (!list)
            return false;
        m_list = list;
        return true;
    }
    curl_slist* Get() const { return m_list; }

private:
    curl_slist* m_list = nullptr;
};

} // namespace

// The state of one request that the transfer callbacks fill.
struct CSoapClient::Transfer {
    const std::atomic<bool>* aborted = nullptr;
    QByteArray body;
    QByteArray headers;
    bool tooLarge = false;

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto* transfer = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        if (transfer->body.size() + bytes > kMaxResponseBytes) {
            transfer->tooLarge = true;
            return 0;
        }
        try {
            transfer->body.append(data, static_cast<qsizetype>(bytes));
        } catch (...) {
            return 0;
        }
        return bytes;
    }

    // Keeps the headers of the last response only: a new status line (after a redirect, a
    // proxy's 407 handshake step or a 100 Continue) starts the text again.
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto* transfer = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        try {
            const QByteArray line(data, static_cast<qsizetype>(bytes));
            if (line.startsWith("HTTP/"))
                transfer->headers.clear();
            transfer->headers.append(line);
        } catch (...) {
            return 0;
        }
        return bytes;
    }

    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Transfer*>(user)->aborted->load() ? 1 : 0;
    }
};

CSoapClient::CSoapClient(const QString& endpoint, const CServiceSettings& settings)
    : m_endpoint(endpoint)
    , m_settings(settings)
{
    GlobalInit();
    m_multi = curl_multi_init();
}

CSoapClient::~CSoapClient()
{
    if (m_multi)
        curl_multi_cleanup(Multi(m_multi));
    Hardening::SecureWipe(m_ntlmPassword);
}

bool CSoapClient::SetProxy(const QString* host, int port)
{
    if (host) {
        m_proxyHost = *host;
        m_proxyPort = port;
        return true;
    }
    CProxyAddress address;
    if (!SystemProxy(&address)) {
        m_proxyHost.clear();
        m_proxyPort = 0;
        return false;
    }
    m_proxyHost = address.host;
    m_proxyPort = address.port;
    return true;
}

void CSoapClient::SetBasicProxyHeader(int flag)
{
    m_basicProxyHeader = flag;
}

void CSoapClient::SetNtlmCredentials(const CAuthProxyInfo& credentials)
{
    m_ntlm = true;
    m_ntlmUser = credentials.user;
    m_ntlmPassword = credentials.password;
}

QString CSoapClient::Endpoint() const
{
    return m_endpoint;
}

QString CSoapClient::GetHostName() const
{
    return QUrl(m_endpoint).host();
}

QString CSoapClient::ProxyHost() const
{
    return m_proxyHost;
}

int CSoapClient::ProxyPort() const
{
    return m_proxyPort;
}

QString CSoapClient::GetResponseHeaders() const
{
    return m_responseHeaders;
}

long CSoapClient::StatusCode() const
{
    return m_statusCode;
}

QString CSoapClient::FaultCode() const
{
    return m_faultCode;
}

QString CSoapClient::FaultString() const
{
    return m_faultString;
}

void CSoapClient::Abort()
{
    m_aborted.store(true);
    if (m_multi)
        curl_multi_wakeup(Multi(m_multi));
}

HRESULT CSoapClient::SendRequest(const QString& operation, const QByteArray& requestUtf8, QByteArray* responseXml)
{
    m_responseHeaders.clear();
    m_statusCode = 0;
    m_faultCode.clear();
    m_faultString.clear();
    if (responseXml)
        responseXml->clear();
    if (m_aborted.load())
        return E_ABORT;
    if (!m_multi)
        return E_OUTOFMEMORY;

    const QUrl url(m_endpoint);
    const bool https = url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;

    // The extra headers, in the order the service's peers have always seen them.
    CHeaderList headers;
    CHeaderList proxyHeaders;
    bool headersMade = headers.Append("Content-Type: text/xml; charset=utf-8")
        && headers.Append("SOAPAction: \"" + (m_settings.serviceNamespace + operation).toUtf8() + "\"");
    QByteArray proxyAuthorization;
    if (m_basicProxyHeader == 1) {
        CAuthProxyInfo stored;
        if (stored.LoadSaved() && stored.scheme == CAuthProxyInfo::Basic)
            proxyAuthorization = "Proxy-Authorization: " + stored.BasicAuthorization();
        Hardening::SecureWipe(stored.password);
    }
    if (!proxyAuthorization.isEmpty()) {
        // Through a tunnel (https) the proxy sees only the CONNECT request's headers.
        headersMade
            = headersMade && (https ? proxyHeaders.Append(proxyAuthorization) : headers.Append(proxyAuthorization));
        Hardening::SecureWipe(proxyAuthorization);
    }
    const QByteArray body = EncodeRequestBody(requestUtf8, m_settings.bodyKey, m_settings.bodyIv);
    headersMade = headersMade && headers.Append("Encryption: e1z1") && headers.Append("Accept: text/xml")
        && headers.Append("Expect:");
    if (!headersMade)
        return E_OUTOFMEMORY;

    CURL* easy = curl_easy_init();
    if (!easy)
        return E_OUTOFMEMORY;
    Transfer transfer;
    transfer.aborted = &m_aborted;
    const QByteArray endpoint = m_endpoint.toUtf8();
    const QByteArray proxyHost = CurlHost(m_proxyHost);
    const QByteArray ntlmUser = m_ntlmUser.toLocal8Bit();
    QByteArray ntlmPassword = m_ntlmPassword.toLocal8Bit();

    curl_easy_setopt(easy, CURLOPT_URL, endpoint.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // An https endpoint stays https: a redirect may not lead to plain http.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.Get());
    curl_easy_setopt(easy, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
    if (proxyHeaders.Get())
        curl_easy_setopt(easy, CURLOPT_PROXYHEADER, proxyHeaders.Get());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Lumiveil");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    if (m_proxyHost.isEmpty()) {
        // An empty proxy keeps curl from taking one from the environment on its own: the
        // environment counts only when the caller asked for the system's setting.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    } else {
        curl_easy_setopt(easy, CURLOPT_PROXY, proxyHost.constData());
        curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(m_proxyPort > 0 ? m_proxyPort : kDefaultProxyPort));
        curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        // An https endpoint is reached through a tunnel.
        if (https)
            curl_easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, 1L);
        if (m_ntlm) {
            curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_NTLM));
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, ntlmUser.constData());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, ntlmPassword.constData());
        }
    }

    CURLcode result = CURLE_FAILED_INIT;
    if (curl_multi_add_handle(Multi(m_multi), easy) == CURLM_OK) {
        int running = 1;
        while (!m_aborted.load()) {
            if (curl_multi_perform(Multi(m_multi), &running) != CURLM_OK || running == 0)
                break;
            if (curl_multi_poll(Multi(m_multi), nullptr, 0, kPollMilliseconds, nullptr) != CURLM_OK)
                break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(Multi(m_multi), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                result = message->data.result;
        }
        curl_multi_remove_handle(Multi(m_multi), easy);
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status == 0)
        curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &status);
    curl_easy_cleanup(easy);
    Hardening::SecureWipe(ntlmPassword);

    m_statusCode = status;
    m_responseHeaders = QString::fromLatin1(transfer.headers);
    if (m_aborted.load())
        return E_ABORT;
    if (result != CURLE_OK || transfer.tooLarge)
        return E_FAIL;

    switch (status) {
    case 200: {
        if (responseXml) {
            *responseXml = DecodeResponseBody(transfer.body, m_settings.bodyKey, m_settings.bodyIv);
            if (responseXml->isEmpty())
                *responseXml = transfer.body;
        }
        return S_OK;
    }
    case 202:
        return S_OK;
    case 500: {
        // A fault comes as it is, not encoded.
        pugi::xml_document document;
        if (document.load_buffer(transfer.body.constData(), static_cast<std::size_t>(transfer.body.size()))) {
            const pugi::xml_node fault = FindDescendant(document, QStringLiteral("Fault"));
            m_faultCode = ChildText(fault, QStringLiteral("faultcode"));
            m_faultString = ChildText(fault, QStringLiteral("faultstring"));
        }
        if (responseXml)
            *responseXml = transfer.body;
        return E_FAIL;
    }
    default:
        return E_FAIL;
    }
}
