/*
 * Checks and completes the JSON state that configures the sandbox's service, and keeps its request
 * records and fault switches. normaliseState hands copies of "service" and "serviceProxy" to
 * normaliseService and normaliseProxy and writes each back only when it passes. Each helper fills
 * a missing field with its default and stops at the first wrong kind, range or unknown key, with
 * the reason set through Common::Fail. appendRecord caps the record lists. takeFault consumes one
 * use of a host's switch, whose shape normaliseFault fixed.
 */
#include "sandbox/ServiceModel.h"

#include "common/ErrorText.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace Sandbox::Service {

namespace {

// How a field of the check-in answer is checked: a whole number within a range, or a text
// that may be null (then the answer leaves the element out).
struct AnswerField {
    const char* name;
    // true means low and high bound a whole number; false means the field takes a text or null and
    // low and high are unused.
    bool number;
    double low;
    double high;
    // What normaliseValidate stores when the field is missing.
    QJsonValue byDefault;
};

const QList<AnswerField>& validateFields()
{
    constexpr double kShortLow = std::numeric_limits<qint16>::min();
    constexpr double kShortHigh = std::numeric_limits<qint16>::max();
    constexpr double kIntLow = std::numeric_limits<qint32>::min();
    constexpr double kIntHigh = std::numeric_limits<qint32>::max();
    // JSON numbers are doubles: a long is taken as far as a double holds it exactly.
    constexpr double kLongLimit = 9007199254740991.0;
    // Static, so the list is built once and shared by both loops of normaliseValidate.
    static const QList<AnswerField> kFields = {
        { "ID", true, -kLongLimit, kLongLimit, 424242 },
        { "Version", false, 0, 0, QJsonValue::Null },
        { "DownloadLink", false, 0, 0, QJsonValue::Null },
        { "Valid", true, kShortLow, kShortHigh, 1 },
        { "Register", true, kShortLow, kShortHigh, 0 },
        { "MsgID", true, kIntLow, kIntHigh, 0 },
        { "MsgTitle", false, 0, 0, QJsonValue::Null },
        { "MsgUrl", false, 0, 0, QJsonValue::Null },
        { "NotifUrl", false, 0, 0, QJsonValue::Null },
    };
    return kFields;
}

bool isWholeNumberIn(const QJsonValue& value, double low, double high)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // floor rejects fractions (1.5 floors to 1, so it fails). Null or text fails the isDouble test
    // above.
    return std::floor(number) == number && number >= low && number <= high;
}

bool normaliseValidate(QJsonObject& service, QString* error)
{
    const QJsonValue value = service.value("validate");
    if (!value.isUndefined() && !value.isObject())
        return Common::Fail(error, QStringLiteral("service: \"validate\" must be an object"));
    // A missing "validate" becomes an empty object here, so every field below takes its default.
    QJsonObject answer = value.toObject();
    // Unknown keys are refused before any field is checked or filled.
    for (auto it = answer.constBegin(); it != answer.constEnd(); ++it) {
        bool known = false;
        for (const AnswerField& field : validateFields())
            known = known || it.key() == QLatin1String(field.name);
        if (!known)
            return Common::Fail(error, QStringLiteral("service: \"validate\" has no field \"%1\"").arg(it.key()));
    }
    for (const AnswerField& field : validateFields()) {
        const QString name = QLatin1String(field.name);
        const QJsonValue given = answer.value(name);
        if (given.isUndefined()) {
            answer[name] = field.byDefault;
        } else if (field.number && !isWholeNumberIn(given, field.low, field.high)) {
            return Common::Fail(error,
                QStringLiteral("service: \"validate\".\"%1\" must be a whole number from %2 to %3")
                    .arg(name)
                    .arg(qint64(field.low))
                    .arg(qint64(field.high)));
        } else if (!field.number && !given.isString() && !given.isNull()) {
            return Common::Fail(error, QStringLiteral("service: \"validate\".\"%1\" must be a text or null").arg(name));
        }
    }
    service["validate"] = answer;
    return true;
}

bool normaliseServers(QJsonObject& service, QString* error)
{
    const QJsonValue value = service.value("servers");
    if (value.isUndefined()) {
        QJsonArray servers;
        // A missing list becomes all three hosts, primary first.
        for (const QString& host : hosts())
            servers.append(host);
        service["servers"] = servers;
        return true;
    }
    // null is kept as it stands, not replaced by the defaults.
    if (value.isNull())
        return true;
    if (!value.isArray())
        return Common::Fail(error, QStringLiteral("service: \"servers\" must be an array of host names, or null"));
    for (const QJsonValue& server : value.toArray()) {
        // Entries are checked only for being non-empty text, not against hosts().
        if (!server.isString() || server.toString().isEmpty())
            return Common::Fail(error, QStringLiteral("service: every entry of \"servers\" must be a non-empty text"));
    }
    return true;
}

bool normaliseResult(QJsonObject& service, const char* key, double low, double high, QString* error)
{
    const QString name = QLatin1String(key);
    const QJsonValue value = service.value(name);
    if (value.isUndefined()) {
        // The default 1 is inside every range the callers pass.
        service[name] = 1;
        return true;
    }
    if (!isWholeNumberIn(value, low, high))
        return Common::Fail(error,
            QStringLiteral("service: \"%1\" must be a whole number from %2 to %3")
                .arg(name)
                .arg(qint64(low))
                .arg(qint64(high)));
    return true;
}

bool normaliseFaults(QJsonObject& service, QString* error)
{
    const QJsonValue value = service.value("faults");
    if (!value.isUndefined() && !value.isObject())
        return Common::Fail(error, QStringLiteral("service: \"faults\" must be an object of host names"));
    // Built afresh, so "none" switches are dropped and host keys end up in lower case.
    QJsonObject faults;
    const QJsonObject given = value.toObject();
    for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
        const QString host = it.key().toLower();
        if (!isServiceHost(host))
            return Common::Fail(error,
                QStringLiteral("service: \"faults\" names \"%1\", which is none of the service hosts (%2)")
                    .arg(it.key(), hosts().join(QStringLiteral(", "))));
        std::optional<QJsonObject> fault;
        QString detail;
        if (!normaliseFault(it.value(), &fault, &detail))
            return Common::Fail(error, QStringLiteral("service: \"faults\".\"%1\": %2").arg(host, detail));
        // Two keys that differ only in case land on one host; of those that are not "none", the
        // last one iterated is kept.
        if (fault)
            faults[host] = *fault;
    }
    service["faults"] = faults;
    return true;
}

bool normaliseRecords(QJsonObject& service, const char* key, QString* error)
{
    const QString name = QLatin1String(key);
    const QJsonValue value = service.value(name);
    if (value.isUndefined()) {
        // Only the kind of entry is checked here; the kMaxRecords cap is applied by appendRecord.
        service[name] = QJsonArray();
        return true;
    }
    if (!value.isArray())
        return Common::Fail(error, QStringLiteral("service: \"%1\" must be an array").arg(name));
    for (const QJsonValue& entry : value.toArray()) {
        if (!entry.isObject())
            return Common::Fail(error, QStringLiteral("service: every entry of \"%1\" must be an object").arg(name));
    }
    return true;
}

bool normaliseText(QJsonObject& object, const char* key, const QString& byDefault, QString* error)
{
    const QString name = QLatin1String(key);
    const QJsonValue value = object.value(name);
    if (value.isUndefined()) {
        object[name] = byDefault;
        return true;
    }
    if (!value.isString())
        return Common::Fail(error, QStringLiteral("serviceProxy: \"%1\" must be a text").arg(name));
    return true;
}

} // namespace

const QStringList& hosts()
{
    static const QStringList kHosts = {
        QStringLiteral("ws.vantorel.localhost"),
        QStringLiteral("ws2.vantorel.localhost"),
        QStringLiteral("ws3.vantorel.localhost"),
    };
    return kHosts;
}

// Case-insensitive, because the list holds lower case and the host is lowered first.
bool isServiceHost(const QString& host)
{
    return hosts().contains(host.toLower());
}

bool normaliseFault(const QJsonValue& value, std::optional<QJsonObject>* fault, QString* error)
{
    QJsonObject result;
    // A bare text is shorthand for {"kind": text}.
    if (value.isString())
        result["kind"] = value.toString();
    else if (value.isObject())
        result = value.toObject();
    else
        return Common::Fail(error, QStringLiteral("a fault switch is a kind (text) or an object with \"kind\""));
    for (auto it = result.constBegin(); it != result.constEnd(); ++it) {
        if (it.key() != QLatin1String("kind") && it.key() != QLatin1String("ms") && it.key() != QLatin1String("times"))
            return Common::Fail(error, QStringLiteral("a fault switch has no field \"%1\"").arg(it.key()));
    }
    // A kind that is not text reads as empty, which is no known kind. The error then shows it
    // through toVariant, so {"kind": 500} is reported as "500".
    const QString kind = result.value("kind").toString();
    // Reached after the field check, so {"kind":"none","times":2} is accepted and yields no
    // switch.
    if (kind == FaultKind::None) {
        *fault = std::nullopt;
        return true;
    }
    if (kind != FaultKind::Hang && kind != FaultKind::ServerError && kind != FaultKind::Malformed
        && kind != FaultKind::Slow)
        return Common::Fail(error,
            QStringLiteral("unknown fault kind \"%1\" (hang, 500, malformed, slow or none)")
                .arg(result.value("kind").toVariant().toString()));
    if (result.contains("times") && !isWholeNumberIn(result.value("times"), 1, std::numeric_limits<int>::max()))
        return Common::Fail(error, QStringLiteral("\"times\" must be a positive whole number"));
    if (result.contains("ms") && kind != FaultKind::Slow)
        return Common::Fail(error, QStringLiteral("only a \"slow\" fault takes \"ms\""));
    // A slow switch without "ms" gets kDefaultSlowMs (5000). A given "ms" must lie from 1 to
    // 600000.
    if (kind == FaultKind::Slow) {
        if (!result.contains("ms"))
            result["ms"] = kDefaultSlowMs;
        else if (!isWholeNumberIn(result.value("ms"), 1, 600000))
            return Common::Fail(error, QStringLiteral("\"ms\" must be a whole number from 1 to 600000"));
    }
    *fault = result;
    return true;
}

bool normaliseService(QJsonObject& service, QString* error)
{
    static const QStringList kKeys = { "servers", "validate", "sendNotifEmailResult", "sendPoliciesResult",
        "remindPassResult", "envelope", "proxyOnly", "faults", "received", "rejected" };
    for (auto it = service.constBegin(); it != service.constEnd(); ++it) {
        if (!kKeys.contains(it.key()))
            return Common::Fail(error,
                QStringLiteral("service: no field \"%1\" (known: %2)").arg(it.key(), kKeys.join(QStringLiteral(", "))));
    }
    constexpr double kShortLow = std::numeric_limits<qint16>::min();
    constexpr double kShortHigh = std::numeric_limits<qint16>::max();
    constexpr double kLongLimit = 9007199254740991.0;
    // Stops at the first failing helper; the ones before it may already have filled fields in
    // service.
    if (!normaliseServers(service, error) || !normaliseValidate(service, error)
        || !normaliseResult(service, "sendNotifEmailResult", kShortLow, kShortHigh, error)
        || !normaliseResult(service, "sendPoliciesResult", -kLongLimit, kLongLimit, error)
        || !normaliseResult(service, "remindPassResult", kShortLow, kShortHigh, error)
        || !normaliseFaults(service, error) || !normaliseRecords(service, "received", error)
        || !normaliseRecords(service, "rejected", error))
        return false;
    // Both flags default to false, and any other kind of value, 0 included, is refused.
    for (const char* key : { "envelope", "proxyOnly" }) {
        const QString name = QLatin1String(key);
        const QJsonValue flag = service.value(name);
        if (flag.isUndefined())
            service[name] = false;
        else if (!flag.isBool())
            return Common::Fail(error, QStringLiteral("service: \"%1\" must be true or false").arg(name));
    }
    return true;
}

bool normaliseProxy(QJsonObject& proxy, QString* error)
{
    for (auto it = proxy.constBegin(); it != proxy.constEnd(); ++it) {
        if (it.key() != QLatin1String("user") && it.key() != QLatin1String("password")
            && it.key() != QLatin1String("realm"))
            return Common::Fail(
                error, QStringLiteral("serviceProxy: no field \"%1\" (user, password, realm)").arg(it.key()));
    }
    // Defaults are filled before the checks below, so the default user and realm are checked too.
    if (!normaliseText(proxy, "user", QStringLiteral("proxyuser"), error)
        || !normaliseText(proxy, "password", QStringLiteral("proxy-secret"), error)
        || !normaliseText(proxy, "realm", QStringLiteral("Vantorel Proxy"), error))
        return false;
    // The user name goes before the first ':' of the Basic credentials; the realm into one
    // header line.
    if (proxy.value("user").toString().contains(QLatin1Char(':')))
        return Common::Fail(error, QStringLiteral("serviceProxy: \"user\" cannot hold ':'"));
    const QString realm = proxy.value("realm").toString();
    if (realm.contains(QLatin1Char('\r')) || realm.contains(QLatin1Char('\n')))
        return Common::Fail(error, QStringLiteral("serviceProxy: \"realm\" must be one line"));
    return true;
}

bool normaliseState(QJsonObject& state, QString* error)
{
    const QJsonValue service = state.value("service");
    if (!service.isUndefined() && !service.isObject())
        return Common::Fail(error, QStringLiteral("\"service\" must be an object"));
    QJsonObject serviceObject = service.toObject();
    if (!normaliseService(serviceObject, error))
        return false;
    // Written back only after success. A failure in serviceProxy below still leaves this
    // normalised "service" in state.
    state["service"] = serviceObject;

    const QJsonValue proxy = state.value("serviceProxy");
    if (!proxy.isUndefined() && !proxy.isObject())
        return Common::Fail(error, QStringLiteral("\"serviceProxy\" must be an object"));
    QJsonObject proxyObject = proxy.toObject();
    if (!normaliseProxy(proxyObject, error))
        return false;
    state["serviceProxy"] = proxyObject;
    return true;
}

void appendRecord(QJsonObject& service, const QString& key, const QJsonObject& entry)
{
    QJsonArray records = service.value(key).toArray();
    records.append(entry);
    // Example: 500 records plus the new one make 501, and the oldest is removed to leave 500.
    while (records.size() > kMaxRecords)
        records.removeFirst();
    service[key] = records;
}

std::optional<QJsonObject> takeFault(QJsonObject& service, const QString& host)
{
    QJsonObject faults = service.value("faults").toObject();
    const QJsonValue value = faults.value(host);
    // normaliseFault stores only objects, so a missing host reads as no switch.
    if (!value.isObject())
        return std::nullopt;
    QJsonObject fault = value.toObject();
    // A switch without "times" is never used up; it acts on every request, and "faults" is left
    // unrewritten.
    if (fault.contains("times")) {
        // Example: times 2 leaves 1 stored; times 1 leaves 0, and the host's switch is removed.
        const int left = fault.value("times").toInt() - 1;
        if (left <= 0) {
            faults.remove(host);
        } else {
            QJsonObject rest = fault;
            rest["times"] = left;
            faults[host] = rest;
        }
        service["faults"] = faults;
    }
    // The switch as it was before this use, still holding the old "times".
    return fault;
}

} // namespace Sandbox::Service
