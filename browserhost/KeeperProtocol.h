#pragma once

// What a browser host may say to the keeper: the one list of DevTools commands the hosts send
// (BrowserTab.cpp), each with what it must refer to, and the reading of a host's frames.
//
// The browser is shared: every host's tabs, cookies and windows live in it. A host may act
// only on what is its own (the tabs it opened and the tabs their pages opened, the sessions it
// attached to them, their windows); every other command (another host's tab or session, the
// list of all tabs, a second protocol endpoint, the browser itself) is refused with a
// DevTools error reply and never reaches the browser. A frame that is not a command at all
// ends the host's connection.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <set>

namespace BrowserHost {

// The most one command of a host may take, unfinished, in the keeper's memory.
inline constexpr qsizetype kMaxHostCommandBytes = 8 * 1024 * 1024;

// What a command must name to be passed on.
enum class CommandScope {
    OwnSession, // sent on one of the host's sessions (its "sessionId")
    NewTab, // browser level: a new blank tab, which becomes the host's
    OwnTarget, // browser level: params.targetId is one of the host's tabs
    OwnWindow, // browser level: params.windowId is the window of one of the host's tabs
};

struct AllowedCommand {
    const char* method;
    CommandScope scope;
};

// Every command a host may send. Keep in step with what BrowserTab and IsolatedWorld send.
inline constexpr AllowedCommand kAllowedCommands[] = {
    { "Target.createTarget", CommandScope::NewTab },
    { "Target.attachToTarget", CommandScope::OwnTarget },
    { "Target.closeTarget", CommandScope::OwnTarget },
    { "Browser.getWindowForTarget", CommandScope::OwnTarget },
    { "Browser.setWindowBounds", CommandScope::OwnWindow },
    { "Page.enable", CommandScope::OwnSession },
    { "Page.getFrameTree", CommandScope::OwnSession },
    { "Page.createIsolatedWorld", CommandScope::OwnSession },
    { "Page.navigate", CommandScope::OwnSession },
    { "Page.stopLoading", CommandScope::OwnSession },
    { "Page.bringToFront", CommandScope::OwnSession },
    { "Page.startScreencast", CommandScope::OwnSession },
    { "Page.screencastFrameAck", CommandScope::OwnSession },
    { "Page.stopScreencast", CommandScope::OwnSession },
    { "Runtime.evaluate", CommandScope::OwnSession },
    { "Runtime.callFunctionOn", CommandScope::OwnSession },
    { "Runtime.getProperties", CommandScope::OwnSession },
    { "Runtime.releaseObject", CommandScope::OwnSession },
    { "Input.dispatchMouseEvent", CommandScope::OwnSession },
    { "Input.dispatchKeyEvent", CommandScope::OwnSession },
    { "Input.insertText", CommandScope::OwnSession },
};

// What the keeper holds for one host.
struct HostHoldings {
    std::set<QString> targets;
    std::set<QString> sessions;
    std::set<qint64> windows;
};

// One command of a host, as read from its frame.
struct HostCommand {
    QJsonObject message;
    QJsonValue id; // a number: the host's own numbering
    QString method;
    QString session; // empty: a browser-level command
    QJsonObject params;
};

// Reads one frame (without its NUL). false when it is not a DevTools command: not a JSON
// object, no numeric id, no method name, or a sessionId or params of the wrong kind.
bool ReadHostCommand(const QByteArray& frame, HostCommand* command);

// Whether the keeper passes the command on: empty when it may, else the reason it is refused.
QString RefusalReason(const HostCommand& command, const HostHoldings& holdings);

// The DevTools error reply that refuses a command: {"id":id,"error":{"code":-32000,"message":reason}},
// NUL-terminated.
QByteArray RefusalFrame(const QJsonValue& id, const QString& reason);

} // namespace BrowserHost
