/*
 * Checks and consumes the fault switch objects that the state keeps in JSON arrays. validateFault
 * checks each object tests put in. faultMatches and consumeFaults pick those that apply to one
 * kind and request target, counting their optional "times" down.
 */
#include "sandbox/Faults.h"

namespace Sandbox {

bool isFaultKind(const QString& kind)
{
    using namespace FaultKind;
    return kind == Hang || kind == Stall || kind == Missing || kind == Checkpoint || kind == Reprompt
        || kind == RefusePassword || kind == Slow || kind == Error;
}

// The checks run in order and stop at the first failure, whose message goes to *error only when
// error is non-null.
bool validateFault(const QJsonObject& fault, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QString kind = fault.value("kind").toString();
    if (!isFaultKind(kind))
        return fail(QStringLiteral("unknown fault kind \"%1\"").arg(kind));
    if (fault.contains("page") && !fault.value("page").isString())
        return fail(QStringLiteral("fault \"page\" must be a string"));
    // "times" must be a JSON number of at least 1; a missing "times" is allowed and means the
    // fault never runs out.
    if (fault.contains("times") && (!fault.value("times").isDouble() || fault.value("times").toInt() < 1))
        return fail(QStringLiteral("fault \"times\" must be a positive number"));
    if (kind == FaultKind::Missing && fault.value("selector").toString().isEmpty())
        return fail(QStringLiteral("a \"missing\" fault needs a CSS \"selector\""));
    if (kind == FaultKind::Slow && (!fault.value("ms").isDouble() || fault.value("ms").toInt() < 1))
        return fail(QStringLiteral("a \"slow\" fault needs a positive \"ms\""));
    // Accepts status 400 to 599 inclusive; a status given as a string fails the isDouble check.
    if (kind == FaultKind::Error
        && (!fault.value("status").isDouble() || fault.value("status").toInt() < 400
            || fault.value("status").toInt() > 599))
        return fail(QStringLiteral("an \"error\" fault needs a \"status\" from 400 to 599"));
    if (kind == FaultKind::Checkpoint) {
        // An absent variant counts as "continue"; "code" is optional, but when present it must be
        // a non-empty string.
        const QString variant = fault.value("variant").toString(QStringLiteral("continue"));
        if (variant != "continue" && variant != "manual" && variant != "newPassword" && variant != "code")
            return fail(QStringLiteral("checkpoint \"variant\" must be continue, manual, newPassword or code"));
        if (fault.contains("code") && (!fault.value("code").isString() || fault.value("code").toString().isEmpty()))
            return fail(QStringLiteral("checkpoint \"code\" must be a non-empty text"));
    }
    return true;
}

// An absent or empty "page" matches every target; otherwise it is a plain substring test, so
// "settings" matches "/settings/account?x=1".
bool faultMatches(const QJsonObject& fault, const QString& kind, const QString& target)
{
    if (fault.value("kind").toString() != kind)
        return false;
    const QString page = fault.value("page").toString();
    return page.isEmpty() || target.contains(page);
}

// The index advances by hand because removeAt shifts later entries down; taken keeps each fault as
// it was before its count dropped. Example: times 3 is stored back as 2, times 1 is removed, and
// no times leaves the fault unchanged. Without all, the loop stops after the first match.
QList<QJsonObject> consumeFaults(QJsonArray& faults, const QString& kind, const QString& target, bool all)
{
    QList<QJsonObject> taken;
    for (qsizetype i = 0; i < faults.size();) {
        QJsonObject fault = faults.at(i).toObject();
        if (!faultMatches(fault, kind, target)) {
            ++i;
            continue;
        }
        taken << fault;
        if (fault.contains("times")) {
            const int left = fault.value("times").toInt() - 1;
            if (left <= 0) {
                faults.removeAt(i);
            } else {
                fault["times"] = left;
                faults[i] = fault;
                ++i;
            }
        } else {
            ++i;
        }
        if (!all)
            break;
    }
    return taken;
}

} // namespace Sandbox
