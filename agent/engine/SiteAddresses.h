#pragma once

// The networks' base addresses (scheme and host, no path), to which every page path of the
// networks' actions is appended, and the rule that says whether an address belongs to a site.
//
// Configuration: the REG_SZ value named after the site under HKLM
// Software\Vantorel\Lumiveil\Sites, read at every call; without it (or empty), the real site.
// The sites are the networks ("Facebook", "LinkedIn", "Twitter", "Google+": the Google+ site
// itself) and Google's other two, "Google Accounts" (sign-in and sign-out) and "Google Settings"
// (the account's and Google+'s settings pages). The functions below take a site's name where
// they say network. Trailing slashes are dropped. The account's password is
// typed into the site's pages, so a setting is used only when it is
//   1. https with a host, or plain http with a loopback host (127.0.0.0/8, ::1, localhost,
//      *.localhost: the sandbox, which never leaves the machine);
//   2. without user name, password, path, query or fragment.
// A setting that breaks the rule is refused with a sentence naming it, never replaced by the
// real site: the job fails and says why.

#include <QString>
#include <QUrl>

namespace Engine {

// The site's base address. False with *error (one sentence) for an unknown site or a refused
// setting; *address is then left alone.
bool SiteBaseAddress(const QString& network, QString* address, QString* error = nullptr);
// The real site of a network (the default of the setting); empty for an unknown name.
QString DefaultSiteBaseAddress(const QString& network);
// SiteBaseAddress(network) + path ("/settings?tab=privacy"; empty: the home page); false as
// SiteBaseAddress.
bool SiteUrl(const QString& network, const QString& path, QString* url, QString* error = nullptr);
bool FacebookUrl(const QString& path, QString* url, QString* error = nullptr);

// Rule 1 and 2 above for one address (trimmed, trailing slashes dropped by the caller).
bool IsAcceptableSiteBase(const QString& address, QString* error = nullptr);
// 127.0.0.0/8, ::1, "localhost" and every name under ".localhost" (which the browser resolves
// to loopback itself, without asking any name server).
bool IsLoopbackHost(const QString& host);
// Whether url lies on the site whose base address is siteBase: the same scheme, the same host
// exactly (a subdomain is another origin to the browser as well, with cookies and scripts of its
// own) and the same port (the scheme's default when none is written).
bool IsSiteOrigin(const QUrl& url, const QUrl& siteBase);
// "scheme://host[:port]" of url, for messages: the path and query may carry tokens.
QString OriginText(const QUrl& url);

} // namespace Engine
