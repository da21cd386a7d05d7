#include "agent/engine/SiteAddresses.h"

#include "agent/accounts/Networks.h"

#include "platform/registry/Registry.h"

namespace Engine {

namespace {
const QString kSitesKey = QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites");

// In the order of Networks::kNames.
const char* const kRealSites[] = {
    "https://www.facebook.com",
    "https://www.linkedin.com",
    "https://twitter.com",
    "https://plus.google.com",
};

QString WithoutTrailingSlashes(QString address)
{
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}
} // namespace

QString DefaultSiteBaseAddress(const QString& network)
{
    const int index = Networks::IndexOf(network);
    return index < 0 ? QString() : QString::fromLatin1(kRealSites[index]);
}

QString SiteBaseAddress(const QString& network)
{
    if (Networks::IndexOf(network) < 0)
        return {};
    Platform::CRegKey key;
    if (key.Open(Platform::HKEY_LOCAL_MACHINE, kSitesKey, Platform::KEY_READ | Platform::KEY_WOW64_64KEY)
        == Platform::ERROR_SUCCESS) {
        QString value;
        if (key.QueryStringValue(network, &value) == Platform::ERROR_SUCCESS) {
            value = WithoutTrailingSlashes(value.trimmed());
            if (!value.isEmpty())
                return value;
        }
    }
    return DefaultSiteBaseAddress(network);
}

QString FacebookUrl(const QString& path)
{
    return SiteBaseAddress(QStringLiteral("Facebook")) + path;
}

} // namespace Engine
