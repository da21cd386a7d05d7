#pragma once

// The settings tests' tables of a network's settings actions: each action (log name) with the
// settings it synchronises, in queue order.

#include <QString>
#include <QStringList>

#include <vector>

namespace LumiveilTest {

struct CActionProperties {
    const char* action;
    QStringList properties;
};

// The actions' log names, in the table's order.
inline QStringList ActionNames(const std::vector<CActionProperties>& actions)
{
    QStringList names;
    for (const CActionProperties& action : actions)
        names << QString::fromLatin1(action.action);
    return names;
}

// What a job of these actions logs when every attempt succeeds: the login (its log name), then
// each action.
inline QStringList AllDone(const QString& login, const QStringList& actions)
{
    QStringList done { QStringLiteral("C%1:1:").arg(login) };
    for (const QString& action : actions)
        done << QStringLiteral("C%1:1:").arg(action);
    return done;
}

} // namespace LumiveilTest
