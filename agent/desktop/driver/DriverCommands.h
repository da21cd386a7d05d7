#pragma once

// The UI driver's commands: one JSON object per request, one JSON object per answer. Each
// command is one function in one table (DriverCommands.cpp); a command either answers at once
// or holds its context until what it waits for has happened.
//
// Commands that would start a person's action (a click, a choice in a list, a menu item) answer
// first and act afterwards, from the event loop: the action may open a modal window whose
// exec() only returns when the window closes, and the client must be able to go on driving
// that window meanwhile.

#include <QJsonObject>
#include <QPointer>

#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace Driver {

// What a command works with: its request, where its one answer goes, and where the tray icon
// comes from.
class CCommandContext {
public:
    CCommandContext(QJsonObject request, std::function<void(const QJsonObject&)> answer,
        std::function<QSystemTrayIcon*()> trayIcon);

    const QJsonObject& Request() const { return m_request; }
    QSystemTrayIcon* TrayIcon() const;
    // Sends the answer; later calls do nothing.
    void Answer(QJsonObject answer);
    void Fail(const QString& error);
    bool Answered() const { return m_answered; }

private:
    QJsonObject m_request;
    std::function<void(const QJsonObject&)> m_answer;
    std::function<QSystemTrayIcon*()> m_trayIcon;
    bool m_answered = false;
};

// Runs the request's command; the context answers once, now or later.
void RunCommand(const std::shared_ptr<CCommandContext>& context);

// The names of every command, for the answer to an unknown one.
QStringList CommandNames();

} // namespace Driver
