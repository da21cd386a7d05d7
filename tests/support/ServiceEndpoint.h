#pragma once

// Points the agent's calls to the maker's service at an endpoint (the sandbox's), as the
// installer's settings would: the SOAP endpoint, and the installer-side address on the same
// host that the proxy question and the proxy credentials test use. Tests that run jobs point it
// at their sandbox, so that nothing a test does leaves the machine.

#include "platform/registry/Registry.h"

#include <QString>
#include <QUrl>

namespace LumiveilTest {

inline bool SetServiceEndpoint(const QString& endpoint)
{
    Platform::CRegKey key;
    if (key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Service"))
        != Platform::ERROR_SUCCESS)
        return false;
    const QString setup = QUrl(endpoint).resolved(QUrl(QStringLiteral("/setup/Setup.asmx"))).toString();
    return key.SetStringValue(QStringLiteral("Endpoint"), endpoint) == Platform::ERROR_SUCCESS
        && key.SetStringValue(QStringLiteral("SetupEndpoint"), setup) == Platform::ERROR_SUCCESS;
}

} // namespace LumiveilTest
