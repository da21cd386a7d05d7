#pragma once

// The "e1z1" body encoding the maker's service speaks. A request body is the operation
// element of the SOAP envelope alone, NUL-terminated, compressed as one zlib stream and
// enciphered with Salsa20; an answer body is deciphered, inflated and wrapped back into an
// envelope for the SOAP reader.

#include <QByteArray>

// The text between "<soap:Body>" and the next "</soap:Body>" (tags matched ignoring case), or
// the whole text when either tag is missing.
QByteArray ExtractSoapBody(const QByteArray& requestUtf8);

// The request body to send: the extracted operation element with its terminating NUL,
// compressed (zlib, level 9, 15-bit window) and enciphered (Salsa20/20 under key (32 bytes)
// and iv (8 bytes) from stream position 0). Empty when compression fails or the key or IV has
// the wrong length.
QByteArray EncodeRequestBody(const QByteArray& requestUtf8, const QByteArray& key, const QByteArray& iv);

// The envelope text for the SOAP reader from an encoded answer body: deciphered, inflated,
// cut at its first NUL, started at its first '<', and wrapped in an XML declaration and a
// SOAP envelope when it lacks them. Empty when the body is empty or does not decode; the
// caller then reads the raw body.
QByteArray DecodeResponseBody(const QByteArray& body, const QByteArray& key, const QByteArray& iv);

// The inflated text of an encoded answer body, before it is cut and wrapped (empty when it
// does not decode). The service side of tests uses it to read requests.
QByteArray DecipherAndInflate(const QByteArray& body, const QByteArray& key, const QByteArray& iv);
