/*
 * Turns help addresses into absolute http or https URLs and opens them in the desktop's browser. A
 * relative address is joined to a site base read from the machine's registry each time a URL is
 * built, with kDefaultHelpSiteBase used when that value is missing or not a valid base; absolute
 * addresses ignore the base. CHelpSupportManager keeps an address per control id and opens it
 * through an injected IUrlOpener, or through xdg-open when none was given.
 */
#include "common/HelpLinks.h"

#include "platform/registry/Registry.h"

#include <QProcess>
#include <QUrl>

namespace {

// Requiring a host refuses a scheme followed directly by a path; any scheme other than http or
// https is refused as well.
bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace

bool CXdgUrlOpener::OpenUrl(const QString& url)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), { url });
}

bool IsWebAddress(const QString& address)
{
    return isWebAddress(QUrl(address, QUrl::StrictMode));
}

bool IsValidHelpSiteBase(const QString& base)
{
    const QUrl url(base, QUrl::StrictMode);
    // A query or fragment is refused because addresses are appended to the base as text and would
    // end up after them.
    return isWebAddress(url) && !url.hasQuery() && !url.hasFragment();
}

QString HelpSiteBase()
{
    QString base;
    Platform::CRegKey key;
    if (key.Open(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil"),
            Platform::KEY_READ | Platform::KEY_WOW64_64KEY)
            != Platform::ERROR_SUCCESS
        || key.QueryStringValue(QStringLiteral("HelpSiteBase"), &base) != Platform::ERROR_SUCCESS
        || !IsValidHelpSiteBase(base.trimmed())) {
        base = QString::fromLatin1(kDefaultHelpSiteBase);
    }
    // Trailing slashes are removed so that BuildHelpUrl adds exactly one; a base ending in two
    // slashes loses both.
    base = base.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString BuildHelpUrl(const QString& base, const QString& address)
{
    const QUrl absolute(address, QUrl::StrictMode);
    // An absolute address ignores the base but must still be an http or https address with a host,
    // otherwise the result is empty.
    if (!absolute.isRelative())
        return isWebAddress(absolute) ? absolute.toString(QUrl::FullyEncoded) : QString();

    QString joined = base;
    while (joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    // A base of 'x/docs/' with either 'a.html' or '/a.html' gives 'x/docs/a.html': joining as text
    // keeps the base's path even for a leading slash.
    if (!address.startsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    joined += address;
    const QUrl url(joined, QUrl::StrictMode);
    return isWebAddress(url) ? url.toString(QUrl::FullyEncoded) : QString();
}

CHelpSupportManager::CHelpSupportManager(IUrlOpener* opener)
    : m_opener(opener)
{
}

void CHelpSupportManager::AddHelp(int controlId, const QString& address)
{
    m_addresses.insert(controlId, address);
}

QString CHelpSupportManager::GetUrl(int controlId) const
{
    const auto found = m_addresses.constFind(controlId);
    return found == m_addresses.constEnd() ? QString() : BuildHelpUrl(HelpSiteBase(), *found);
}

bool CHelpSupportManager::OpenHelp(int controlId) const
{
    return HasHelp(controlId) && OpenAddress(m_addresses.value(controlId));
}

bool CHelpSupportManager::OpenAddress(const QString& address) const
{
    const QString url = BuildHelpUrl(HelpSiteBase(), address);
    // An address that yields no valid URL is never handed to an opener.
    if (url.isEmpty())
        return false;
    if (m_opener)
        return m_opener->OpenUrl(url);
    // startDetached only reports whether xdg-open started, not whether a browser showed the page.
    CXdgUrlOpener desktop;
    return desktop.OpenUrl(url);
}
