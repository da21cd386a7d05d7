/*
 * Answers the login's security check by fetching the pending code from the sandbox's admin
 * endpoint, optionally mistyping it for the first checks. It records each call's network and image
 * for the tests.
 */
#include "SandboxCaptchaAnswerer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <string>

namespace LumiveilTest {

bool IsPng(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8));
}

bool CSandboxCaptchaAnswerer::Ask(const QString& network, const QByteArray& shown, QString* typed)
{
    ++asked;
    askedNetwork = network;
    image = shown;
    // A cancel still counts in asked and keeps the network and image.
    if (answer == Answer::Cancel)
        return false;
    // The path uses the constructor's network in lower case, not the network the login passes.
    const std::string path = "/__sandbox/captcha/" + m_network.toLower().toStdString() + "/" + m_id.toStdString();
    const auto result = m_sandbox.adminClient()->Get(path);
    if (!result || result->status != 200)
        return false;
    const QString code = QJsonDocument::fromJson(QByteArray::fromStdString(result->body))
                             .object()
                             .value(QStringLiteral("code"))
                             .toString();
    if (code.isEmpty())
        return false;
    *typed = asked <= wrongFirst ? code + QStringLiteral("x") : code;
    return true;
}

} // namespace LumiveilTest
