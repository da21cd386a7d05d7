#pragma once

// The test's side of the UI driver: one JSON request per line to the program's socket, one
// JSON answer per line back. The test has no windows of its own, so it waits for each answer
// in a blocking read.

#include <QJsonObject>
#include <QLocalSocket>
#include <QString>

class QProcess;

namespace DesktopTest {

class CUiClient {
public:
    // Waits until program has made the socket at path (or ended, or timeoutMs passed) and
    // connects.
    bool Connect(const QString& path, const QProcess& program, int timeoutMs, QString* error);
    // Connects to a socket that exists already.
    bool ConnectTo(const QString& path, int timeoutMs, QString* error);
    // The answer, or {"ok":false,"error":...} when none came in time.
    QJsonObject Ask(const QJsonObject& request, int timeoutMs = 30000);
    // Ask, expecting "ok"; the answer's text for a test's failure message otherwise.
    bool Do(const QJsonObject& request, QString* failure, QJsonObject* answer = nullptr, int timeoutMs = 30000);

private:
    QLocalSocket m_socket;
    QByteArray m_buffer;
};

QString Text(const QJsonObject& object);

} // namespace DesktopTest
