#pragma once

// CSoapClient: the client of one call to the maker's web service, on libcurl. It posts the
// operation's request, encoded as "e1z1" (BodyCodec.h), with the SOAPAction, Encryption and
// Accept headers, through the chosen proxy, and hands back the decoded answer envelope.
//
// One client serves one call: the queries create a fresh client for every attempt, set its
// proxy, then call. Abort() is the one member another thread may call.

#include "agent/server/ServiceSettings.h"
#include "platform/com/HResult.h"

#include <QByteArray>
#include <QString>

#include <atomic>

class CAuthProxyInfo;

class CSoapClient {
public:
    // endpoint: the full address of the service, its host already chosen by the caller.
    CSoapClient(const QString& endpoint, const CServiceSettings& settings);
    virtual ~CSoapClient();
    CSoapClient(const CSoapClient&) = delete;
    CSoapClient& operator=(const CSoapClient&) = delete;

    // With a host: use that proxy (port 0 means 80). With null: the system's proxy setting
    // (ProxyChoice.h); false, and no proxy, when none is set or it does not parse.
    bool SetProxy(const QString* host, int port);
    // 1: every request carries "Proxy-Authorization: Basic ..." from the stored credentials,
    // when they load with scheme Basic. 0: no such header.
    void SetBasicProxyHeader(int flag);
    // The NTLM fall-back: the proxy's NTLM handshake is made with these credentials.
    void SetNtlmCredentials(const CAuthProxyInfo& credentials);

    QString Endpoint() const;
    // The host part of the endpoint.
    QString GetHostName() const;
    // The proxy in use; empty host and port 0 without one.
    QString ProxyHost() const;
    int ProxyPort() const;
    // The raw header text of the last response (status line included).
    QString GetResponseHeaders() const;
    // The HTTP status of the last response (a proxy's answer to CONNECT included); 0 when none.
    long StatusCode() const;
    // The fault of the last 500 answer, read from the raw body.
    QString FaultCode() const;
    QString FaultString() const;
    const CServiceSettings& Settings() const { return m_settings; }

    // Any thread: ends a call blocked in network I/O at once with a failure (E_ABORT), and
    // makes every later call of this client fail the same way.
    void Abort();
    bool IsAborted() const { return m_aborted.load(); }

    // Posts one operation. requestUtf8 is the whole SOAP request envelope. On 200 responseXml
    // receives the decoded answer envelope (or the raw body when it does not decode) and the
    // call succeeds; on 202 it succeeds with an empty answer; on 500 it fails with the fault
    // kept (FaultCode/FaultString) and responseXml holding the raw body; any other status, a
    // failure to connect, send or read, or an abort fail. The status is kept in every case.
    Platform::Com::HRESULT SendRequest(
        const QString& operation, const QByteArray& requestUtf8, QByteArray* responseXml);

private:
    struct Transfer;

    const QString m_endpoint;
    const CServiceSettings m_settings;
    QString m_proxyHost;
    int m_proxyPort = 0;
    int m_basicProxyHeader = 0;
    bool m_ntlm = false;
    QString m_ntlmUser;
    QString m_ntlmPassword;

    QString m_responseHeaders;
    long m_statusCode = 0;
    QString m_faultCode;
    QString m_faultString;

    // The multi handle lives as long as the client so that Abort() can always wake it.
    std::atomic<bool> m_aborted { false };
    void* m_multi = nullptr;
};
