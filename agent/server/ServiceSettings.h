#pragma once

// The maker's web service as this installation sees it: the addresses, the namespace and the
// secrets of the transport and the local database. Each is a REG_SZ value under HKLM
// Software\Vantorel\Lumiveil\Service with a built-in default, so that a deployment (or a test)
// can point the agent at another service without rebuilding it.
//
//   "Endpoint"       the service's address; the host part is replaced by the chosen service host
//   "Namespace"      the SOAP namespace URI of the operations
//   "SetupEndpoint"  the installer-side service's address (its host asked for a proxy)
//   "DefaultHost"    the service host used when no server list is known
//   "BodyKey"        64 hex digits: the 32-byte Salsa20 key of the request and answer bodies
//   "BodyIV"         16 hex digits: the 8-byte Salsa20 IV
//   "DatabaseKey"    the text key of the local server database
//
// A value that is missing, empty or malformed (hex of the wrong length or with other
// characters) gives the default; a malformed one is reported with a warning that names the
// value, never its content.

#include <QByteArray>
#include <QString>

struct CServiceSettings {
    QString endpoint;
    QString serviceNamespace;
    QString setupEndpoint;
    QString defaultHost;
    QByteArray bodyKey; // 32 bytes
    QByteArray bodyIv; // 8 bytes
    QByteArray databaseKey;
};

// The built-in values, without reading the registry.
CServiceSettings DefaultServiceSettings();
// The values of this installation (HKLM Software\Vantorel\Lumiveil\Service), each falling back
// to its default.
CServiceSettings LoadServiceSettings();
