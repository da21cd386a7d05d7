#pragma once

#include "SandboxProcess.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

// The client's side of the maker's service for the sandbox's tests: the e1z1 body encoding
// computed here with Crypto++ and zlib (never with the sandbox's own codec), and requests sent
// the way the agent sends them.
namespace SandboxTest {

inline constexpr char kServiceNamespace[] = "http://ws.vantorel.com/lumiveil/";
inline constexpr char kServicePath[] = "/lumiveil/Service.asmx";

// text and its terminating NUL, compressed (zlib, level 9) and enciphered (Salsa20/20 under the
// agent's default key and IV, from position 0).
QByteArray EncodeE1z1(const QByteArray& text);
// Compressed bytes enciphered as they are (for bodies a test breaks on purpose).
QByteArray Encipher(const QByteArray& bytes);
QByteArray Compress(const QByteArray& bytes);
// A body deciphered and inflated, cut at its first NUL; std::nullopt when it does not inflate.
std::optional<QByteArray> DecodeE1z1(const QByteArray& body);

// The headers of one call of operation: SOAPAction, Encryption, Accept.
httplib::Headers ServiceHeaders(const QString& operation);

// POSTs body to the service on host (a service host name without port) of the sandbox.
httplib::Result PostToService(
    const SandboxProcess& sandbox, const std::string& host, const QByteArray& body, httplib::Headers headers);
// Calls operation with element (its text, e.g. "<RemindPass xmlns=...>...</RemindPass>").
httplib::Result CallService(
    const SandboxProcess& sandbox, const std::string& host, const QString& operation, const QByteArray& element);

// The same through the sandbox's forward proxy, in absolute form; credentials "user:password"
// (none when empty) go into Proxy-Authorization.
httplib::Result CallThroughProxy(const SandboxProcess& sandbox, const std::string& target, const QString& operation,
    const QByteArray& element, const std::string& credentials);

// A RemindPass element for the client number, the smallest call there is.
QByteArray RemindPassElement(int clientId = 5);

} // namespace SandboxTest
