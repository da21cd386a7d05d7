/*
 * Reads another process's environment from its /proc environ file, which holds NUL-separated
 * NAME=value entries, into a QProcessEnvironment.
 */
#include "service/ProcessEnvironment.h"

#include <QFile>

namespace Service {

QProcessEnvironment ProcessEnvironment(const QString& procDir)
{
    QProcessEnvironment environment;
    QFile file(procDir + QStringLiteral("/environ"));
    if (!file.open(QIODevice::ReadOnly))
        return environment;
    for (const QByteArray& entry : file.readAll().split('\0')) {
        const qsizetype equals = entry.indexOf('=');
        // Splitting at the first '=' keeps later ones in the value, so "A=b=c" gives A with "b=c".
        // Entries with no name are skipped, including the empty piece after the final NUL.
        if (equals > 0)
            environment.insert(
                QString::fromLocal8Bit(entry.left(equals)), QString::fromLocal8Bit(entry.mid(equals + 1)));
    }
    return environment;
}

} // namespace Service
