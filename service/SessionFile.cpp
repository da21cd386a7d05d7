/*
 * Reads the session list from a JSON file each time it is asked and turns each entry into a
 * GraphicalSession with its id, uid and environment. Parse does all the checking and also works on
 * text alone.
 */
#include "service/SessionFile.h"

#include "common/ErrorText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Service {

bool CSessionFile::Parse(const QByteArray& text, QList<GraphicalSession>* sessions, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (!document.isObject())
        return Common::Fail(
            error, QStringLiteral("the session list is not a JSON object: %1").arg(parseError.errorString()));
    const QJsonValue list = document.object().value(QStringLiteral("sessions"));
    if (!list.isArray())
        return Common::Fail(error, QStringLiteral("the session list has no \"sessions\" array"));
    // Entries are collected separately and written to *sessions only at the end, so a failed parse
    // leaves the caller's list as it was.
    QList<GraphicalSession> read;
    for (const QJsonValue& item : list.toArray()) {
        const QJsonObject object = item.toObject();
        const QString id = object.value(QStringLiteral("id")).toString();
        const QJsonValue uid = object.value(QStringLiteral("uid"));
        // The uid must be a whole, non-negative number: 1000 passes, while -1, 1000.5 and "1000"
        // as text fail. Any bad entry fails the whole list, including one that is not an object,
        // since its id reads as empty.
        if (id.isEmpty() || !uid.isDouble() || uid.toDouble() < 0 || uid.toDouble() != double(qint64(uid.toDouble())))
            return Common::Fail(error, QStringLiteral("a session needs an \"id\" text and a \"uid\" number"));
        GraphicalSession session;
        session.id = id;
        session.uid = uid_t(uid.toInteger());
        const QJsonObject environment = object.value(QStringLiteral("environment")).toObject();
        for (auto it = environment.begin(); it != environment.end(); ++it)
            session.environment.insert(it.key(), it.value().toString());
        // This is inserted after the file's environment, so XDG_SESSION_ID always equals the
        // entry's id even if the file gives another.
        session.environment.insert(QStringLiteral("XDG_SESSION_ID"), id);
        read.append(session);
    }
    *sessions = read;
    return true;
}

QList<GraphicalSession> CSessionFile::ActiveSessions()
{
    QFile file(m_path);
    QList<GraphicalSession> sessions;
    // A file that cannot be opened or parsed gives the empty list, since Parse leaves sessions
    // untouched on failure.
    if (file.open(QIODevice::ReadOnly))
        Parse(file.readAll(), &sessions);
    return sessions;
}

} // namespace Service
