/*
 * Resolves the base address of each known site and checks addresses against it. A registry value
 * under the machine's Sites key overrides the built-in address. It is trimmed, stripped of
 * trailing slashes and validated: http or https only, host and port only, and plain http only for
 * a loopback host. An unusable value is an error and not silently replaced. SiteUrl appends a path
 * to the base. IsSiteOrigin compares scheme, host and effective port, and OriginText renders an
 * origin without credentials or path for messages.
 */
#include "agent/engine/SiteAddresses.h"

#include "common/ErrorText.h"

#include "platform/registry/Registry.h"

#include <QStringList>

namespace Engine {

namespace {
const QString kSitesKey = QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites");

// Every site with an address setting: the four networks' (named as the networks) and the two
// other sites Google's pages live on.
struct CSite {
    const char* name;
    const char* realSite;
};

// Names are matched exactly and case-sensitively by FindSite.
const CSite kSites[] = {
    { "Facebook", "https://www.facebook.com" },
    { "LinkedIn", "https://www.linkedin.com" },
    { "Twitter", "https://twitter.com" },
    { "Google+", "https://plus.google.com" },
    { "Google Accounts", "https://accounts.google.com" },
    { "Google Settings", "https://www.google.com" },
};

const CSite* FindSite(const QString& name)
{
    for (const CSite& site : kSites) {
        if (name == QLatin1String(site.name))
            return &site;
    }
    return nullptr;
}

QString WithoutTrailingSlashes(QString address)
{
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

bool IsLoopbackIpv4(const QString& host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // The first-character check refuses a part such as "+1", even where toInt reads it as a
        // number.
        if (!ok || value < 0 || value > 255 || part.isEmpty() || !part.front().isDigit())
            return false;
    }
    return parts.front().toInt() == 127;
}

int PortOf(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}
} // namespace

QString DefaultSiteBaseAddress(const QString& network)
{
    const CSite* site = FindSite(network);
    // An unknown name gives an empty string.
    return site ? QString::fromLatin1(site->realSite) : QString();
}

bool IsLoopbackHost(const QString& host)
{
    // The comparison ignores case, so "LocalHost" and "a.LOCALHOST" are loopback.
    const QString name = host.toLower();
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    return name == QLatin1String("::1") || IsLoopbackIpv4(name);
}

bool IsAcceptableSiteBase(const QString& address, QString* error)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return Common::Fail(error, QStringLiteral("\"%1\" is not a web address (https://host)").arg(address));
    if (!url.userInfo().isEmpty() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment())
        return Common::Fail(error,
            QStringLiteral("\"%1\" is not a site's base address: only the scheme, the host and a port are allowed")
                .arg(address));
    // http is refused for any host that is not loopback.
    if (scheme == QLatin1String("http") && !IsLoopbackHost(url.host()))
        return Common::Fail(error,
            QStringLiteral("\"%1\" is refused: plain http is allowed only for a loopback host (127.0.0.1, ::1, "
                           "localhost, *.localhost); a password sent to it could be read on the way")
                .arg(address));
    return true;
}

bool SiteBaseAddress(const QString& network, QString* address, QString* error)
{
    // An unknown name fails before the registry is read.
    if (!FindSite(network))
        return Common::Fail(error, QStringLiteral("there is no site named \"%1\"").arg(network));
    Platform::CRegKey key;
    QString value;
    // A key or value that cannot be read leaves the value empty, and the built-in address is used.
    if (key.Open(Platform::HKEY_LOCAL_MACHINE, kSitesKey, Platform::KEY_READ | Platform::KEY_WOW64_64KEY)
            == Platform::ERROR_SUCCESS
        && key.QueryStringValue(network, &value) == Platform::ERROR_SUCCESS)
        value = WithoutTrailingSlashes(value.trimmed());
    if (value.isEmpty()) {
        *address = DefaultSiteBaseAddress(network);
        return true;
    }
    QString why;
    // An override that is present but unusable fails the call instead of falling back to the
    // default.
    if (!IsAcceptableSiteBase(value, &why))
        return Common::Fail(error,
            QStringLiteral("The %1 site address setting (HKLM\\%2, value \"%1\") is not used: %3")
                .arg(network, kSitesKey, why));
    *address = value;
    return true;
}

bool SiteUrl(const QString& network, const QString& path, QString* url, QString* error)
{
    QString base;
    if (!SiteBaseAddress(network, &base, error))
        return false;
    *url = base + path;
    return true;
}

bool FacebookUrl(const QString& path, QString* url, QString* error)
{
    return SiteUrl(QStringLiteral("Facebook"), path, url, error);
}

bool IsSiteOrigin(const QUrl& url, const QUrl& siteBase)
{
    if (!url.isValid() || !siteBase.isValid() || url.host().isEmpty())
        return false;
    // The port must be positive, which refuses schemes with neither an explicit nor a default
    // port.
    return url.scheme() == siteBase.scheme() && url.host() == siteBase.host() && PortOf(url) == PortOf(siteBase)
        && PortOf(url) > 0;
}

QString OriginText(const QUrl& url)
{
    // Without a host, only the scheme is shown: "about:blank" gives "about:", and an empty URL
    // gives "(no address)".
    if (!url.isValid() || url.host().isEmpty())
        return url.scheme().isEmpty() ? QStringLiteral("(no address)") : url.scheme() + QLatin1Char(':');
    // User info, path, query and fragment are removed, so a password inside the URL is never
    // shown.
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

} // namespace Engine
