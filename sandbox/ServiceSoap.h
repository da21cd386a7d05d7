#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The SOAP side of the sandbox's service: reading one operation element as the client sends it
// (the decoded e1z1 body: the element alone, no envelope) and writing the answers. The service
// contract is declared once here, as a table of operations and records; the reader checks a
// request against it and the writer follows it.
namespace Sandbox::Service {

// One decoded call: the operation's name and its parameters as JSON, by element name (numbers
// as numbers, texts as texts, nil as null, records as objects, arrays as arrays).
struct Call {
    QString operation;
    QJsonObject params;
};

// Reads text as one operation element of the service's namespace: a known operation whose
// children are its parameters, in order, each of its type. std::nullopt with the reason in
// error otherwise.
std::optional<Call> parseCall(const QByteArray& text, QString* error);

// The answer text to call under the "service" configuration of the state: the operation's
// Response element alone ("<OpResponse xmlns=NS><OpResult>...</OpResult></OpResponse>"), or,
// with "envelope" true, that element in a whole SOAP envelope.
QByteArray answerText(const Call& call, const QJsonObject& service);

// A SOAP 1.1 fault envelope with code ("soap:Server", "soap:Client") and text.
QByteArray faultEnvelope(const QString& code, const QString& text);

} // namespace Sandbox::Service
