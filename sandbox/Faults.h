#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace Sandbox {

// Fault switches that tests put into the state, globally or per account:
//   { "kind": <kind>, "page": <text>, "times": <n>, ... }
// "page" (optional) is a text that the request's path and query must contain; "times"
// (optional) is how many times the fault fires before it is used up (absent: always).
namespace FaultKind {
inline const QString Hang = QStringLiteral("hang"); // the response never starts
inline const QString Stall = QStringLiteral("stall"); // the page never finishes loading
inline const QString Missing = QStringLiteral("missing"); // "selector": elements that never appear
inline const QString Checkpoint
    = QStringLiteral("checkpoint"); // "variant": continue | manual | newPassword | code (optional "code")
inline const QString Reprompt = QStringLiteral("reprompt"); // the settings pages ask for the password again
inline const QString RefusePassword = QStringLiteral("refusePassword"); // the login is refused
// "ms": the answer's page takes that long to arrive, and the site acts on the request only once
// the whole page has gone out; a request the browser gave up meanwhile changes nothing.
inline const QString Slow = QStringLiteral("slow");
// "status": the request is answered with that HTTP status and nothing else happens (the Google
// sites; a failing save, a page that errs).
inline const QString Error = QStringLiteral("error");
} // namespace FaultKind

bool isFaultKind(const QString& kind);

// Checks one fault object (kind known, fields of the right types).
bool validateFault(const QJsonObject& fault, QString* error);

bool faultMatches(const QJsonObject& fault, const QString& kind, const QString& target);

// Uses matching faults of faults (at most one unless all), counting their uses down and
// removing used-up ones; returns the faults as they were when taken.
QList<QJsonObject> consumeFaults(QJsonArray& faults, const QString& kind, const QString& target, bool all);

} // namespace Sandbox
