#pragma once

#include "SandboxProcess.h"

#include <QJsonObject>

#include <httplib.h>

#include <map>
#include <memory>
#include <string>

namespace SandboxTest {

// A browser's view of the simulated LinkedIn over plain HTTP: its cookie jar, the site's host
// alias sent with each request, no redirects followed (tests look at them).
class LinkedInClient {
public:
    explicit LinkedInClient(const SandboxProcess& sandbox);

    httplib::Result get(const std::string& target);
    httplib::Result post(const std::string& target, const httplib::Params& params);
    // Follows result's redirects on the site; target becomes where it landed.
    httplib::Result follow(httplib::Result result, std::string& target);

    // Posts the sign-in form; returns where its redirect leads, empty when it did not redirect.
    std::string signIn(const std::string& email, const std::string& password, const std::string& redirect = "/");
    // The session's form token, read from a settings page.
    std::string csrf();

    bool hasCookie(const std::string& name) const { return m_cookies.count(name) != 0; }
    void forgetCookie(const std::string& name) { m_cookies.erase(name); }

private:
    httplib::Headers headers() const;
    void takeCookies(const httplib::Result& result);

    std::unique_ptr<httplib::Client> m_client;
    std::string m_host;
    std::map<std::string, std::string> m_cookies;
};

// The usual LinkedIn test account, and a seed holding accounts.
QJsonObject lindaAccount();
QJsonObject linkedInSeed(const QJsonObject& account);

} // namespace SandboxTest
