#pragma once

// Proxy credentials: the record the agent stores after verifying it against the proxy, and the
// reading of a proxy's challenge.

#include <QByteArray>
#include <QString>

// One set of proxy credentials. Scheme 1 is Basic, 2 NTLM, 0 unknown.
//
// The stored record is the protected value "ProxyAuth" under Software\Vantorel in the
// writable current-user root, the text "%d\n%s\n%d\n%s\n%s\n" of scheme, host, port, user
// name and password. It is usable only when it splits into exactly five lines (text after
// the last line feed is dropped), host and user name are non-empty and the scheme is 1 or 2.
class CAuthProxyInfo {
public:
    enum Scheme { Unknown = 0, Basic = 1, Ntlm = 2 };

    int scheme = Unknown;
    QString host;
    int port = 0;
    QString user;
    QString password;

    // Reads the stored record; false (and the record unchanged) when absent or unusable.
    bool LoadSaved();
    // Verifies the record through its proxy and stores it when it differs from the stored one.
    // False when incomplete, equal to the stored record (nothing written), rejected by the
    // proxy, or not written.
    bool SaveVerified();
    // Sends GET "http://" + the default service host through the record's proxy with the
    // record's credentials; true unless the proxy answers 407.
    bool TestCredentials() const;

    // The stored text of the record.
    QString FormatRecord() const;
    // Reads a stored text into the record when it is usable (rules above).
    bool ParseRecord(const QString& text);

    // The value of a Proxy-Authorization header for Basic: "Basic " + Base64(user ":" password),
    // user name and password in the local 8-bit encoding.
    QByteArray BasicAuthorization() const;

    // Schemes and ports equal; host, user name and password equal ignoring case.
    bool operator==(const CAuthProxyInfo& other) const;
    bool operator!=(const CAuthProxyInfo& other) const { return !(*this == other); }
};

// A proxy's challenge read from the header text of its answer.
class CAuthHelper {
public:
    int scheme = CAuthProxyInfo::Unknown;
    QString realm; // at most 1024 characters

    // Reads every "Proxy-Authenticate:" line: Basic (with its realm) unless NTLM was offered,
    // NTLM over Basic; other schemes are ignored.
    void Parse(const QString& headers);
};
