#include "agent/editor/dialogs/SharePage.h"

#include "platform/registry/Registry.h"

#include <QUrl>

using namespace Platform;

namespace Editor {

bool IsValidSharePageUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString SharePageUrl()
{
    CRegKey key;
    QString configured;
    if (key.Open(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil"), KEY_READ | KEY_WOW64_64KEY)
            == ERROR_SUCCESS
        && key.QueryStringValue(QStringLiteral("SharePageUrl"), &configured, 2048) == ERROR_SUCCESS
        && IsValidSharePageUrl(configured.trimmed()))
        return configured.trimmed();
    return QString::fromLatin1(kDefaultSharePageUrl);
}

} // namespace Editor
