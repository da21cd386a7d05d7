/*
 * Makes random tokens for cookies and forms from the system's random generator, as unpadded
 * URL-safe base64.
 */
#include "sandbox/SessionMap.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace Sandbox {

QString randomToken(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(data.begin(), data.end());
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace Sandbox
