#pragma once

// A client of the UI driver in the test's own thread: it writes requests and collects the
// answers while the test runs the event loop (the driver and the windows need it too).

#include <QJsonObject>
#include <QList>
#include <QLocalSocket>
#include <QString>

namespace DriverTest {

class CDriverClient {
public:
    bool Connect(const QString& path);
    // Sends one request without waiting.
    void Post(const QJsonObject& request);
    void PostRaw(const QByteArray& line);
    // Sends one request and runs the event loop until its answer came (an empty object when
    // none came within timeoutMs).
    QJsonObject Ask(const QJsonObject& request, int timeoutMs = 10000);
    // Runs the event loop until count answers have come in all; false when they did not.
    bool WaitForAnswers(int count, int timeoutMs = 10000);
    const QList<QJsonObject>& Answers() const { return m_answers; }
    bool Connected() const { return m_socket.state() == QLocalSocket::ConnectedState; }
    QLocalSocket& Socket() { return m_socket; }

private:
    void ReadAnswers();

    QLocalSocket m_socket;
    QList<QJsonObject> m_answers;
};

} // namespace DriverTest
