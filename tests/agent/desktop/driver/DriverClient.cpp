/*
 * Sends each request as one line of compact JSON over a local socket and keeps every answer line,
 * parsed, in the order it came. Ask and WaitForAnswers count answers by their place in that list,
 * so an answer is matched to its request by position alone.
 */
#include "DriverClient.h"

#include "support/RunUntil.h"

#include <QJsonDocument>

namespace DriverTest {

bool CDriverClient::Connect(const QString& path)
{
    QObject::connect(&m_socket, &QLocalSocket::readyRead, [this] { ReadAnswers(); });
    m_socket.connectToServer(path);
    return m_socket.waitForConnected(5000);
}

void CDriverClient::PostRaw(const QByteArray& line)
{
    m_socket.write(line);
    m_socket.flush();
}

void CDriverClient::Post(const QJsonObject& request)
{
    PostRaw(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
}

QJsonObject CDriverClient::Ask(const QJsonObject& request, int timeoutMs)
{
    // The answer to this request sits at index before only if every request sent earlier has
    // already been answered.
    const int before = int(m_answers.size());
    Post(request);
    if (!WaitForAnswers(before + 1, timeoutMs))
        return QJsonObject();
    return m_answers.at(before);
}

bool CDriverClient::WaitForAnswers(int count, int timeoutMs)
{
    return LumiveilTest::RunUntil([&] { return m_answers.size() >= count; }, timeoutMs);
}

void CDriverClient::ReadAnswers()
{
    // Only whole lines are taken; a partial line waits in the socket for its rest. A line that
    // does not parse as a JSON object is stored as an empty object.
    while (m_socket.canReadLine())
        m_answers << QJsonDocument::fromJson(m_socket.readLine()).object();
}

} // namespace DriverTest
