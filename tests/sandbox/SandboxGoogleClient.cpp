/*
 * Implements the plain-HTTP client that tests use in place of a browser. Every request goes to the
 * sandbox's one local port, the Host header picks the simulated site, and each host keeps its own
 * cookie jar. get and post send the host's cookies and store any Set-Cookie headers that come
 * back; follow repeats get along 302 answers, and signIn, at and save build on these. ginaAccount
 * and googleSeed build the JSON the sandbox is seeded with.
 */
#include "SandboxGoogleClient.h"

#include <QJsonArray>

#include <regex>

namespace SandboxTest {

GoogleClient::GoogleClient(const SandboxProcess& sandbox)
    : m_client(std::make_unique<httplib::Client>("127.0.0.1", sandbox.port()))
    , m_port(sandbox.port())
{
    m_client->set_read_timeout(30, 0);
}

httplib::Headers GoogleClient::headers(const std::string& host) const
{
    httplib::Headers headers { { "Host", host + ".google.localhost:" + std::to_string(m_port) } };
    std::string cookie;
    const auto jar = m_cookies.find(host);
    if (jar != m_cookies.end()) {
        // Joined in the map's name order as "a=1; b=2", with no separator before the first cookie.
        for (const auto& [name, value] : jar->second)
            cookie += (cookie.empty() ? "" : "; ") + name + "=" + value;
    }
    if (!cookie.empty())
        headers.emplace("Cookie", cookie);
    return headers;
}

void GoogleClient::takeCookies(const std::string& host, const httplib::Result& result)
{
    if (!result)
        return;
    // Reads only the leading name=value pair of each Set-Cookie and skips the attributes after the
    // first ';'. The exception is Max-Age=0 anywhere in the header, which deletes the cookie
    // instead.
    static const std::regex cookie("^\\s*([^=;\\s]+)=([^;]*)");
    for (const auto& [name, value] : result->headers) {
        std::smatch match;
        // The header name must match "Set-Cookie" exactly; a value with no name=value at its start
        // is skipped.
        if (name != "Set-Cookie" || !std::regex_search(value, match, cookie))
            continue;
        if (value.find("Max-Age=0") != std::string::npos)
            m_cookies[host].erase(match[1]);
        else
            m_cookies[host][match[1]] = match[2];
    }
}

httplib::Result GoogleClient::get(const std::string& host, const std::string& target)
{
    auto result = m_client->Get(target, headers(host));
    takeCookies(host, result);
    return result;
}

httplib::Result GoogleClient::post(const std::string& host, const std::string& target, const httplib::Params& params)
{
    auto result = m_client->Post(target, headers(host), params);
    takeCookies(host, result);
    return result;
}

httplib::Result GoogleClient::follow(httplib::Result result, std::string& host, std::string& target)
{
    static const std::regex absolute("^http://([a-z]+)\\.google\\.localhost:(\\d+)(/.*)$");
    // Stops at the first answer that is not a 302, at a failed request, or after 10 hops; in the
    // last case the returned result may still be a redirect.
    for (int hops = 0; hops < 10 && result && result->status == 302; ++hops) {
        const std::string location = result->get_header_value("Location");
        std::smatch match;
        // An absolute address on a simulated site switches host and keeps its path. Any other
        // Location is requested as a path on the current host.
        if (std::regex_match(location, match, absolute)) {
            host = match[1];
            target = match[3];
        } else {
            target = location;
        }
        result = get(host, target);
    }
    return result;
}

std::string GoogleClient::signIn(const std::string& email, const std::string& password)
{
    std::string host = "accounts";
    std::string target = "/ServiceLoginAuth";
    auto result = post(host, target, { { "Email", email }, { "Passwd", password }, { "PersistentCookie", "yes" } });
    // Anything but a redirect, including a failed request, counts as not landing anywhere.
    if (!result || result->status != 302)
        return {};
    result = follow(std::move(result), host, target);
    // For example, landing on www's /settings/plus returns "www /settings/plus".
    return result && result->status == 200 ? host + " " + target : std::string();
}

std::string GoogleClient::at()
{
    const auto page = get("www", "/settings/plus");
    // Takes the first "at":"..." in the body, so "at":"abc" gives abc; a failed request or no
    // match gives an empty string.
    static const std::regex token("\"at\":\"([^\"]*)\"");
    std::smatch match;
    return page && std::regex_search(page->body, match, token) ? std::string(match[1]) : std::string();
}

httplib::Result GoogleClient::save(const std::string& target, httplib::Params params)
{
    // Fetches the settings page for the token before every save, so each save costs two requests.
    params.emplace("at", at());
    return post("www", target, params);
}

bool GoogleClient::hasCookie(const std::string& host, const std::string& name) const
{
    const auto jar = m_cookies.find(host);
    return jar != m_cookies.end() && jar->second.count(name) != 0;
}

QJsonObject ginaAccount()
{
    return QJsonObject {
        { "id", "112233445566778899" },
        { "email", "gina@example.com" },
        { "password", "gina-pw" },
        { "name", "Gina Example" },
    };
}

QJsonObject googleSeed(const QJsonObject& account, const QJsonObject& signIn)
{
    QJsonObject seed { { "googleAccounts", QJsonArray { account } } };
    if (!signIn.isEmpty())
        seed["googleSignIn"] = signIn;
    return seed;
}

} // namespace SandboxTest
