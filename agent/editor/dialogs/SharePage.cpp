/*
 * Picks the address the share picture opens. A string from a machine registry key, read in the
 * 64-bit view, is used trimmed when it passes IsWebAddress. Otherwise the built-in default is
 * used.
 */
#include "agent/editor/dialogs/SharePage.h"

#include "common/HelpLinks.h"
#include "platform/registry/Registry.h"

using namespace Platform;

namespace Editor {

QString SharePageUrl()
{
    CRegKey key;
    QString configured;
    if (key.Open(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil"), KEY_READ | KEY_WOW64_64KEY)
            == ERROR_SUCCESS
        && key.QueryStringValue(QStringLiteral("SharePageUrl"), &configured, 2048) == ERROR_SUCCESS
        && IsWebAddress(configured.trimmed()))
        return configured.trimmed();
    return QString::fromLatin1(kDefaultSharePageUrl);
}

} // namespace Editor
