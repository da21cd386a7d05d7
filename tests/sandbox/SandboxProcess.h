#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <httplib.h>

#include <map>
#include <memory>
#include <string>

namespace SandboxTest {

// A LumiveilSandbox program started for one test with a seed state (on its standard input:
// the program takes no accounts on its command line), stopped when the object goes. Its port
// and its admin token come from the lines it prints at start.
class SandboxProcess {
public:
    // moreArguments: further options of the program (--updates DIR).
    explicit SandboxProcess(const QJsonObject& seed, const QStringList& moreArguments = {});
    ~SandboxProcess();

    bool started() const { return m_port > 0; }
    int port() const { return m_port; }
    QString firstLines() const { return m_firstLines; }
    std::string facebookHost() const;
    // The address of its "site Facebook" line: what the agent's Sites key takes.
    QString facebookAddress() const;
    // The address of its "site NAME ..." line ("Google Accounts", "Google Settings", "Google+",
    // "Facebook"); empty when it printed none.
    QString SiteUrl(const QString& siteName) const;
    // The maker's SOAP endpoint from its "site Service" line
    // ("http://ws.vantorel.localhost:PORT/lumiveil/Service.asmx"), and its forward proxy's
    // address and port from its "proxy" line ("http://127.0.0.1:PORT"); empty / 0 without them.
    QString serviceUrl() const { return SiteUrl(QStringLiteral("Service")); }
    QString proxyUrl() const;
    int proxyPort() const;
    // The token the admin endpoints want.
    std::string adminToken() const { return m_token; }

    // A client for the loopback address that sends the admin token with every request.
    std::unique_ptr<httplib::Client> adminClient() const;
    QJsonObject state() const;
    QJsonObject account(const QString& id) const;
    QJsonObject settings(const QString& id) const { return account(id).value("settings").toObject(); }
    // One setting of an account as text: an audience section is completed to an object with
    // its value, other settings are plain.
    std::string settingValue(const QString& id, const char* key) const;
    QJsonObject health() const;

private:
    QProcess m_process;
    int m_port = 0;
    std::string m_token;
    QString m_firstLines;
};

// A browser's view of the simulated Facebook over plain HTTP: keeps its cookies, sends the
// site's host alias, follows no redirects (tests look at them).
class FacebookClient {
public:
    explicit FacebookClient(const SandboxProcess& sandbox);

    httplib::Result get(const std::string& target);
    httplib::Result post(const std::string& target, const httplib::Params& params);
    // Logs in and returns the final status of the login POST.
    int login(const std::string& email, const std::string& password, bool persistent = false);
    // The session's form token, read from a page's head script.
    std::string dtsg();
    // POSTs with the session's form token added.
    httplib::Result postWithToken(const std::string& target, httplib::Params params);

    bool hasCookie(const std::string& name) const { return m_cookies.count(name) != 0; }
    const std::vector<std::string>& lastSetCookies() const { return m_lastSetCookies; }
    void forgetCookies() { m_cookies.clear(); }

private:
    void takeCookies(const httplib::Result& result);
    httplib::Headers headers() const;

    std::unique_ptr<httplib::Client> m_client;
    std::string m_host;
    std::map<std::string, std::string> m_cookies;
    std::vector<std::string> m_lastSetCookies;
};

// The usual test account.
QJsonObject aliceAccount();
QJsonObject seedWith(const QJsonObject& account);
QJsonObject seedWith(const QJsonArray& accounts);

} // namespace SandboxTest
