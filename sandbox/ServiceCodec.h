#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The "e1z1" body encoding the maker's service speaks, from the service's side: a body is one
// NUL-terminated text (the SOAP operation element alone), compressed as one zlib stream and
// enciphered with Salsa20 (20 rounds, from stream position 0) under a key and IV that client
// and service share. The sandbox is the client's peer, so it keeps its own copy of the
// agent's default key and IV rather than reading the agent's settings.
namespace Sandbox::Service {

// 32 bytes and 8 bytes: the shared key and IV.
QByteArray bodyKey();
QByteArray bodyIv();

// The text of an encoded request body: deciphered and inflated. The inflated bytes must end
// with one NUL, which is cut off; std::nullopt (with the reason in error) when the body is
// empty, does not inflate or carries no terminating NUL.
std::optional<QByteArray> decodeBody(const QByteArray& body, QString* error);

// The answer body for text: text and its terminating NUL compressed (zlib, level 9) and
// enciphered. Empty only when compression fails.
QByteArray encodeBody(const QByteArray& text);

} // namespace Sandbox::Service
