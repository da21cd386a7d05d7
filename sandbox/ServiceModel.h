#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The maker's web service in the sandbox: its fixed addresses and the two keys of the state
// that configure it and keep what it received.
//
//   "service": {
//     "servers": ["ws.vantorel.localhost", ...],   // ServersList's answer; null answers nil
//     "validate": { "ID": 424242, "Version": null, "DownloadLink": null, "Valid": 1, ... },
//     "sendNotifEmailResult": 1, "sendPoliciesResult": 1, "remindPassResult": 1,
//     "envelope": false,                           // true: answers in a whole SOAP envelope
//     "proxyOnly": false,                          // true: a SOAP request not through the proxy gets 403
//     "faults": { "<service host>": {"kind": "hang"|"500"|"malformed"|"slow", "ms": n, "times": n} },
//     "received": [ {call}, ... ],                 // every request that decoded, oldest first
//     "rejected": [ {reason}, ... ]                // every request that did not
//   }
//   "serviceProxy": { "user": "proxyuser", "password": "proxy-secret", "realm": "Vantorel Proxy" }
//
// sandbox/README.md describes every field.
namespace Sandbox::Service {

inline constexpr char kNamespace[] = "http://ws.vantorel.com/lumiveil/";
inline constexpr char kServicePath[] = "/lumiveil/Service.asmx";
inline constexpr char kSetupPath[] = "/setup/Setup.asmx";
// Update packages and their signatures (ServiceEndpoint.h).
inline constexpr char kUpdatesPath[] = "/updates/";

// The longest record lists kept; older entries are dropped first.
inline constexpr int kMaxRecords = 500;

// The three service hosts on the sandbox's one port, primary first.
const QStringList& hosts();
bool isServiceHost(const QString& host);

// The kinds of a host's fault switch. "none" (or no entry) lets the host answer.
namespace FaultKind {
inline const QString Hang = QStringLiteral("hang"); // no answer at all (held like the sites' hang)
inline const QString ServerError = QStringLiteral("500"); // 500 with a SOAP fault
inline const QString Malformed = QStringLiteral("malformed"); // 200 with bytes that do not decode
inline const QString Slow = QStringLiteral("slow"); // the answer after "ms"
inline const QString None = QStringLiteral("none");
} // namespace FaultKind

inline constexpr int kDefaultSlowMs = 5000;

// Checks and completes state["service"] and state["serviceProxy"], filling every missing field
// with its default; false with the reason when a field is of the wrong kind or unknown.
bool normaliseState(QJsonObject& state, QString* error);

// The same for one "service" object (the admin endpoint that replaces it).
bool normaliseService(QJsonObject& service, QString* error);
// The same for one host's fault switch: a kind as text, or an object with "kind". Answers
// std::nullopt for "none", the completed switch otherwise; false with the reason when invalid.
bool normaliseFault(const QJsonValue& value, std::optional<QJsonObject>* fault, QString* error);
bool normaliseProxy(QJsonObject& proxy, QString* error);

// Appends entry to the record list key of service ("received" or "rejected"), dropping the
// oldest beyond kMaxRecords.
void appendRecord(QJsonObject& service, const QString& key, const QJsonObject& entry);

// Takes one use of host's fault switch from service (a switch with "times" is removed when
// used up); std::nullopt when the host has none.
std::optional<QJsonObject> takeFault(QJsonObject& service, const QString& host);

} // namespace Sandbox::Service
