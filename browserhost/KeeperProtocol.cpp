/*
 * Checks each command a host sends before the keeper passes it on. ReadHostCommand turns one
 * frame, NUL already stripped, into a HostCommand, and rejects anything that is not a well-formed
 * DevTools command. RefusalReason looks the method up in kAllowedCommands and checks, by its
 * scope, that the command names only the host's own tabs, windows or sessions, as recorded in the
 * HostHoldings the caller keeps. An empty reason means the command may go on; otherwise
 * RefusalFrame builds the error reply the host gets under its own id. Nothing here keeps state
 * between calls.
 */
#include "browserhost/KeeperProtocol.h"

#include <QJsonDocument>
#include <QUrl>

#include <cmath>

namespace BrowserHost {

namespace {

const QLatin1String kBlank("about:blank");

// Linear search by exact, case-sensitive method name; nullptr when the method is not listed.
const AllowedCommand* findAllowed(const QString& method)
{
    for (const AllowedCommand& allowed : kAllowedCommands) {
        if (method == QLatin1String(allowed.method))
            return &allowed;
    }
    return nullptr;
}

// Addresses a host may load: web pages, local files and data, and the blank page. The
// browser's own pages (chrome:, devtools:, and about: pages other than the blank one, which
// the browser reads as chrome:) would give the page's script the browser's settings.
bool isWebAddress(const QString& address)
{
    if (address == kBlank)
        return true;
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file")
        || scheme == QLatin1String("data");
}

QString ownTargetRefusal(const HostCommand& command, const HostHoldings& holdings)
{
    // The targetId must be a string the host already holds: a tab it made, was given or its page
    // opened. A missing or numeric id is refused like another host's tab.
    const QJsonValue target = command.params.value(QLatin1String("targetId"));
    if (!target.isString() || !holdings.targets.contains(target.toString()))
        return QStringLiteral("%1 is allowed on this host's own tabs only").arg(command.method);
    // A session that is not flat would be driven through Target.sendMessageToTarget, which no
    // host may send; and the keeper routes only flat sessions.
    if (command.method == QLatin1String("Target.attachToTarget")
        && command.params.value(QLatin1String("flatten")) != QJsonValue(true))
        return QStringLiteral("only flat sessions are allowed");
    return QString();
}

QString newTabRefusal(const HostCommand& command)
{
    // Only the address: a browser context, a window of its own or a background tab are the
    // browser's business.
    for (auto it = command.params.begin(); it != command.params.end(); ++it) {
        // Any key but url refuses the whole command, so {"url":"about:blank","background":true} is
        // refused.
        if (it.key() != QLatin1String("url"))
            return QStringLiteral("Target.createTarget takes no parameter %1").arg(it.key());
    }
    const QJsonValue url = command.params.value(QLatin1String("url"));
    // The address must be exactly about:blank; the host loads pages afterwards with Page.navigate,
    // which is checked per session.
    if (!url.isString() || url.toString() != kBlank)
        return QStringLiteral("new tabs start blank");
    return QString();
}

QString ownWindowRefusal(const HostCommand& command, const HostHoldings& holdings)
{
    const QJsonValue window = command.params.value(QLatin1String("windowId"));
    // A missing or non-numeric windowId yields NaN, which never equals its own floor and so fails.
    // 3.5 fails too, and 7.0 passes only when window 7 is held.
    const double number = window.toDouble(std::nan(""));
    if (!window.isDouble() || number != std::floor(number) || !holdings.windows.contains(qint64(number)))
        return QStringLiteral("%1 is allowed on the windows of this host's own tabs only").arg(command.method);
    return QString();
}

} // namespace

bool ReadHostCommand(const QByteArray& frame, HostCommand* command)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(frame, &error);
    // Malformed JSON or a top-level array counts as no command, which ends the host's connection
    // instead of earning a refusal reply.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    HostCommand read;
    read.message = doc.object();
    read.id = read.message.value(QLatin1String("id"));
    const QJsonValue method = read.message.value(QLatin1String("method"));
    const QJsonValue session = read.message.value(QLatin1String("sessionId"));
    const QJsonValue params = read.message.value(QLatin1String("params"));
    // The id must be a JSON number so that a reply or refusal can carry it back to the host.
    if (!read.id.isDouble() || !method.isString() || method.toString().isEmpty())
        return false;
    // sessionId and params may be absent, in which case they become an empty string and an empty
    // object; present with the wrong type, the frame is rejected.
    if (!session.isUndefined() && !session.isString())
        return false;
    if (!params.isUndefined() && !params.isObject())
        return false;
    read.method = method.toString();
    read.session = session.toString();
    read.params = params.toObject();
    *command = std::move(read);
    return true;
}

QString RefusalReason(const HostCommand& command, const HostHoldings& holdings)
{
    const AllowedCommand* allowed = findAllowed(command.method);
    if (!allowed)
        return QStringLiteral("%1 is not allowed").arg(command.method);
    // Browser-level scopes must come without a sessionId and are settled by their own check,
    // returning from inside the switch; only OwnSession commands reach the session test below.
    if (allowed->scope != CommandScope::OwnSession) {
        if (!command.session.isEmpty())
            return QStringLiteral("%1 is a browser-level command").arg(command.method);
        switch (allowed->scope) {
        case CommandScope::NewTab:
            return newTabRefusal(command);
        case CommandScope::OwnTarget:
            return ownTargetRefusal(command, holdings);
        case CommandScope::OwnWindow:
            return ownWindowRefusal(command, holdings);
        case CommandScope::OwnSession:
            break;
        }
    }
    // The session must be one the keeper recorded for this host from its attach replies or a
    // handed-over ready session.
    if (command.session.isEmpty() || !holdings.sessions.contains(command.session))
        return QStringLiteral("%1 is allowed on this host's own sessions only").arg(command.method);
    if (command.method == QLatin1String("Page.navigate")) {
        const QJsonValue url = command.params.value(QLatin1String("url"));
        if (!url.isString() || !isWebAddress(url.toString()))
            return QStringLiteral("Page.navigate is allowed to web addresses only");
    }
    // A world with universal access would reach every site's pages from this one.
    if (command.method == QLatin1String("Page.createIsolatedWorld")
        && command.params.value(QLatin1String("grantUniveralAccess")).toBool())
        return QStringLiteral("isolated worlds get no universal access");
    return QString();
}

// The refusal carries the host's original id unchanged, so the host matches it to its pending
// command like any browser error.
QByteArray RefusalFrame(const QJsonValue& id, const QString& reason)
{
    const QJsonObject refusal { { QStringLiteral("id"), id },
        { QStringLiteral("error"),
            QJsonObject { { QStringLiteral("code"), -32000 }, { QStringLiteral("message"), reason } } } };
    QByteArray bytes = QJsonDocument(refusal).toJson(QJsonDocument::Compact);
    // The trailing NUL is the frame delimiter the host's reader splits on.
    bytes.append('\0');
    return bytes;
}

} // namespace BrowserHost
