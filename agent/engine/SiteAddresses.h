#pragma once

// The networks' base addresses (secure scheme and host, no path), to which every page path of
// the networks' actions is appended. Configuration: the REG_SZ value named after the network
// ("Facebook", "Google+", "LinkedIn", "Twitter") under HKLM Software\Vantorel\Lumiveil\Sites,
// read at every call; without it, the network's real site. Trailing slashes are dropped.

#include <QString>

namespace Engine {

// Empty for an unknown network name.
QString SiteBaseAddress(const QString& network);
// The real site of a network (the default of the setting); empty for an unknown name.
QString DefaultSiteBaseAddress(const QString& network);
// SiteBaseAddress("Facebook") + path ("/settings?tab=privacy"; empty: the home page).
QString FacebookUrl(const QString& path = QString());

} // namespace Engine
