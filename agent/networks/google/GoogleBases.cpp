/*
 * Maps each Google base to its site setting name and builds addresses and the Google+ host from
 * that setting through the engine's site-address functions.
 */
#include "agent/networks/google/GoogleBases.h"

#include "agent/engine/SiteAddresses.h"

#include <QUrl>

namespace Google {

QString SiteName(Base base)
{
    switch (base) {
    case Base::Accounts:
        return QStringLiteral("Google Accounts");
    case Base::Settings:
        return QStringLiteral("Google Settings");
    case Base::Plus:
        break;
    }
    // Base::Plus, and any value outside the enum, ends here as "Google+".
    return QStringLiteral("Google+");
}

bool BaseUrl(Base base, const QString& pathAndQuery, QString* url, QString* error)
{
    return Engine::SiteUrl(SiteName(base), pathAndQuery, url, error);
}

bool PlusHostName(QString* host, QString* error)
{
    QString address;
    if (!Engine::SiteBaseAddress(SiteName(Base::Plus), &address, error))
        return false;
    const QUrl url(address);
    *host = url.port() >= 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
    return true;
}

} // namespace Google
