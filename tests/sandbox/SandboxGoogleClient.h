#pragma once

#include "SandboxProcess.h"

#include <QJsonObject>

#include <httplib.h>

#include <map>
#include <memory>
#include <string>

namespace SandboxTest {

// A browser's view of the three simulated Google sites over plain HTTP: one cookie jar per
// host (the sites' cookies are host-only), the host alias sent with each request, redirects
// followed only when asked, so that tests can look at each hop.
class GoogleClient {
public:
    explicit GoogleClient(const SandboxProcess& sandbox);

    // host: "accounts", "www" or "plus".
    httplib::Result get(const std::string& host, const std::string& target);
    httplib::Result post(const std::string& host, const std::string& target, const httplib::Params& params);
    // Follows result's redirects (absolute or relative addresses on the sandbox's Google sites)
    // and returns the last answer; host and target become where it came from.
    httplib::Result follow(httplib::Result result, std::string& host, std::string& target);

    // Signs in on the one-page form and follows the redirect chain; returns the address
    // ("host target") it landed on, empty when the sign-in did not land anywhere.
    std::string signIn(const std::string& email, const std::string& password);
    // The session's "at" token, from the Google+ settings page.
    std::string at();
    // A save of the settings page's script, "at" added.
    httplib::Result save(const std::string& target, httplib::Params params);

    bool hasCookie(const std::string& host, const std::string& name) const;

private:
    httplib::Headers headers(const std::string& host) const;
    void takeCookies(const std::string& host, const httplib::Result& result);

    std::unique_ptr<httplib::Client> m_client;
    int m_port = 0;
    std::map<std::string, std::map<std::string, std::string>> m_cookies; // host -> name -> value
};

// The usual Google test account.
QJsonObject ginaAccount();
QJsonObject googleSeed(const QJsonObject& account, const QJsonObject& signIn = {});

} // namespace SandboxTest
