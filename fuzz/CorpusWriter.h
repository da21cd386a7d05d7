#pragma once

// What every seed-corpus generator shares: its command line (one output folder) and writing a
// seed file into that folder, with one-line messages on standard error.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTextStream>

namespace FuzzCorpus {

// Prints "usage: PROGRAM OUTPUT_FOLDER" and gives the exit code of a wrong command line.
inline int Usage(const char* program)
{
    QTextStream(stderr) << "usage: " << program << " OUTPUT_FOLDER" << Qt::endl;
    return 2;
}

// The output folder named on the command line, as an absolute path.
inline QString OutputFolder(const char* argument)
{
    return QDir(QString::fromLocal8Bit(argument)).absolutePath();
}

// Prints "PROGRAM: text"; false, for returning straight from a failed step.
inline bool Fail(const char* program, const QString& text)
{
    QTextStream(stderr) << program << ": " << text << Qt::endl;
    return false;
}

inline bool WriteSeed(const char* program, const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size())
        return true;
    return Fail(program, QStringLiteral("cannot write %1").arg(path));
}

} // namespace FuzzCorpus
