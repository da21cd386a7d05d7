#pragma once

// Sessions listed in a file, for machines without logind (test machines, containers): the
// service's "--sessions FILE" names it, and it is read again on every question, so a test
// adds and removes sessions while the service runs. The file is JSON:
//   {"sessions": [{"id": "t1", "uid": 1000, "environment": {"DISPLAY": ":99", ...}}]}
// A file that cannot be read or parsed lists no sessions.

#include "service/SessionSource.h"

namespace Service {

class CSessionFile : public ISessionSource {
public:
    explicit CSessionFile(QString path)
        : m_path(std::move(path))
    {
    }
    QList<GraphicalSession> ActiveSessions() override;

    // The same reading from the file's text; false with a sentence when it is not such a list.
    static bool Parse(const QByteArray& text, QList<GraphicalSession>* sessions, QString* error = nullptr);

private:
    QString m_path;
};

} // namespace Service
