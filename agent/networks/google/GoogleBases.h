#pragma once

// Google's three base addresses, to which the page paths of Google's actions are appended:
// the accounts base (sign-in and sign-out), the settings base (the account's and Google+'s
// settings) and the Google+ base (the Google+ site itself). Each is a site address setting
// (agent/engine/SiteAddresses.h) with its own value under HKLM Software\Vantorel\Lumiveil\Sites:
//
//   "Google Accounts"  default https://accounts.google.com
//   "Google Settings"  default https://www.google.com
//   "Google+"          default https://plus.google.com

#include <QString>

namespace Google {

enum class Base {
    Accounts,
    Settings,
    Plus,
};

// The name of the base's site setting ("Google Accounts", "Google Settings", "Google+").
QString SiteName(Base base);
// The base's address + pathAndQuery ("/settings/plus"). False with *error (one sentence) when
// the base's setting is refused.
bool BaseUrl(Base base, const QString& pathAndQuery, QString* url, QString* error = nullptr);
// The host name the login looks for in the profile link: the Google+ base's host, with
// ":port" when the base names a port ("plus.google.com", "plus.google.localhost:8123").
bool PlusHostName(QString* host, QString* error = nullptr);

} // namespace Google
