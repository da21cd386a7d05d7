#include "SandboxLinkedInClient.h"

#include <QJsonArray>

#include <regex>

namespace SandboxTest {

LinkedInClient::LinkedInClient(const SandboxProcess& sandbox)
    : m_client(std::make_unique<httplib::Client>("127.0.0.1", sandbox.port()))
    , m_host("linkedin.localhost:" + std::to_string(sandbox.port()))
{
    // Allows 30 seconds for a response.
    m_client->set_read_timeout(30, 0);
}

httplib::Headers LinkedInClient::headers() const
{
    httplib::Headers headers { { "Host", m_host } };
    std::string cookie;
    // Joins the kept cookies as "a=1; b=2" in the map's order; with none, no Cookie header is
    // sent.
    for (const auto& [name, value] : m_cookies)
        cookie += (cookie.empty() ? "" : "; ") + name + "=" + value;
    if (!cookie.empty())
        headers.emplace("Cookie", cookie);
    return headers;
}

void LinkedInClient::takeCookies(const httplib::Result& result)
{
    if (!result)
        return;
    // Captures the name and value of the first pair after optional spaces; attributes after the
    // first ';' are ignored.
    static const std::regex cookie("^\\s*([^=;\\s]+)=([^;]*)");
    for (const auto& [name, value] : result->headers) {
        std::smatch match;
        if (name != "Set-Cookie" || !std::regex_search(value, match, cookie))
            continue;
        // Max-Age=0 anywhere in the header removes the cookie; any other Set-Cookie stores or
        // overwrites it by name.
        if (value.find("Max-Age=0") != std::string::npos)
            m_cookies.erase(match[1]);
        else
            m_cookies[match[1]] = match[2];
    }
}

httplib::Result LinkedInClient::get(const std::string& target)
{
    auto result = m_client->Get(target, headers());
    takeCookies(result);
    return result;
}

httplib::Result LinkedInClient::post(const std::string& target, const httplib::Params& params)
{
    auto result = m_client->Post(target, headers(), params);
    takeCookies(result);
    return result;
}

httplib::Result LinkedInClient::follow(httplib::Result result, std::string& target)
{
    // Follows at most 10 redirects, leaving target at the last Location; it stops early on a
    // failed request or any non-302 status.
    for (int hops = 0; hops < 10 && result && result->status == 302; ++hops) {
        target = result->get_header_value("Location");
        result = get(target);
    }
    return result;
}

std::string LinkedInClient::signIn(const std::string& email, const std::string& password, const std::string& redirect)
{
    const auto result = post("/uas/login-submit",
        { { "session_key", email }, { "session_password", password }, { "session_redirect", redirect } });
    // An empty string means the submit did not redirect, for example when sign-in is refused.
    return result && result->status == 302 ? result->get_header_value("Location") : std::string();
}

std::string LinkedInClient::csrf()
{
    const auto page = get("/settings/activity-broadcasts");
    // Reads the token from the hidden csrfToken input of the activity-broadcasts page; it is empty
    // when the page or the input is missing.
    static const std::regex token("name=\"csrfToken\" value=\"([^\"]*)\"");
    std::smatch match;
    return page && std::regex_search(page->body, match, token) ? std::string(match[1]) : std::string();
}

QJsonObject lindaAccount()
{
    return QJsonObject {
        { "id", "40512" },
        { "email", "linda@example.com" },
        { "password", "linda-pw" },
        { "name", "Linda Example" },
    };
}

QJsonObject linkedInSeed(const QJsonObject& account)
{
    // The seed holds just this account under linkedinAccounts.
    return QJsonObject { { "linkedinAccounts", QJsonArray { account } } };
}

} // namespace SandboxTest
